#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

[[maybe_unused]] void* allocate (std::size_t size)
{
    if (armed)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

[[maybe_unused]] void release (void* p) noexcept
{
    if (p != nullptr && armed)
        ++freeCount;
    std::free (p);
}
} // namespace

namespace veltrane::testing
{
AllocationCounter::AllocationCounter()
{
    allocationCount = 0;
    freeCount = 0;
    armed = true;
}

AllocationCounter::~AllocationCounter() { armed = false; }

std::size_t AllocationCounter::allocations() const noexcept { return allocationCount; }
std::size_t AllocationCounter::frees() const noexcept { return freeCount; }
} // namespace veltrane::testing

// ThreadSanitizer's runtime defines the global operator new and delete itself, so the
// replacements stay out of a ThreadSanitizer build; the counters then read 0. That build
// only runs the threaded tests, which do not count allocations.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELTRANE_RUNTIME_OWNS_NEW 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VELTRANE_RUNTIME_OWNS_NEW 1
#endif

#ifndef VELTRANE_RUNTIME_OWNS_NEW
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
#endif
