#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace veltrane::test
{
// How long a window test waits for a window to appear, resize, paint or go. A working editor
// answers within a fraction of a second; the deadline only ends a wait for what never comes,
// so a loaded machine makes the test slower but not wrong.
inline constexpr std::chrono::seconds windowDeadline{30};

// Runs turn (the host's main loop, say) and then asks done, every few milliseconds, until done
// holds or the deadline passes. Returns whether done held.
inline bool pollUntil (const std::function<bool()>& done, const std::function<void()>& turn,
                       std::chrono::steady_clock::duration deadline = windowDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;)
    {
        turn();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace veltrane::test
