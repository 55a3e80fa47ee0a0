/*
 * Reads the command line in one pass into RenderOptions, then decides which of three forms it is:
 * list presets, render into an -o folder, or render INPUT to OUTPUT. Flags set booleans. Options
 * that take a value accept OPTION VALUE or --OPTION=VALUE, and each value is checked as soon as it
 * is read, so the first bad argument ends parsing with a UsageError. --set ids are checked against
 * knownIds, but their values stay text until the parameters exist. helpText joins the usage text
 * with parameterHelp.
 */
#include "RenderOptions.h"

#include "ParameterValueText.h"

#include <cmath>

namespace veltrane::render
{
namespace
{
// The options that take a value, as OPTION VALUE or --OPTION=VALUE.
const juce::StringArray optionsWithValues{"-o",         "--output-dir", "--preset", "--preset-name", "--list-presets",
                                          "--set",      "--bpm",        "--tail",   "--block",       "--jobs",
                                          "--channels", "--bit-depth"};

UsageError invalidValue (const juce::String& option, const juce::String& value, const juce::String& expected)
{
    return {"invalid value '" + value + "' for " + option + ": expected " + expected};
}
} // namespace

std::variant<RenderOptions, UsageError> parseRenderOptions (const juce::StringArray& arguments,
                                                            const juce::StringArray& knownIds)
{
    RenderOptions options;
    juce::StringArray positional;
    // Relative paths are resolved against the current working directory at parse time.
    const auto fileNamed = [] (const juce::String& path)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // --help and --version end the parse at once, so later arguments, even invalid ones, are
        // never looked at. An error in an earlier argument still wins.
        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
            return options;
        }
        if (argument == "--version")
        {
            options.showVersion = true;
            return options;
        }
        // The conditional picks which member to set, so both flags share one branch.
        if (argument == "--fail-on-clip" || argument == "--no-clobber")
        {
            (argument == "--fail-on-clip" ? options.failOnClip : options.noClobber) = true;
            continue;
        }
        if (argument == "--")
        {
            // Everything after it is a file, even a name that starts with a dash.
            positional.addArray (arguments, i + 1);
            break;
        }
        // Anything that does not start with a dash, and a lone "-", counts as a file.
        if (!argument.startsWith ("-") || argument == "-")
        {
            positional.add (argument);
            continue;
        }

        auto option = argument;
        juce::String value;
        // Only double-dash options may join with '='. "-o=x" is not split, stays the whole option
        // name and is reported as unknown.
        const bool joined = argument.startsWith ("--") && argument.contains ("=");
        if (joined)
            option = argument.upToFirstOccurrenceOf ("=", false, false);
        // The option is checked before its value is taken, so an unknown --foo=1 is reported as
        // --foo.
        if (!optionsWithValues.contains (option))
            return UsageError{"unknown option " + option};
        if (joined)
            value = argument.fromFirstOccurrenceOf ("=", false, false);
        else
        {
            if (i + 1 >= arguments.size())
                return UsageError{"missing value for " + option};
            // The next argument is taken even when it starts with a dash. "--bpm -5" reads -5 and
            // then fails the tempo range.
            value = arguments[++i];
        }

