/*
 * Plans render jobs from the command-line options and runs them on a pool of threads, each worker
 * with a processor of its own. planJobs maps inputs to outputs and marks a job with an error when
 * its output name repeats or a folder holds no audio. renderJobs builds the processors on the
 * calling thread; workers then claim job indices from a shared atomic counter and call renderFile.
 * renderFile checks the output, reads the input, renders it offline, collects warnings about
 * truncation, clipping and a cut tail, and writes the file. Counts and callbacks are handled under
 * one mutex.
 */
#include "BatchRender.h"

#include "AudioFiles.h"
#include "OfflineRender.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace veltrane::render
{
namespace
{
bool isAudioFile (const juce::File& file) { return file.hasFileExtension ("wav;aif;aiff;flac"); }

juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    // findChildFiles is asked not to recurse, so only direct children are found. Files whose names
    // start with a dot are dropped with the non-audio ones. Sorting fixes the job order by name.
    files.removeIf ([] (const juce::File& f) { return !isAudioFile (f) || f.getFileName().startsWithChar ('.'); });
    files.sort();
    return files;
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return peak;
}

// The -200 dB floor makes silence print as -200.0 instead of minus infinity.
juce::String decibels (float gain) { return juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 1); }

void configure (VeltraneAudioProcessor& processor, const RenderSettings& settings)
{
    // The preset is applied first and the --set values after it, so a --set value wins over the
    // preset for the same parameter.
    if (settings.preset)
        processor.applyEngineParameters (settings.preset->params);
    for (const auto& [id, value] : settings.plainValues)
        processor.setParameterValue (id, value);
}

JobOutcome renderFile (VeltraneAudioProcessor& processor, const RenderJob& job, const RenderOptions& options,
                       const std::function<void (double)>& progress)
{
    const auto failed = [&] (const juce::String& message) { return JobOutcome{false, false, message, {}}; };
    // Planned errors, the output target and --no-clobber are all checked before the input is
    // loaded, so an unusable output costs no read or render.
    if (job.error.isNotEmpty())
        return failed (job.error);
    if (auto error = checkOutputTarget (job.input, job.output, options.bitDepth))
        return failed (error->message);
    if (options.noClobber && job.output.exists())
        return failed ("output exists and --no-clobber is given, not replaced: " + job.output.getFullPathName());
    auto loaded = readAudioFile (job.input);
    if (auto* error = std::get_if<FileError> (&loaded))
        return failed (error->message);
    auto& input = std::get<LoadedAudio> (loaded);
    JobOutcome outcome;
    // A truncated input still renders the frames it holds; the note only warns.
    if (input.audio.getNumSamples() < input.framesDeclared)
        outcome.notes.add ("warning: " + job.input.getFileName() + ": truncated: " +
                           juce::String (input.audio.getNumSamples()) + " of " + juce::String (input.framesDeclared) +
                           " frames read; the file ends before its audio does, the frames it holds were rendered");
    if (options.channels == 2 && input.audio.getNumChannels() == 1)
    {
        // Keeping the existing content preserves channel 0, which is then copied into the new
        // channel 1.
        input.audio.setSize (2, input.audio.getNumSamples(), true);
        input.audio.copyFrom (1, 0, input.audio, 0, 0, input.audio.getNumSamples());
    }

    TailRule tail;
    // Only the fixed length is set. maximumSeconds and silenceFloor keep their defaults, which
    // renderOffline uses when no fixed length is given.
    tail.fixedSeconds = options.tailSeconds;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto render = renderOffline (processor, input.audio, input.sampleRate, options.blockSize, tail, progress);
    const auto& output = render.audio;
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    const float peak = peakOf (output);
    // A float32 file holds values beyond ±1, so it is never counted as clipped.
    const auto clippedSamples = options.bitDepth == BitDepth::float32 ? 0 : samplesBeyondFullScale (output);
    if (clippedSamples > 0)
    {
        outcome.clipped = true;
        // The peak's level is rounded up to a tenth of a dB: a peak of 1.2 is +1.58 dBFS, so the
        // advice is 1.6 dB.
        const double overDb = std::ceil (juce::Decibels::gainToDecibels (peak) * 10.0f) / 10.0;
        outcome.notes.add ("warning: " + job.output.getFileName() + ": " + juce::String (clippedSamples) +
                           (clippedSamples == 1 ? " sample" : " samples") + " above full scale (peak +" +
                           decibels (peak) +
                           " dBFS) clipped in a 16- or 24-bit file; use --bit-depth 32f, or lower outputGain by " +
                           juce::String (overDb, 1) + " dB or more");
        // A refused file still carries clipped and the warning, so the summary counts it as both
        // clipped and failed.
        if (options.failOnClip)
        {
            auto refused = failed (job.output.getFileName() + " would clip and --fail-on-clip is given, not written");
            refused.clipped = true;
            refused.notes = outcome.notes;
            return refused;
        }
    }
    // tailCut is only set when no fixed tail was given, so the cap quoted is maximumSeconds.
    if (render.tailCut)
        outcome.notes.add (
            "note: " + job.output.getFileName() + ": tail cut at " + juce::String (tail.maximumSeconds, 0) +
            " s; --tail SECONDS renders longer (echoes above -90 dBFS were still to come; its last second peaks at " +
            decibels (peakOfLastSecond (output, input.sampleRate)) + " dBFS)");
    // A failed write returns a fresh outcome, so any notes gathered above are dropped with it.
    if (auto error = writeAudioFile (job.output, output, input.sampleRate, options.bitDepth))
        return failed (error->message);

    const double length = output.getNumSamples() / input.sampleRate;
    outcome.written = true;
    outcome.report = job.output.getFileName() + ": " + juce::String (length, 3) + " s, " +
                     juce::String (output.getNumChannels()) + " ch, " + juce::String (input.sampleRate, 0) +
                     " Hz, peak " + decibels (peak) + " dBFS, rendered in " + juce::String (seconds, 2) + " s (" +
                     juce::String (seconds > 0.0 ? length / seconds : 0.0, 1) + "x real time)";
    return outcome;
}
} // namespace

