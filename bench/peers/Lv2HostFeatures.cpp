/*
 * Implements three host features an LV2 plug-in receives at instantiation: URI-to-number mapping,
 * a fixed list of options, and a worker whose scheduled jobs run later. Each class fills a C
 * struct whose handle points back at the object, plus an LV2_Feature that points at that struct.
 * The plug-in keeps these addresses, so each object must stay where it is for the instance's whole
 * life; this is why copying is deleted. DeferredWorker only runs jobs after attach has given it
 * the plug-in's worker interface, and then only when runPending is called after run().
 */
#include "Lv2HostFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

namespace veltrane::bench
{
UridTable::UridTable()
{
    mapData.handle = this;
    // Captureless lambdas convert to the plain C function pointers the struct expects; the handle
    // brings the table back as `self`.
    mapData.map = [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridTable*> (self)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle self, LV2_URID id)
    { return static_cast<const UridTable*> (self)->unmap (id); };
    mapEntry = {LV2_URID__map, &mapData};
    unmapEntry = {LV2_URID__unmap, &unmapData};
}

LV2_URID UridTable::map (const char* uri)
{
    // Only a URI not seen before is inserted, and it gets the next number starting at 1. For
    // example, the first URI gets 1 and the second 2, and mapping the first again returns 1; 0 is
    // never handed out.
    const auto [position, added] = ids.try_emplace (uri, (LV2_URID)(uris.size() + 1));
    if (added)
        uris.push_back (uri);
    return position->second;
}

const char* UridTable::unmap (LV2_URID id) const
{
    // Id 0 and any id past the last issued give null; the pointer stays valid because push_back on
    // a deque never moves existing strings.
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

BlockOptions::BlockOptions (UridTable& urids, double sampleRate, int blockFrames, int sequenceBytes)
    : blockLength (blockFrames), sequenceSize (sequenceBytes), rate ((float)sampleRate)
{
    const auto intType = urids.map (LV2_ATOM__Int);
    // Every option claims a 32-bit size, which also fits the float sample rate; values point at
    // members, so this object must outlive the plug-in's use of them.
    auto option = [&] (const char* key, LV2_URID type, const void* value) {
        options.push_back (
            {LV2_OPTIONS_INSTANCE, 0, urids.map (key), (std::uint32_t)sizeof (std::int32_t), type, value});
    };
    // Minimum, maximum and nominal all point at the same value, so the plug-in is told the block
    // length is fixed.
    option (LV2_BUF_SIZE__minBlockLength, intType, &blockLength);
    option (LV2_BUF_SIZE__maxBlockLength, intType, &blockLength);
    option (LV2_BUF_SIZE__nominalBlockLength, intType, &blockLength);
    option (LV2_BUF_SIZE__sequenceSize, intType, &sequenceSize);
    option (LV2_PARAMETERS__sampleRate, urids.map (LV2_ATOM__Float), &rate);
    // An entry with key 0 and a null value ends the options array.
    options.push_back ({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    // The pointer is taken after the last push_back, so no later reallocation can leave it
    // dangling.
    entry = {LV2_OPTIONS__options, options.data()};
}

DeferredWorker::DeferredWorker()
{
    // Room for what a plug-in asks in one cycle, so scheduling inside run() rarely allocates.
    requests.reserve (64);
    responses.reserve (64);
    scheduleData.handle = this;
    scheduleData.schedule_work = schedule;
    entry = {LV2_WORKER__schedule, &scheduleData};
}

void DeferredWorker::attach (const LV2_Worker_Interface* interface, LV2_Handle plugin)
{
    worker = interface;
    handle = plugin;
}

LV2_Worker_Status DeferredWorker::schedule (LV2_Worker_Schedule_Handle self, std::uint32_t size, const void* data)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // The bytes are copied because the plug-in's buffer need not stay valid once schedule returns.
    static_cast<DeferredWorker*> (self)->requests.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status DeferredWorker::respond (LV2_Worker_Respond_Handle self, std::uint32_t size, const void* data)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // Reached only from inside work() during runPending; responses are kept until every request
    // has run.
    static_cast<DeferredWorker*> (self)->responses.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

void DeferredWorker::runPending()
{
    // Without a worker interface, scheduled requests are dropped so they do not pile up across
    // blocks.
    if (worker == nullptr)
    {
        requests.clear();
        return;
    }
    for (const auto& request : requests)
        worker->work (handle, respond, this, (std::uint32_t)request.size(), request.data());
    requests.clear();
    // Both work_response and end_run are optional in the interface and are called only when
    // present.
    if (worker->work_response != nullptr)
        for (const auto& response : responses)
            worker->work_response (handle, (std::uint32_t)response.size(), response.data());
    responses.clear();
    if (worker->end_run != nullptr)
        worker->end_run (handle);
}
} // namespace veltrane::bench
