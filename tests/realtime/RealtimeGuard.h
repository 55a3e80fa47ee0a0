#pragma once

#include "RealtimeInterposers.h"

#include <string>

// Watches the calling thread for what an audio callback must never do: allocate or free
// heap memory, take a lock, wait on a condition or semaphore, sleep or yield. The program
// links RealtimeInterposers.c, which replaces the C library's allocator and the pthread
// locking and sleeping calls; they count only on a thread whose guard is armed.
namespace veltrane::testing
{
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept { veltrane_rt_arm(); }
    ~RealtimeGuard() noexcept { veltrane_rt_disarm(); }

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;
};

// What the calling thread did during its last armed scope; read it after the scope ends.
inline veltrane_rt_counts lastViolations() noexcept { return veltrane_rt_seen(); }

inline size_t total (const veltrane_rt_counts& c) noexcept { return c.allocations + c.frees + c.locks + c.waits; }

inline std::string describe (const veltrane_rt_counts& c)
{
    return std::to_string (c.allocations) + " allocations, " + std::to_string (c.frees) + " frees, " +
           std::to_string (c.locks) + " locks, " + std::to_string (c.waits) +
           " waits; first: " + (c.first != nullptr ? c.first : "none");
}
} // namespace veltrane::testing
