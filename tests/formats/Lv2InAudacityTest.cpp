// Applies the LV2 plug-in inside Audacity, as a user would from its menus, and checks what
// Audacity exports: Audacity generates a short tone burst followed by silence, applies Veltrane
// at its default settings, and exports both the tone and the result as float WAV files.
//
// Usage: lv2_in_audacity_tests AUDACITY LV2_FOLDER PLUGIN_URI RENDERER [SCREENSHOT]
// Needs a display (run under tests/support/with-xvfb.sh). RENDERER is veltrane-render, which
// renders the same tone at the same settings for comparison. When a step in Audacity fails, a
// picture of the screen is written to SCREENSHOT. Exits 77 (skipped) when AUDACITY is missing.

#include "AudacityScripting.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using veltrane::test::AudacitySetup;

constexpr int sampleRate = 48000;
constexpr double burstSeconds = 0.05, projectSeconds = 3.0;
constexpr float toneAmplitude = 0.5f;
// The default setting: tempo sync on, a dotted eighth. Audacity reports no tempo, so the plug-in
// counts at 120 BPM: 375 ms, as the default free delay time is.
constexpr double delaySeconds = 0.375;

// The casts truncate, but each product is whole: 0.05 × 48000 = 2400 burst frames, 0.375 × 48000 =
// 18000 delay frames and 3 × 48000 = 144000 project frames, the indexes that every test below
// works in.
constexpr int burstLength = (int)(burstSeconds * sampleRate);
constexpr int delayLength = (int)(delaySeconds * sampleRate);
constexpr int projectLength = (int)(projectSeconds * sampleRate);
// Every repeat whose whole burst lies inside the project: 7 of them.
constexpr int echoCount = (projectLength - burstLength) / delayLength;

// main fills this once from the command line before any test runs, and every helper below reads
// it.
struct Arguments
{
    AudacitySetup setup;
    std::string pluginUri;
    fs::path renderer, screenshot;
};
Arguments arguments;

// Holds one vector per channel, all of one length as readFloatWav assigns them, so frames() can
// read the first and gives 0 when there are none.
struct Audio
{
    int rate = 0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// A 32-bit float WAV file, as Audacity and veltrane-render write them.
Audio readFloatWav (const fs::path& file)
{
    // Reads the whole file into memory; a file that cannot be opened leaves bytes empty, which the
    // header check below reports as not a WAV file.
    std::ifstream in (file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char> (in), {}};
    // Copies size bytes, at most 4, into the low end of a zeroed 32-bit value, which reads RIFF's
    // little-endian fields on a little-endian host; the bounds check turns a truncated field into
    // an error instead of a read past the buffer.
    auto number = [&] (size_t at, size_t size)
    {
        uint32_t value = 0;
        if (at + size > bytes.size())
            throw std::runtime_error (file.string() + " is cut short");
        std::memcpy (&value, bytes.data() + at, size);
        return value;
    };
    // The RIFF header is "RIFF", a 4-byte length and "WAVE", 12 bytes in all, so the first chunk
    // starts at 12.
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4))
        throw std::runtime_error (file.string() + " is not a WAV file");

    Audio audio;
    int channels = 0;
    // Each chunk is a 4-byte id, a 4-byte payload size and the payload, so its fields sit at at +
    // 8 onward.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = number (at + 4, 4);
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0)
        {
            // In the fmt payload the format tag is at +8, the channel count at +10, the rate at
            // +12 and the bits per sample at +22; format 3 is IEEE float, and 0xfffe is the
            // extensible form, whose subformat code is read at +32.
            const auto format = number (at + 8, 2), bits = number (at + 22, 2);
            const auto isFloat = format == 3 || (format == 0xfffe && number (at + 32, 2) == 3);
            if (!isFloat || bits != 32)
                throw std::runtime_error (file.string() + " does not hold 32-bit float samples");
            channels = (int)number (at + 10, 2);
            audio.rate = (int)number (at + 12, 4);
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0 && channels > 0)
        {
            // A trailing partial frame is dropped: a stereo file of 144000 frames has size 1152000
            // and 1152000 / 8 = 144000.
            const size_t frames = size / (4 * (size_t)channels);
            audio.channels.assign ((size_t)channels, std::vector<float> (frames));
            for (size_t frame = 0; frame < frames; ++frame)
                for (size_t channel = 0; channel < (size_t)channels; ++channel)
                {
                    // Samples are interleaved, so frame f of channel c starts 4 × (f × channels +
                    // c) bytes into the payload; memcpy moves the bits into the float unchanged.
                    const auto bits = number (at + 8 + 4 * (frame * (size_t)channels + channel), 4);
                    std::memcpy (&audio.channels[channel][frame], &bits, 4);
                }
        }
        // RIFF pads odd-sized payloads to an even length, so one extra byte is skipped when size
        // is odd.
        at += 8 + size + (size & 1);
    }
    if (audio.channels.empty())
        throw std::runtime_error (file.string() + " holds no samples");
    return audio;
}