std::vector<RenderJob> planJobs (const RenderOptions& options)
{
    std::vector<RenderJob> jobs;
    // Without -o, every input is paired with the one OUTPUT, or with an empty File when none was
    // given.
    if (!options.outputFolder)
    {
        for (const auto& input : options.inputs)
            jobs.push_back ({input, options.output.value_or (juce::File()), {}});
        return jobs;
    }
    juce::StringArray outputNames;
    const auto add = [&] (const juce::File& input)
    {
        RenderJob job{input, options.outputFolder->getChildFile (input.getFileName()), {}};
        // The first input with a given file name keeps its output. Each later one gets an error
        // instead of overwriting it.
        if (outputNames.contains (job.output.getFileName()))
            job.error = "another input has the same name, not rendered: " + input.getFullPathName();
        outputNames.add (job.output.getFileName());
        jobs.push_back (job);
    };
    for (const auto& input : options.inputs)
    {
        if (!input.isDirectory())
            add (input);
        else if (const auto files = audioFilesIn (input); files.isEmpty())
            jobs.push_back ({input, {}, "no WAV, AIFF or FLAC files in folder: " + input.getFullPathName()});
        else
            for (const auto& file : files)
                add (file);
    }
    return jobs;
}

BatchSummary renderJobs (const std::vector<RenderJob>& jobs, const RenderOptions& options,
                         const RenderSettings& settings,
                         const std::function<void (size_t, const JobOutcome&)>& onFinished,
                         const std::function<void (double)>& progressOfSingleJob)
{
    const int cores = std::max (1, juce::SystemStats::getNumCpus());
    // The worker count is options.jobs when positive, otherwise the core count, then clamped to
    // 1..number of jobs. With 8 cores and 3 jobs this gives 3 workers; with no jobs it gives 1.
    const auto workers =
        (size_t)std::clamp (options.jobs > 0 ? options.jobs : cores, 1, std::max (1, (int)jobs.size()));

    // Processors are made and destroyed on this thread, the message thread; the workers only
    // set parameters and process, as a host's threads do.
    std::vector<std::unique_ptr<VeltraneAudioProcessor>> processors;
    // playHeads is declared after processors, so it is destroyed first. The play heads are
    // detached from the processors before returning.
    std::vector<std::unique_ptr<FixedTempoPlayHead>> playHeads;
    for (size_t i = 0; i < workers; ++i)
    {
        processors.push_back (std::make_unique<VeltraneAudioProcessor>());
        configure (*processors.back(), settings);
        if (options.bpm)
        {
            playHeads.push_back (std::make_unique<FixedTempoPlayHead> (*options.bpm));
            processors.back()->setPlayHead (playHeads.back().get());
        }
    }

    BatchSummary summary;
    std::atomic<size_t> next{0};
    std::mutex reporting;
    const auto work = [&] (VeltraneAudioProcessor& processor)
    {
        // Each next++ hands out a distinct index, so every job is rendered once. A worker stops as
        // soon as its claimed index is past the end.
        for (size_t index = next++; index < jobs.size(); index = next++)
        {
            const auto outcome =
                renderFile (processor, jobs[index], options, jobs.size() == 1 ? progressOfSingleJob : nullptr);
            // The lock covers both the counts and onFinished, so the callback is never entered by
            // two workers at once.
            const std::lock_guard lock (reporting);
            summary.written += outcome.written ? 1 : 0;
            summary.failed += outcome.written ? 0 : 1;
            summary.clipped += outcome.clipped ? 1 : 0;
            onFinished (index, outcome);
        }
    };
    std::vector<std::thread> threads;
    // Worker 0 runs on the calling thread and the rest on new threads. All are joined before the
    // summary is returned.
    for (size_t i = 1; i < workers; ++i)
        threads.emplace_back (work, std::ref (*processors[i]));
    work (*processors[0]);
    for (auto& thread : threads)
        thread.join();

    // The processors outlive the play heads, so their pointers to them are cleared here.
    for (auto& processor : processors)
        processor->setPlayHead (nullptr);
    return summary;
}
} // namespace veltrane::render
