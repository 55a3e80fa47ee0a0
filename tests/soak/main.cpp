// veltrane_soak: runs the CLAP plug-in through the test host for a given time, as a long
// session in a host would: the audio thread processes random blocks with random automation
// while the main thread runs the host's loop, saves and restores state and opens and closes
// the editor; activations end now and then and start again at another sample rate. Prints
// what came out and fails on any non-finite or subnormal sample, any sample louder than the
// engine's output clamp, a process error, a call on the wrong thread, or, unless --no-editor
// says otherwise, an editor that never appeared in its parent window.
//   veltrane_soak [--seconds N] [--seed N] [--no-editor]
#include "SoakAudioThread.h"
#include "SoakOptions.h"
#include "gui/XParentWindow.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "tests/support/EngineOutputCeiling.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

namespace
{
using namespace clap_abi;
using Clock = std::chrono::steady_clock;
using veltrane::soak::AutomatedParameter;
using veltrane::soak::OutputStats;

// Tallies of what the main thread did, printed at the end; a nonzero refusedLoads, or zero
// editorWindowsSeen with the editor on, fails the run.
struct MainThreadCounts
{
    int activations = 0;
    int stateSaves = 0;
    int stateLoads = 0;
    int refusedLoads = 0;
    int editorOpenings = 0;
    int editorWindowsSeen = 0; // openings whose window the parent then held
};

// Skips any parameter whose info cannot be read and marks those flagged as stepped, so automation
// rounds their values.
std::vector<AutomatedParameter> automatedParameters (const clap_test::TestHost& host)
{
    std::vector<AutomatedParameter> result;
    const auto& params = host.params();
    for (uint32_t i = 0; i < params.count (host.plugin()); ++i)
    {
        clap_param_info info{};
        // Bypass would leave the engine idle half the time; it is the host's switch, not automation.
        if (params.get_info (host.plugin(), i, &info) && std::string (info.name) != "Bypass")
            result.push_back ({info.id, info.min_value, info.max_value, (info.flags & paramIsStepped) != 0});
    }
    return result;
}

class Editor
{
public:
    // The GUI extension is fetched once; if the plug-in has none, show simply returns false.
    Editor (clap_test::TestHost& h, clap_test::XParentWindow& p) : host (h), parent (p)
    {
        gui = host.extension<clap_plugin_gui> (extGui);
    }
    ~Editor() { close(); }

    bool isOpen() const { return open; }

    bool show()
    {
        clap_window window{};
        window.api = windowApiX11;
        window.x11 = parent.id();
        // Asks for an embedded rather than floating X11 window.
        open = gui != nullptr && gui->create (host.plugin(), windowApiX11, false);
        // If parenting or showing fails, the GUI just created is destroyed again so it is never
        // left half open.
        if (open && !(gui->set_parent (host.plugin(), &window) && gui->show (host.plugin())))
            close();
        return open;
    }

    void close()
    {
        // Destroys only what show created, so a repeated close or the destructor does nothing.
        if (open)
            gui->destroy (host.plugin());
        open = false;
    }

private:
    clap_test::TestHost& host;
    clap_test::XParentWindow& parent;
    const clap_plugin_gui* gui = nullptr;
    bool open = false;
};
} // namespace

