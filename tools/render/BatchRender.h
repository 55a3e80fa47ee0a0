#pragma once

#include "RenderOptions.h"

#include "presets/PresetRecord.h"

#include <functional>

namespace veltrane::render
{
// One input and where its output goes. A job that could not be planned carries its error.
struct RenderJob
{
    juce::File input;
    juce::File output;
    juce::String error;
};

// INPUT OUTPUT gives one job; -o gives one job per input file and per audio file directly
// inside an input folder (sorted by name), each output named like its input.
std::vector<RenderJob> planJobs (const RenderOptions& options);

// What every file is rendered with: the preset's values, then the --set values, in plain units.
struct RenderSettings
{
    std::optional<PresetRecord> preset;
    std::vector<std::pair<juce::String, float>> plainValues;
};

struct JobOutcome
{
    bool written = false;
    bool clipped = false;
    juce::String report;     // the file's line: what was written, or why not
    juce::StringArray notes; // advice the user should see after that line (clipping, a cut tail)
};

struct BatchSummary
{
    int written = 0;
    int failed = 0;
    int clipped = 0;
};

// Renders the jobs on up to `options.jobs` threads (one per core when 0), each with a processor
// of its own set up with `settings`. `onFinished` is called once per job, one call at a time,
// in the order the files finish; the index is the job's position in `jobs`.
BatchSummary renderJobs (const std::vector<RenderJob>& jobs, const RenderOptions& options,
                         const RenderSettings& settings,
                         const std::function<void (size_t, const JobOutcome&)>& onFinished,
                         const std::function<void (double)>& progressOfSingleJob = {});
} // namespace veltrane::render
