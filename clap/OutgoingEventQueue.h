#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace veltrane::clap
{
// A parameter edit made on the plug-in side, on its way to the host.
struct OutgoingEvent
{
    enum class Kind : uint8_t
    {
        gestureBegin,
        value,
        gestureEnd
    };

    Kind kind = Kind::value;
    uint32_t parameterIndex = 0;
    double plainValue = 0.0;
};

// Single producer (the main thread), single consumer (whichever thread runs process or
// flush; the host never runs both at once). Fixed capacity, no allocation, no lock.
class OutgoingEventQueue
{
public:
    static constexpr uint32_t capacity = 4096;

    // Pushes all events or none, so a gesture is never left half-told.
    template <size_t N> bool pushAll (const std::array<OutgoingEvent, N>& events) noexcept
    {
        const auto head = writeIndex.load (std::memory_order_relaxed);
        const auto tail = readIndex.load (std::memory_order_acquire);
        if (capacity - (head - tail) < N)
            return false;
        for (size_t i = 0; i < N; ++i)
            slots[(head + i) % capacity] = events[i];
        writeIndex.store (head + (uint32_t)N, std::memory_order_release);
        return true;
    }

    const OutgoingEvent* front() const noexcept
    {
        const auto tail = readIndex.load (std::memory_order_relaxed);
        if (tail == writeIndex.load (std::memory_order_acquire))
            return nullptr;
        return &slots[tail % capacity];
    }

    void pop() noexcept { readIndex.store (readIndex.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool empty() const noexcept { return front() == nullptr; }

private:
    std::array<OutgoingEvent, capacity> slots{};
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<uint32_t> readIndex{0};
};
} // namespace veltrane::clap
