// The guard must see what it is there to catch, or the processing tests prove nothing.
#include "RealtimeGuard.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using veltrane::testing::lastViolations;
using veltrane::testing::RealtimeGuard;

// Written through a volatile pointer so the compiler cannot drop an allocation it made.
void* volatile sink = nullptr;
} // namespace

TEST (RealtimeGuard, SeesAllocationsFreesLocksAndWaitsOnTheArmedThread)
{
    std::mutex mutex;
    juce::CriticalSection criticalSection;
    const auto newAndDelete = []
    {
        sink = new int (3);
        delete static_cast<int*> (sink);
    };
    const struct
    {
        const char* name;
        std::function<void()> action;
        size_t veltrane_rt_counts::*counter;
    } cases[] = {
        {"operator new", newAndDelete, &veltrane_rt_counts::allocations},
        {"operator delete", newAndDelete, &veltrane_rt_counts::frees},
        {"malloc",
         []
         {
             sink = std::malloc (16);
             std::free (sink);
         },
         &veltrane_rt_counts::allocations},
        {"juce::String",
         []
         {
             juce::String s ("longer than any small-string buffer could be");
             sink = &s;
         },
         &veltrane_rt_counts::allocations},
        {"std::mutex", [&] { const std::lock_guard<std::mutex> lock (mutex); }, &veltrane_rt_counts::locks},
        {"juce::CriticalSection", [&] { const juce::ScopedLock lock (criticalSection); }, &veltrane_rt_counts::locks},
        {"sleep", [] { std::this_thread::sleep_for (std::chrono::microseconds (1)); }, &veltrane_rt_counts::waits},
        {"yield", [] { std::this_thread::yield(); }, &veltrane_rt_counts::waits},
    };
    for (const auto& c : cases)
    {
        {
            RealtimeGuard guard;
            c.action();
        }
        EXPECT_GT (lastViolations().*c.counter, 0u) << c.name;
        EXPECT_NE (lastViolations().first, nullptr) << c.name;
    }
}

TEST (RealtimeGuard, CountsOnlyTheArmedThread)
{
    std::atomic<int> phase{0};
    std::thread other (
        [&]
        {
            while (phase.load() == 0)
                continue;
            std::free (std::malloc (64));
            phase.store (2);
        });
    {
        RealtimeGuard guard;
        phase.store (1);
        while (phase.load() != 2)
            continue;
    }
    other.join();
    EXPECT_EQ (veltrane::testing::total (lastViolations()), 0u) << veltrane::testing::describe (lastViolations());
}
