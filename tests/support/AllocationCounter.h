#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations and frees made by the current thread while a scope is armed.
// The test program replaces the global operator new/delete to feed it.
namespace veltrane::testing
{
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;
};
} // namespace veltrane::testing