// The sum of squares over [from, from + count); callers keep that range inside the vector, as
// nothing here checks it.
double energy (const std::vector<float>& samples, int from, int count)
{
    double sum = 0;
    for (int i = from; i < from + count; ++i)
        sum += (double)samples[(size_t)i] * samples[(size_t)i];
    return sum;
}

float peak (const std::vector<float>& samples, int from, int count)
{
    float largest = 0;
    for (int i = from; i < from + count; ++i)
        largest = std::max (largest, std::abs (samples[(size_t)i]));
    return largest;
}

// Mean square to decibels; the 1e-30 floor makes pure silence −300 dB rather than minus infinity.
// A full burst of the 0.5 sine has mean square 0.125, about −9 dB.
double rmsDecibels (const std::vector<float>& samples, int from, int count)
{
    return 10 * std::log10 (energy (samples, from, count) / count + 1e-30);
}

// How much of the burst the output holds at lag: the dot product of the two.
double burstAt (const std::vector<float>& output, const std::vector<float>& tone, int lag)
{
    double sum = 0;
    for (int i = 0; i < burstLength; ++i)
        sum += (double)output[(size_t)(lag + i)] * tone[(size_t)i];
    return sum;
}

// The lag, from first to last, at which the output holds most of the burst.
int strongestBurstBetween (const std::vector<float>& output, const std::vector<float>& tone, int first, int last)
{
    // Only a strictly larger amount replaces the best, so on a tie the earliest lag wins.
    int best = first;
    double bestAmount = burstAt (output, tone, first);
    for (int lag = first + 1; lag <= last; ++lag)
        if (const auto amount = burstAt (output, tone, lag); amount > bestAmount)
            best = lag, bestAmount = amount;
    return best;
}

