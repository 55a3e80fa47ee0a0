// veltrane-render: runs audio files through the Veltrane delay from the command line.

#include "BatchRender.h"
#include "ParameterValueText.h"
#include "PresetLoading.h"
#include "RenderOptions.h"

#include "processor/ParameterIds.h"
#include "processor/PluginInfo.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cstdio>
#include <unistd.h>

namespace veltrane::render
{
namespace
{
// Prints the message to stderr with the program name in front and returns exit status 1, so
// callers can return its result directly.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "veltrane-render: %s\n", message.toRawUTF8());
    return 1;
}

// These ids are the knownIds that every --set id is checked against while parsing.
juce::StringArray parameterIds()
{
    juce::StringArray ids;
    for (auto* id : param::allIds)
        ids.add (id);
    return ids;
}

void drawProgress (double fraction)
{
    const int width = 40;
    // The bar length is clamped to 0 to 40 characters, but the percentage is not. A fraction of
    // 0.5 draws 20 '#' and " 50%". The '\r' redraws the same line each time.
    const int filled = juce::jlimit (0, width, (int)(fraction * width));
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t)filled, '#').c_str(),
                  std::string ((size_t)(width - filled), ' ').c_str(), (int)(fraction * 100.0));
    std::fflush (stderr);
}

// Names go to stdout one per line, and errors go to stderr with exit status 1.
int listPresets (const juce::File& file)
{
    auto names = listPresetNames (file);
    if (auto* error = std::get_if<PresetError> (&names))
        return fail (error->message);
    for (const auto& name : std::get<juce::StringArray> (names))
        std::printf ("%s\n", name.toRawUTF8());
    return 0;
}

// The preset and the --set texts, resolved once through a processor's parameters.
std::variant<RenderSettings, juce::String> resolveSettings (const RenderOptions& options)
{
    RenderSettings settings;
    if (options.preset)
    {
        auto found = findPreset (*options.preset, options.presetName);
        if (auto* error = std::get_if<PresetError> (&found))
            return error->message;
        settings.preset = std::get<PresetRecord> (found);
    }
    // A processor is built only to reach its parameter objects. The ids have already passed the
    // knownIds check during parsing.
    VeltraneAudioProcessor processor;
    for (const auto& setting : options.settings)
    {
        auto* parameter = processor.parameters.getParameter (setting.id);
        const auto value = plainValueFromText (*parameter, setting.text);
        if (auto* error = std::get_if<ValueTextError> (&value))
            return error->message;
        // Values keep the order of the --set options, so a later setting for the same id comes
        // after an earlier one.
        settings.plainValues.emplace_back (setting.id, std::get<float> (value));
    }
    return settings;
}

int run (const RenderOptions& options)
{
    const auto resolved = resolveSettings (options);
    if (auto* error = std::get_if<juce::String> (&resolved))
        return fail (*error);

    // A missing output folder is made, for -o and for a single OUTPUT alike.
    const auto outputFolder =
        options.outputFolder.value_or (options.output.value_or (juce::File()).getParentDirectory());
    // An empty folder, as the parent of an OUTPUT without a directory part would not be, is
    // skipped. A folder that cannot be made stops the run before any rendering starts.
    if (outputFolder != juce::File() && !outputFolder.isDirectory() && !outputFolder.createDirectory())
        return fail ("cannot create the output folder " + outputFolder.getFullPathName());
    const auto jobs = planJobs (options);
    const bool batch = options.outputFolder.has_value();
    // The bar is drawn only for a single render whose stderr is a terminal.
    const bool showBar = !batch && isatty (STDERR_FILENO);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    int finished = 0;
    const auto summary = renderJobs (
        jobs, options, std::get<RenderSettings> (resolved),
        [&] (size_t index, const JobOutcome& outcome)
        {
            // This newline ends the bar's line, so the report does not overwrite it.
            if (showBar)
                std::fprintf (stderr, "\n");
            const auto prefix =
                batch ? "[" + juce::String (++finished) + "/" + juce::String ((int)jobs.size()) + "] " : juce::String();
            const auto name = batch ? jobs[index].input.getFileName() + " -> " : juce::String();
            if (outcome.written)
                std::fprintf (stderr, "%s%s%s\n", prefix.toRawUTF8(), name.toRawUTF8(), outcome.report.toRawUTF8());
            else if (batch)
                std::fprintf (stderr, "%s%s: failed: %s\n", prefix.toRawUTF8(),
                              jobs[index].input.getFileName().toRawUTF8(), outcome.report.toRawUTF8());
            else
                std::fprintf (stderr, "veltrane-render: %s\n", outcome.report.toRawUTF8());
            // Notes, such as a cut tail, follow the file's own line.
            for (const auto& note : outcome.notes)
                std::fprintf (stderr, "veltrane-render: %s\n", note.toRawUTF8());
        },
        showBar ? std::function<void (double)> (drawProgress) : nullptr);

    if (batch)
        std::fprintf (stderr, "%d of %d files rendered in %.2f s; %d failed, %d clipped\n", summary.written,
                      (int)jobs.size(), (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, summary.failed,
                      summary.clipped);
    // Only failed jobs set exit status 1.
    return summary.failed == 0 ? 0 : 1;
}
} // namespace

int runCommandLine (int argc, char* argv[])
{
    juce::StringArray arguments;
    // argv[0] is skipped, because the parser expects the arguments without the program name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (arguments, parameterIds());
    if (auto* error = std::get_if<UsageError> (&parsed))
        return fail (error->message + "\n" + "Try 'veltrane-render --help'.");
    const auto& options = std::get<RenderOptions> (parsed);
    // Help, version and preset listing are handled before the JUCE runtime is started, which only
    // rendering needs.
    if (options.showHelp)
    {
        std::fputs (helpText().toRawUTF8(), stdout);
        return 0;
    }
    if (options.showVersion)
    {
        std::printf ("veltrane-render %s\n", plugin_info::version);
        return 0;
    }
    if (options.listPresets)
        return listPresets (*options.listPresets);

    juce::ScopedJuceInitialiser_GUI juceRuntime; // the parameter tree needs a message manager
    return run (options);
}
} // namespace veltrane::render

// A program's entry point is global.
int main (int argc, char* argv[]) { return veltrane::render::runCommandLine (argc, argv); }
