#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace veltrane::bench
{
// URIs to numbers and back, offered to plug-ins as the urid:map and urid:unmap features.
class UridTable
{
public:
    UridTable();
    UridTable (const UridTable&) = delete;
    UridTable& operator= (const UridTable&) = delete;

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID id) const;

    LV2_URID_Map* mapInterface() { return &mapData; }
    const LV2_Feature* mapFeature() const { return &mapEntry; }
    const LV2_Feature* unmapFeature() const { return &unmapEntry; }

private:
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // index id - 1; a deque keeps the returned pointers valid
    LV2_URID_Map mapData{};
    LV2_URID_Unmap unmapData{};
    LV2_Feature mapEntry{};
    LV2_Feature unmapEntry{};
};

// The options a JUCE plug-in insists on (block lengths, sample rate) and a few that other
// plug-ins read, offered as the options:options feature.
class BlockOptions
{
public:
    BlockOptions (UridTable& urids, double sampleRate, int blockFrames, int sequenceBytes);
    BlockOptions (const BlockOptions&) = delete;
    BlockOptions& operator= (const BlockOptions&) = delete;

    const LV2_Feature* feature() const { return &entry; }

private:
    std::int32_t blockLength;
    std::int32_t sequenceSize;
    float rate;
    std::vector<LV2_Options_Option> options;
    LV2_Feature entry{};
};

// Work a plug-in schedules from run() is done after run() has returned, as a host's worker
// thread would, so it never counts as time inside run().
class DeferredWorker
{
public:
    DeferredWorker();
    DeferredWorker (const DeferredWorker&) = delete;
    DeferredWorker& operator= (const DeferredWorker&) = delete;

    const LV2_Feature* feature() const { return &entry; }
    void attach (const LV2_Worker_Interface* interface, LV2_Handle plugin);
    // Runs the scheduled work, hands back its responses and ends the cycle.
    void runPending();

private:
    using Message = std::vector<std::uint8_t>;
    static LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle self, std::uint32_t size, const void* data);
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle self, std::uint32_t size, const void* data);

    const LV2_Worker_Interface* worker = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<Message> requests, responses;
    LV2_Worker_Schedule scheduleData{};
    LV2_Feature entry{};
};
} // namespace veltrane::bench