// Runs the renderer as a child with HOME set to the same temporary home Audacity uses; 127 marks a
// failed exec, and a child ended by a signal gives −1.
int runRenderer (const fs::path& input, const fs::path& output)
{
    const pid_t child = fork();
    if (child == 0)
    {
        setenv ("HOME", arguments.setup.home.c_str(), 1);
        // A tail of 0 keeps the output as long as the input, which the comparison test needs, as
        // it expects 144000 frames.
        execl (arguments.renderer.c_str(), arguments.renderer.c_str(), input.c_str(), output.c_str(), "--channels", "2",
               "--bit-depth", "32f", "--tail", "0", (char*)nullptr);
        _exit (127);
    }
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// What one session in Audacity produced: the generated tone and the tone with Veltrane applied.
struct Session
{
    // Empty when Audacity produced both files and both were read.
    std::string failure;
    Audio tone, applied;
};

// Appends the picture's path to failure only when the capture command exits with 0, so a failed
// capture adds nothing.
void takeScreenshot (std::string& failure)
{
    if (arguments.screenshot.empty())
        return;
    const auto command = "import -window root '" + arguments.screenshot.string() + "' 2>/dev/null";
    if (std::system (command.c_str()) == 0)
        failure += "\nscreenshot of the display: " + arguments.screenshot.string();
}

void exportInAudacity (const fs::path& tone, const fs::path& applied)
{
    using namespace veltrane::test;
    // The lock is held until this function returns, across preparation, launch and every scripted
    // step.
    const ScriptingPipeLock lock (10min);
    prepareAudacityForScripting (arguments.setup, arguments.pluginUri, 3min);

    // Made before the try so the catch block can still add how the process ended.
    AudacityProcess audacity (arguments.setup, "audacity.log");
    try
    {
        ScriptingPipe pipe (audacity, 2min);
        // Checks the plug-in is listed before any step, so a missing plug-in reports the whole
        // command list instead of a bare refusal of "Veltrane:".
        const auto commands = pipe.run ("GetInfo: Type=Commands Format=JSON", 2min);
        if (commands.text.find (R"("id":"Veltrane")") == std::string::npos)
            throw std::runtime_error ("Audacity offers no Veltrane command; it lists:\n" + commands.text);

        // std::to_string writes six decimals, so 0.05 becomes "0.050000" and 3.0 becomes
        // "3.000000".
        const auto seconds = [] (double value) { return std::to_string (value); };
        // Order matters: the rate is set before the track is made, the tone fills 0–0.05 s,
        // silence extends the track to 3 s, and the whole 3 s is selected so both exports and the
        // effect cover all 144000 frames; the tone is exported before the effect changes it.
        const std::string steps[] = {
            "SetProject: Rate=" + std::to_string (sampleRate),
            "NewStereoTrack:",
            "Select: Start=0 End=" + seconds (burstSeconds),
            "Tone: Frequency=1000 Amplitude=" + std::to_string (toneAmplitude) + " Waveform=Sine",
            "Select: Start=" + seconds (burstSeconds) + " End=" + seconds (projectSeconds),
            "Silence:",
            "Select: Start=0 End=" + seconds (projectSeconds),
            "Export2: Filename=\"" + tone.string() + "\" NumChannels=2",
            "Veltrane:",
            "Export2: Filename=\"" + applied.string() + "\" NumChannels=2",
        };
        // The first refused step ends the session, and no later step runs.
        for (const auto& step : steps)
            if (const auto reply = pipe.run (step, 2min); !reply.ok)
                throw std::runtime_error ("Audacity refused \"" + step + "\":\n" + reply.text);
    }
    catch (const std::exception& e)
    {
        // The error raised gathers the step's failure, the screenshot path if one was taken and
        // the end of Audacity's process.
        std::string failure = e.what();
        takeScreenshot (failure);
        throw std::runtime_error (failure + "\n" + audacity.describeEnd());
    }
}

class Lv2InAudacity : public ::testing::Test
{
protected:
    // Drives Audacity once for the whole suite; an error is kept in failure instead of thrown, so
    // each test reports it from SetUp.
    static void SetUpTestSuite()
    {
        session = new Session;
        // tone.wav stays in the home after the session; the comparison test feeds it to the
        // renderer.
        const auto tone = arguments.setup.home / "tone.wav", applied = arguments.setup.home / "applied.wav";
        try
        {
            exportInAudacity (tone, applied);
            session->tone = readFloatWav (tone);
            session->applied = readFloatWav (applied);
        }
        catch (const std::exception& e)
        {
            session->failure = e.what();
        }
    }
    static void TearDownTestSuite() { delete session; }

    void SetUp() override
    {
        // An assertion failing in SetUp stops that test before its body reads the audio.
        ASSERT_TRUE (session->failure.empty()) << session->failure;
        for (const auto* audio : {&session->tone, &session->applied})
        {
            ASSERT_EQ (audio->rate, sampleRate);
            ASSERT_EQ (audio->channels.size(), 2u);
            // Every index used in the tests assumes exactly 144000 frames in both files.
            ASSERT_EQ (audio->frames(), (size_t)projectLength);
        }
    }

    static Session* session;
};
// Set in SetUpTestSuite and freed in TearDownTestSuite; tests only read it.
Session* Lv2InAudacity::session = nullptr;

TEST_F (Lv2InAudacity, TheToneIsABurstFollowedBySilence)
{
    for (const auto& channel : session->tone.channels)
    {
        EXPECT_NEAR (peak (channel, 0, burstLength), toneAmplitude, 0.01f);
        // Silence must be exact: any sample off zero after frame 2400 fails.
        EXPECT_EQ (peak (channel, burstLength, projectLength - burstLength), 0.0f);
    }
}

TEST_F (Lv2InAudacity, TheToneStaysAndNothingComesBeforeTheDelayTime)
{
    // 48 samples at 48 kHz.
    const auto margin = sampleRate / 1000; // 1 ms
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& tone = session->tone.channels[c];
        const auto& output = session->applied.channels[c];
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto dry = energy (output, 0, burstLength), input = energy (tone, 0, burstLength);
        // The normalised correlation of the first 2400 output frames with the tone; above 0.99
        // means the dry part keeps the tone's shape, whatever its level.
        EXPECT_GT (burstAt (output, tone, 0) / std::sqrt (dry * input), 0.99) << "the tone is no longer in the output";
        // The dry part may be at most 12 dB softer and 0.5 dB louder than the tone.
        EXPECT_GT (10 * std::log10 (dry / input), -12.0);
        EXPECT_LT (10 * std::log10 (dry / input), 0.5);
        // The quiet window runs from frame 2448 for 15504 frames, to 17952, 48 frames before the
        // first echo at 18000.
        EXPECT_LT (rmsDecibels (output, burstLength + margin, delayLength - burstLength - 2 * margin), -80.0)
            << "something is heard between the tone and its first echo";
    }
}

