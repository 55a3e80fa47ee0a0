#pragma once

#include "Lv2HostFeatures.h"

#include <lilv/lilv.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::bench
{
// The buffers behind every port of one plug-in: stereo audio in and out, control inputs at
// their defaults unless set, dummy control outputs, and atom sequences in and out.
class Lv2Ports
{
public:
    Lv2Ports (LilvWorld* world, const LilvPlugin* plugin, UridTable& urids, int blockFrames);

    // False when the plug-in has no control input of that symbol.
    bool setControl (const std::string& symbol, float value);
    void connect (LilvInstance* instance);

    // Before each run: the event inputs carry one patch:Set per property (for a plug-in whose
    // parameters are properties, as JUCE's are) or nothing, the event outputs are emptied.
    void prepareEvents (const std::vector<std::pair<LV2_URID, float>>& propertyValues);

    float* inputLeft() { return audioIn[0].data(); }
    float* inputRight() { return audioIn[audioIn.size() > 1 ? 1 : 0].data(); }
    const float* outputLeft() const { return audioOut[0].data(); }
    const float* outputRight() const { return audioOut[audioOut.size() > 1 ? 1 : 0].data(); }
    bool isStereo() const { return audioIn.size() == 2 && audioOut.size() == 2; }

    static constexpr int eventBytes = 1 << 16;

private:
    enum class Kind
    {
        audioIn,
        audioOut,
        controlIn,
        controlOut,
        eventsIn,
        eventsOut,
        other
    };
    struct Port
    {
        Kind kind;
        std::string symbol;
        std::size_t buffer; // index into the list of its kind
    };
    using EventBuffer = std::vector<std::uint64_t>; // 64-bit words keep the atoms aligned

    UridTable& urids;
    std::vector<Port> ports;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls;
    std::vector<EventBuffer> eventsIn, eventsOut;
    std::vector<float> unused;
};
} // namespace veltrane::bench
