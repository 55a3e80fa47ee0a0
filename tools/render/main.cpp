// veltrane-render: runs audio files through the Veltrane delay from the command line.

#include "AudioFiles.h"
#include "OfflineRender.h"
#include "PresetLoading.h"
#include "RenderOptions.h"

#include "processor/ParameterIds.h"

#include <cstdio>
#include <unistd.h>

namespace
{
using namespace veltrane::render;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "veltrane-render: %s\n", message.toRawUTF8());
    return 1;
}

juce::StringArray parameterIds()
{
    juce::StringArray ids;
    for (auto* id : veltrane::param::allIds)
        ids.add (id);
    return ids;
}

void drawProgress (double fraction)
{
    const int width = 40;
    const int filled = juce::jlimit (0, width, (int) (fraction * width));
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
    std::fflush (stderr);
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return peak;
}

int run (const RenderOptions& options)
{
    if (auto error = checkOutputTarget (options.input, options.output, options.bitDepth))
        return fail (error->message);
    auto loaded = readAudioFile (options.input);
    if (auto* error = std::get_if<FileError> (&loaded))
        return fail (error->message);
    auto& input = std::get<LoadedAudio> (loaded);

    VeltraneAudioProcessor processor;
    if (options.preset)
        if (auto error = applyPresetFile (processor, *options.preset))
            return fail (*error);
    for (const auto& setting : options.settings)
        processor.setParameterValue (setting.id, setting.value);

    FixedTempoPlayHead playHead (options.bpm.value_or (120.0));
    if (options.bpm)
        processor.setPlayHead (&playHead);

    const double inputSeconds = input.audio.getNumSamples() / input.sampleRate;
    const bool showProgress = isatty (STDERR_FILENO) && inputSeconds + options.tailSeconds.value_or (8.0) > 1.0;
    TailRule tail;
    tail.fixedSeconds = options.tailSeconds;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto output = renderOffline (processor, input.audio, input.sampleRate, options.blockSize, tail,
                                 showProgress ? std::function<void (double)> (drawProgress) : nullptr);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    processor.setPlayHead (nullptr);
    if (showProgress)
        std::fprintf (stderr, "\n");

    if (auto error = writeAudioFile (options.output, output, input.sampleRate, options.bitDepth))
        return fail (error->message);

    const double length = output.getNumSamples() / input.sampleRate;
    const float peak = peakOf (output);
    std::fprintf (stderr, "%s: %.3f s, %d ch, %.0f Hz, peak %.1f dBFS, rendered in %.2f s (%.1fx real time)\n",
                  options.output.getFileName().toRawUTF8(), length, output.getNumChannels(), input.sampleRate,
                  juce::Decibels::gainToDecibels (peak, -200.0f), seconds, seconds > 0.0 ? length / seconds : 0.0);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (arguments, parameterIds());
    if (auto* error = std::get_if<UsageError> (&parsed))
        return fail (error->message + "\n" + "Try 'veltrane-render --help'.");
    const auto& options = std::get<RenderOptions> (parsed);
    if (options.showHelp)
    {
        std::fputs (helpText().toRawUTF8(), stdout);
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime; // the parameter tree needs a message manager
    return run (options);
}