int main (int argc, char** argv)
{
    std::string error;
    const auto options = veltrane::soak::parseSoakOptions (argc, argv, error);
    if (!options)
    {
        std::fprintf (stderr, "veltrane_soak: %s\nusage: veltrane_soak [--seconds N] [--seed N] [--no-editor]\n",
                      error.c_str());
        // Exits with 2 for usage problems, 1 for a failed run and 0 for a pass.
        return 2;
    }
    if (options->editor && std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "veltrane_soak: the editor needs a display (or pass --no-editor)\n");
        return 2;
    }
    const bool withEditor = options->editor;
    std::mt19937 random (options->seed);
    // True about one time in oneIn; chance(20) holds on roughly one main-loop turn in twenty.
    const auto chance = [&random] (int oneIn) { return std::uniform_int_distribution<int> (1, oneIn) (random) == 1; };

    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    if (host.create() == nullptr)
    {
        std::fprintf (stderr, "veltrane_soak: the plug-in could not be created\n");
        return 1;
    }
    // Read once, before any activation. Each audio thread holds a reference to this vector, so it
    // must stay in scope longer than every one of them.
    const auto parameters = automatedParameters (host);
    std::unique_ptr<clap_test::XParentWindow> parent;
    if (withEditor)
        parent = std::make_unique<clap_test::XParentWindow> (1700, 1100);
    std::unique_ptr<Editor> editor;
    // Declared after parent, so it is destroyed first and closes its GUI while the parent window
    // still exists.
    if (parent != nullptr)
        editor = std::make_unique<Editor> (host, *parent);

    OutputStats output;
    MainThreadCounts counts;
    std::vector<std::vector<uint8_t>> savedStates;
    bool editorSeen = false;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (options->seconds));
    while (Clock::now() < end)
    {
        const double sampleRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
        const double sampleRate = sampleRates[std::uniform_int_distribution<size_t> (0, 4) (random)];
        // One activation in four allows blocks of up to 16384 frames; the rest allow 2048.
        const uint32_t maximumFrames = chance (4) ? 16384u : 2048u;
        if (!host.activate (sampleRate, maximumFrames))
        {
            std::fprintf (stderr, "veltrane_soak: activation at %g Hz failed\n", sampleRate);
            return 1;
        }
        ++counts.activations;
        // Each activation lasts 5 to 60 seconds, but never past the end of the whole run.
        const Clock::time_point activationEnd = std::min<Clock::time_point> (
            end, Clock::now() + std::chrono::seconds (std::uniform_int_distribution<int> (5, 60) (random)));
        {
            // Seeded from the main generator. Because the number of draws per activation depends
            // on wall time, one --seed does not fix a run exactly.
            veltrane::soak::SoakAudioThread audio (host, parameters, maximumFrames, (uint32_t)random());
            while (Clock::now() < activationEnd)
            {
                host.runMainLoop();
                if (chance (20))
                {
                    savedStates.push_back (host.saveState());
                    ++counts.stateSaves;
                    // Keeps the 16 newest states, dropping the oldest.
                    if (savedStates.size() > 16)
                        savedStates.erase (savedStates.begin());
                }
                if (chance (25) && !savedStates.empty())
                {
                    const auto& saved =
                        savedStates[std::uniform_int_distribution<size_t> (0, savedStates.size() - 1) (random)];
                    // Any state saved earlier in the run, possibly from another activation or
                    // sample rate, must load again.
                    ++(host.loadState (saved) ? counts.stateLoads : counts.refusedLoads);
                }
                // An open editor closes on about one turn in 100, and a closed one opens on about
                // one in 40.
                if (editor != nullptr && chance (editor->isOpen() ? 100 : 40))
                {
                    if (editor->isOpen())
                        editor->close();
                    else if (editor->show())
                    {
                        ++counts.editorOpenings;
                        // Clears the flag so this opening is counted only once its own window
                        // appears.
                        editorSeen = false;
                    }
                }
                // A single child in the parent window is taken to mean the editor's window was
                // reparented into it.
                if (editor != nullptr && editor->isOpen() && !editorSeen && parent->children().size() == 1)
                {
                    editorSeen = true;
                    ++counts.editorWindowsSeen;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
            // Must come before stats, since stats is not synchronised; stop joins the audio
            // thread.
            audio.stop();
            output.add (audio.stats());
        }
        // Runs after the audio thread's scope has ended, so no process call can overlap
        // deactivation.
        host.deactivate();
    }
    if (editor != nullptr)
        editor->close();

    const auto& s = output.statuses;
    std::printf ("veltrane_soak: %.0f s, seed %u, %d activations\n", options->seconds, options->seed,
                 counts.activations);
    std::printf ("  blocks processed: %llu (%llu frames)\n", (unsigned long long)output.blocks,
                 (unsigned long long)output.frames);
    std::printf ("  largest output magnitude: %g\n", (double)output.largest);
    std::printf ("  non-finite samples: %llu, subnormal samples: %llu\n", (unsigned long long)output.nonFinite,
                 (unsigned long long)output.subnormal);
    // Storage order follows the CLAP status values with error at index 0; the printout puts error
    // last.
    std::printf ("  process status: continue %llu, continue-if-not-quiet %llu, tail %llu, sleep %llu, error %llu\n",
                 (unsigned long long)s[1], (unsigned long long)s[2], (unsigned long long)s[3], (unsigned long long)s[4],
                 (unsigned long long)s[0]);
    std::printf ("  largest allowed (the engine's output clamp): %g\n", (double)veltrane::test::engineOutputCeiling);
    std::printf ("  state saves: %d, loads: %d, refused loads: %d, editor openings: %d (%d seen in the parent)%s\n",
                 counts.stateSaves, counts.stateLoads, counts.refusedLoads, counts.editorOpenings,
                 counts.editorWindowsSeen, withEditor ? "" : " (--no-editor)");
    std::printf ("  calls on the wrong thread: %zu\n", host.threadViolations.size());
    for (const auto& call : host.threadViolations)
        std::printf ("    %s\n", call.c_str());

    // Zero blocks also fails, so a run that never processed anything cannot pass.
    const bool failed = output.blocks == 0 || output.nonFinite > 0 || output.subnormal > 0 ||
                        output.largest > veltrane::test::engineOutputCeiling || s[0] > 0 || counts.refusedLoads > 0 ||
                        !host.threadViolations.empty() || (withEditor && counts.editorWindowsSeen == 0);
    std::printf ("veltrane_soak: %s\n", failed ? "FAILED" : "passed");
    return failed ? 1 : 0;
}
