#pragma once

#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::engine
{
// Several short circular lines, each of its own length, in one allocation. Each line delays by
// its whole length: this sample it reads the slot it is about to overwrite, and then every
// line moves on by one slot together.
template <std::size_t lineCount> class PackedLines
{
    static_assert (lineCount % 4 == 0, "the lines move on four at a time");

public:
    // Allocates and clears the lines (lengths of at least 1).
    void setLengths (const std::array<int, lineCount>& lengths)
    {
        int total = 0;
        for (std::size_t line = 0; line < lineCount; ++line)
        {
            lineLength[line] = lengths[line];
            lineEnd[line] = total + lengths[line];
            total += lengths[line];
        }
        samples.assign ((std::size_t)total, 0.0);
        clear();
    }

    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0);
        for (std::size_t line = 0; line < lineCount; ++line)
            slot[line] = lineEnd[line] - lineLength[line];
    }

    bool empty() const noexcept { return samples.empty(); }
    int length (std::size_t line) const noexcept { return lineLength[line]; }

    // This sample's slot of a line: what it delayed, overwritten with what goes in.
    double& slotOf (std::size_t line) noexcept { return samples.data()[slot[line]]; }
    // The slots of two lines as the lanes of one value, and writing them back.
    StereoLanes slotsOf (std::size_t first, std::size_t second) const noexcept
    {
        const auto* data = samples.data();
        return {data[slot[first]], data[slot[second]]};
    }
    void store (std::size_t first, std::size_t second, StereoLanes written) noexcept
    {
        auto* data = samples.data();
        data[slot[first]] = written.left();
        data[slot[second]] = written.right();
    }

    // Moves one line on by one slot, wrapping at its end.
    void advance (std::size_t line) noexcept
    {
        auto& at = slot[line];
        if (++at == lineEnd[line])
            at -= lineLength[line];
    }

    void advanceAll() noexcept
    {
#if VELTRANE_STEREO_LANES_SSE2
        // Four lines per step instead of a compare and branch for each: a line whose next slot
        // is its end goes back by its length.
        const auto one = _mm_set1_epi32 (1);
        for (std::size_t first = 0; first < lineCount; first += 4)
        {
            auto* slots = reinterpret_cast<__m128i*> (slot.data() + first);
            const auto ends = _mm_load_si128 (reinterpret_cast<const __m128i*> (lineEnd.data() + first));
            const auto lengths = _mm_load_si128 (reinterpret_cast<const __m128i*> (lineLength.data() + first));
            const auto next = _mm_add_epi32 (_mm_load_si128 (slots), one);
            _mm_store_si128 (slots, _mm_sub_epi32 (next, _mm_and_si128 (_mm_cmpeq_epi32 (next, ends), lengths)));
        }
#else
        for (std::size_t line = 0; line < lineCount; ++line)
            advance (line);
#endif
    }

    // Every line moved on by `frames` slots, as that many advanceAll calls would.
    void advanceBy (std::int64_t frames) noexcept
    {
        for (std::size_t line = 0; line < lineCount; ++line)
        {
            const auto start = lineEnd[line] - lineLength[line];
            slot[line] = start + advancePosition (slot[line] - start, lineLength[line], frames);
        }
    }

    bool holdsAbove (double level) const noexcept { return anyMagnitudeAbove (samples.data(), samples.size(), level); }

private:
    // A line's slots run from its end minus its length up to its end; `slot` holds where each
    // line reads and writes this sample, as an index into `samples`.
    std::vector<double> samples;
    alignas (16) std::array<int, lineCount> slot{};
    alignas (16) std::array<int, lineCount> lineEnd{};
    alignas (16) std::array<int, lineCount> lineLength{};
};
} // namespace veltrane::engine
