#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace veltrane::test
{
// A host's play head reporting a settable tempo (none when empty), which records the
// threads that read it.
class RecordingPlayHead : public juce::AudioPlayHead
{
public:
    std::atomic<double> bpm{0.0}; // 0: the position carries no tempo

    juce::Optional<PositionInfo> getPosition() const override
    {
        {
            const std::scoped_lock lock (mutex);
            readers.insert (std::this_thread::get_id());
        }
        PositionInfo info;
        if (const double tempo = bpm.load(); tempo > 0.0)
            info.setBpm (tempo);
        return info;
    }

    std::set<std::thread::id> readingThreads() const
    {
        const std::scoped_lock lock (mutex);
        return readers;
    }

private:
    mutable std::mutex mutex;
    mutable std::set<std::thread::id> readers;
};
} // namespace veltrane::test