        // A repeated option overwrites the earlier value. Only --set collects its values, in
        // order.
        if (option == "-o" || option == "--output-dir")
            options.outputFolder = fileNamed (value);
        else if (option == "--preset")
            options.preset = fileNamed (value);
        else if (option == "--preset-name")
            options.presetName = value;
        else if (option == "--list-presets")
            options.listPresets = fileNamed (value);
        else if (option == "--set")
        {
            // The split is at the first '=', so "a=b=c" gives the id "a" and the text "b=c".
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = value.fromFirstOccurrenceOf ("=", false, false).trim();
            // A value with no '=', or with an empty id or text, is refused.
            if (!value.contains ("=") || id.isEmpty() || text.isEmpty())
                return UsageError{"invalid --set '" + value + "': expected ID=VALUE"};
            if (!knownIds.contains (id))
                return UsageError{"unknown parameter '" + id + "' in --set " + value};
            options.settings.push_back ({id, text});
        }
        else if (option == "--bpm")
        {
            const auto parsed = parseStrictNumber (value);
            // The tempo must lie from 20 to 300; the default of 120 is left to the code that
            // renders.
            if (!parsed || *parsed < 20.0 || *parsed > 300.0)
                return invalidValue (option, value, "a tempo from 20 to 300");
            options.bpm = *parsed;
        }
        else if (option == "--tail")
        {
            const auto parsed = parseStrictNumber (value);
            // The tail must lie from 0 to 3600 seconds, and 0 is allowed.
            if (!parsed || *parsed < 0.0 || *parsed > 3600.0)
                return invalidValue (option, value, "seconds from 0 to 3600");
            options.tailSeconds = *parsed;
        }
        else if (option == "--block" || option == "--jobs")
        {
            const auto parsed = parseStrictNumber (value);
            const double most = option == "--block" ? 65536.0 : 256.0;
            // Whole numbers only. "--jobs 2.5" fails the floor test, while "--block 1e3" parses as
            // 1000 and is accepted.
            if (!parsed || *parsed != std::floor (*parsed) || *parsed < 1.0 || *parsed > most)
                return invalidValue (option, value,
                                     option == "--block" ? "a whole number of samples from 1 to 65536"
                                                         : "a whole number of files from 1 to 256");
            (option == "--block" ? options.blockSize : options.jobs) = (int)*parsed;
        }
        else if (option == "--channels")
        {
            // The value is compared as text, so "2.0" is refused.
            if (value != "2")
                return invalidValue (option, value, "2 (a mono input is fed to both channels)");
            options.channels = 2;
        }
        else if (option == "--bit-depth")
        {
            if (value == "16")
                options.bitDepth = BitDepth::int16;
            else if (value == "24")
                options.bitDepth = BitDepth::int24;
            else if (value == "32f")
                options.bitDepth = BitDepth::float32;
            else
                return invalidValue (option, value, "16, 24 or 32f");
        }
        else
            return UsageError{"unknown option " + option};
    }

    // After the loop the form is decided. --list-presets ignores the other options but refuses
    // audio files.
    if (options.listPresets)
    {
        if (!positional.isEmpty())
            return UsageError{"--list-presets takes no audio files"};
        return options;
    }
    // A preset name without a --preset file is refused here.
    if (options.presetName.isNotEmpty() && !options.preset)
        return UsageError{"--preset-name needs --preset BANK.vltb"};
    // With -o, every positional argument is an input, and there must be at least one.
    if (options.outputFolder)
    {
        if (positional.isEmpty())
            return UsageError{"expected input files or folders after -o " + options.outputFolder->getFileName()};
        for (const auto& path : positional)
            options.inputs.push_back (fileNamed (path));
        return options;
    }
    // Without -o there must be exactly two files: the input and the output.
    if (positional.size() != 2)
        return UsageError{"expected INPUT and OUTPUT files, or -o OUT_DIR and inputs (see --help)"};
    options.inputs.push_back (fileNamed (positional[0]));
    options.output = fileNamed (positional[1]);
    return options;
}

// The usage text is followed by the parameter listing, so the help always shows the current table.
juce::String helpText()
{
    return R"(Usage: veltrane-render INPUT OUTPUT [options]
       veltrane-render -o OUT_DIR INPUT_OR_FOLDER... [options]
       veltrane-render --list-presets FILE

Runs audio files through the Veltrane delay and writes the results.

INPUT    a WAV, AIFF or FLAC file, mono or stereo. A mono file is processed as a mono track
         and gives a mono output, unless --channels 2 is given.
OUTPUT   the file to write; its extension picks the format: .wav, .aif/.aiff or .flac.
-o OUT_DIR, --output-dir OUT_DIR
         render every input into this folder, each output named like its input. A folder
         given as input stands for the WAV, AIFF and FLAC files directly inside it. One
         line is printed per file and a summary at the end; a file that fails is reported
         and the others are still rendered (the exit status is then 1).

An existing output file is replaced. Each output is written to a temporary file first and
renamed when complete, so a failed render never destroys an existing file.

Options:
  --preset FILE        apply a preset file (.vltp) first, or a preset from a bank (.vltb)
  --preset-name NAME   the preset to take from the bank given with --preset
  --list-presets FILE  print the names of the presets in a bank or preset file, and stop
  --set ID=VALUE       set a parameter after the preset (repeatable). A bare number is the
                       plain value in the parameter's units (ms, Hz, dB, 0..1 amounts,
                       choice indices, 0 or 1 for switches). What the editor shows works
                       too, with the units people type: --set noteDivision=1/4D,
                       --set delayType="Gravity Bloom", --set tempoSync=off,
                       --set outputGain=-6dB, --set delayMs="1.5 s", --set lowCut=2k,
                       --set mix=35%, --set width=100% (the editor's 100), --set repeat=8x.
                       A value outside the parameter's range is refused (mix=40 is not
                       40%), with a message naming the range. The parameters and their
                       ranges are listed below.
  --bpm BPM            host tempo for tempo-synchronised delay times (default 120)
  --tail SECONDS       render exactly this long after the input ends. By default the render
                       goes on until the delay holds nothing more that would be heard
                       above -90 dBFS, however long the delay time, for at most 8 seconds;
                       when echoes are still to come then, the tail is cut and the file's
                       line is followed by a note saying so.
  --channels 2         feed a mono input to both channels and write a stereo output, so
                       the stereo modes and width act on it
  --block N            processing block size in samples (default 512)
  --bit-depth D        16, 24 (default) or 32f (WAV only). 16- and 24-bit files hold
                       samples up to full scale: louder samples are clipped, counted and
                       reported, and the exit status stays 0.
  --fail-on-clip       treat clipping as an error: the file is not written, exit status 1
  --no-clobber         never replace an existing output file; report it as an error
  --jobs N             render up to N files at once (default: one per processor core)
  --version            print the version and stop
  --help               show this text

A progress bar is shown on a terminal for a single render longer than a second; a line
(length, peak level, time taken, real-time factor) ends every render.

)" + parameterHelp();
}
} // namespace veltrane::render