TEST_F (Lv2InAudacity, EchoesFallOnEveryMultipleOfTheDelayTime)
{
    // Guards against a delay or burst change that would leave too few echoes inside the project.
    ASSERT_GE (echoCount, 5);
    for (size_t c = 0; c < 2; ++c)
        for (int echo = 1; echo <= echoCount; ++echo)
        {
            const auto& output = session->applied.channels[c];
            // Echo n is looked for within ±4500 frames of n × 18000; the upper end is clipped to
            // 141600 so burstAt never reads past the last frame.
            const auto expected = echo * delayLength;
            const auto found =
                strongestBurstBetween (output, session->tone.channels[c], expected - delayLength / 4,
                                       std::min (expected + delayLength / 4, projectLength - burstLength));
            EXPECT_NEAR (found, expected, 2) << "channel " << c << ", echo " << echo << " at " << found << " samples";
            EXPECT_GT (rmsDecibels (output, expected, burstLength), -60.0) << "channel " << c << ", echo " << echo;
        }
}

TEST_F (Lv2InAudacity, EchoesDieAwayRepeatByRepeat)
{
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& output = session->applied.channels[c];
        // Starts from the level of the dry burst, so echo 1 must be softer than the tone, and each
        // echo softer than the one before.
        auto previous = rmsDecibels (output, 0, burstLength);
        for (int echo = 1; echo <= echoCount; ++echo)
        {
            const auto level = rmsDecibels (output, echo * delayLength, burstLength);
            // The first echo is the wet signal at the default mix, softer than the tone but clearly heard.
            EXPECT_LT (level, previous) << "channel " << c << ", echo " << echo;
            if (echo == 1)
            {
                EXPECT_GT (level, previous - 20.0) << "channel " << c;
            }
            previous = level;
        }
    }
}

TEST_F (Lv2InAudacity, AudacityAppliesItAsTheRendererDoes)
{
    const auto reference = arguments.setup.home / "rendered.wav";
    // The renderer must exit with 0 and write into the same temporary home.
    ASSERT_EQ (runRenderer (arguments.setup.home / "tone.wav", reference), 0);
    const auto rendered = readFloatWav (reference);
    ASSERT_EQ (rendered.channels.size(), 2u);
    ASSERT_EQ (rendered.frames(), (size_t)projectLength);
    for (size_t c = 0; c < 2; ++c)
    {
        float largest = 0;
        for (size_t i = 0; i < (size_t)projectLength; ++i)
            largest = std::max (largest, std::abs (session->applied.channels[c][i] - rendered.channels[c][i]));
        // Each sample of Audacity's output must be within 1e-6 of the renderer's, across all
        // 144000 frames of both channels.
        EXPECT_LE (largest, 1e-6f) << "channel " << c;
    }
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so argc counts only the
    // positional arguments.
    if (argc < 5)
    {
        std::cerr << "usage: " << argv[0] << " AUDACITY LV2_FOLDER PLUGIN_URI RENDERER [SCREENSHOT]\n";
        return 2;
    }
    // The AUDACITY path must be executable, not just present.
    if (access (argv[1], X_OK) != 0)
    {
        std::cout << "SKIPPED: Audacity is not installed at " << argv[1] << " (scripts/install-deps.sh installs it)\n";
        return 77;
    }
    // mkdtemp replaces the XXXXXX in place, so home then holds the created folder's path.
    char home[] = "/tmp/veltrane-audacity-XXXXXX";
    if (mkdtemp (home) == nullptr)
        return 2;
    // fs::canonical throws when the LV2 folder does not exist; the setup gets the Audacity path,
    // the resolved LV2 folder and the temporary home.
    arguments = {{argv[1], fs::canonical (argv[2]), home}, argv[3], argv[4], argc > 5 ? argv[5] : ""};
    const int result = RUN_ALL_TESTS();
    // The temporary home, with its WAV files, is removed after all tests have run.
    fs::remove_all (home);
    return result;
}
