#pragma once

#include "engine/lanes/QuadLanes.h"
#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace veltrane::engine
{
// The engine's delay lines: circular lines that a sample is written into and read back from a
// number of samples later. Every block's lines are one member of this family,
// DelayLines<Layout, Interpolation>:
//
// - the layout says how the lines lie in memory and move on:
//   Interleaved<1>        one line with its write position;
//   Interleaved<n>        n lines of one length side by side (for 2: left and right of a sample)
//                         that share one write position, so one index serves them all;
//   Packed<count>         several lines, each of its own length, in one allocation, each with
//                         its own place, all moving on together (four at a time);
// - the interpolation says how a read between two slots is formed:
//   LinearInterpolation   a fractional delay, linear between the two neighbouring slots;
//   WholeSamples          whole-sample delays, one slot, nothing interpolated.
//
// A delay of d samples reads what was written d writes ago: 1 is the newest sample. Reads come
// before this sample's write. An interpolated delay is held to 1..length - 2, so the slot after
// it never is the one about to be written, and a NaN delay reads 1; a whole-sample delay is held
// to 1..length, where the whole length reads the slot about to be overwritten. Lines read with
// interpolation hold at least 3 samples, the others at least 1; an unprepared (empty) line must
// not be read.

// The interpolation policies: the delays they take, how they hold a delay to what a line of
// `length` slots can read, and how they form a read from the slot at or before the delay
// (`older`) and, when they read it, the slot after it (`newer`).
struct LinearInterpolation
{
    using Delay = double;
    using LaneDelays = StereoLanes;
    static constexpr bool readsNewerSlot = true;

    static double limit (double delay, int length) noexcept
    {
        const auto longest = static_cast<double> (length - 2);
        if (!(delay >= 1.0))
            return 1.0;
        return delay > longest ? longest : delay;
    }
    // The same per lane: above the longest delay reads the longest, below 1 (and NaN) reads 1.
    static StereoLanes limit (StereoLanes delay, StereoLanes length) noexcept
    {
        return maxOf (StereoLanes (1.0), minOf (delay, length - 2.0));
    }
    static QuadLanes limit (QuadLanes delay, QuadLanes length) noexcept
    {
        return maxOf (QuadLanes (1.0), minOf (delay, length - 2.0));
    }

    template <typename Value, typename Fraction>
    static Value between (Value older, Value newer, Fraction fraction) noexcept
    {
        return older + (newer - older) * fraction;
    }
};

struct WholeSamples
{
    using Delay = int;
    using LaneDelays = std::array<int, 2>;
    static constexpr bool readsNewerSlot = false;

    static int limit (int delay, int length) noexcept { return std::clamp (delay, 1, length); }

    template <typename Value, typename Fraction> static Value between (Value older, Value, Fraction) noexcept
    {
        return older;
    }
};

namespace delayReads
{
// Where a read lands in a line: the slot at or before the delay, the slot after it, and the
// fraction of the way from one to the other.
struct Place
{
    int slot = 0, next = 0;
    double fraction = 0.0;
};

// A fractional delay already within 1..length - 2 behind `writePos`.
inline Place placeOf (int length, int writePos, double delay) noexcept
{
    // With the delay in range, p is above -length, so one wrap brings it into range.
    auto p = static_cast<double> (writePos) - delay;
    const auto wrapped = p < 0.0;
    if (wrapped)
        p += static_cast<double> (length);
    auto slot = static_cast<int> (p); // p >= 0, so truncation is its floor
    const auto fraction = p - static_cast<double> (slot);
    // Only a wrapped position can reach the length: a tiny negative p rounds up to it. A compare
    // instead of a division keeps the slot in range.
    if (wrapped && slot >= length)
        slot -= length;
    return {slot, slot + 1 < length ? slot + 1 : 0, fraction};
}

// A whole delay within 1..length behind `writePos`.
inline Place placeOf (int length, int writePos, int delay) noexcept
{
    const auto slot = writePos - delay;
    return {slot < 0 ? slot + length : slot, 0, 0.0};
}

// The places of two lines (one per lane), each of its own length and write position, as offsets
// from each line's start: slots times the stride between a line's slots.
struct Places
{
    int slot[2], next[2];
    StereoLanes fraction;
};

// Fractional delays already within 1..length - 2 of their own line; `length` holds both lengths.
template <std::size_t stride>
inline Places placesOf (StereoLanes length, int firstLength, int secondLength, int firstWritePos, int secondWritePos,
                        StereoLanes delay) noexcept
{
    auto p = StereoLanes (firstWritePos, secondWritePos) - delay;
    p = select (lessThan (p, StereoLanes (0.0)), p + length, p);
    Places places;
#if VELTRANE_STEREO_LANES_SSE2
    // The steps of placeOf on both lanes' integers at once: truncate (the floor, as p >= 0),
    // wrap a position that rounded up to the length, and find the next slot.
    const auto lengths = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 (firstLength), _mm_cvtsi32_si128 (secondLength));
    const auto truncated = _mm_cvttpd_epi32 (p.sse());
    places.fraction = p - StereoLanes::fromSse (_mm_cvtepi32_pd (truncated));
    const auto wrapped = _mm_sub_epi32 (truncated, _mm_andnot_si128 (_mm_cmplt_epi32 (truncated, lengths), lengths));
    const auto next = _mm_add_epi32 (wrapped, _mm_set1_epi32 (1));
    const auto following = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, lengths), next);
    // The four slots times the stride in one step.
    static_assert (std::has_single_bit (stride), "the stride is a power of two");
    constexpr auto shift = std::countr_zero (stride);
    const auto slots = _mm_slli_epi32 (wrapped, shift);
    const auto nextSlots = _mm_slli_epi32 (following, shift);
    places.slot[0] = _mm_cvtsi128_si32 (slots);
    places.slot[1] = _mm_cvtsi128_si32 (_mm_srli_si128 (slots, 4));
    places.next[0] = _mm_cvtsi128_si32 (nextSlots);
    places.next[1] = _mm_cvtsi128_si32 (_mm_srli_si128 (nextSlots, 4));
#else
    const int lengths[2] = {firstLength, secondLength};
    const double positions[2] = {p.left(), p.right()};
    double fractions[2];
    for (int lane = 0; lane < 2; ++lane)
    {
        auto slot = static_cast<int> (positions[lane]);
        fractions[lane] = positions[lane] - static_cast<double> (slot);
        if (slot >= lengths[lane])
            slot -= lengths[lane];
        places.slot[lane] = static_cast<int> (stride) * slot;
        places.next[lane] = static_cast<int> (stride) * (slot + 1 < lengths[lane] ? slot + 1 : 0);
    }
    places.fraction = StereoLanes (fractions[0], fractions[1]);
#endif
    return places;
}

// Whole delays within 1..length of their own line.
template <std::size_t stride>
inline Places placesOf (int firstLength, int secondLength, int firstWritePos, int secondWritePos,
                        std::array<int, 2> delay) noexcept
{
    const auto first = placeOf (firstLength, firstWritePos, delay[0]);
    const auto second = placeOf (secondLength, secondWritePos, delay[1]);
    constexpr auto scale = static_cast<int> (stride);
    return {{scale * first.slot, scale * second.slot}, {0, 0}, StereoLanes()};
}

#if VELTRANE_QUAD_LANES_AVX
// Four lines as a gather sees them: their lengths (as doubles too), their write positions, and
// where each line's slot 0 lies from `base`, in doubles; a line's slots lie 2^`strideShift` apart.
struct QuadLayout
{
    __m128i lengthsAsIntegers, writePositions, offsets;
    QuadLanes lengths;
    const double* base;
    int strideShift;
};

// The places of four fractional delays already within 1..length - 2 of their own line, as
// offsets from the layout's base: placesOf's steps on four lanes.
struct QuadPlaces
{
    __m128i slot, next;
    QuadLanes fraction;
};

inline QuadPlaces quadPlacesOf (const QuadLayout& lines, QuadLanes delay) noexcept
{
    auto p = QuadLanes::fromAvx (_mm256_cvtepi32_pd (lines.writePositions)) - delay;
    p = select (lessThan (p, QuadLanes (0.0)), p + lines.lengths, p);
    const auto truncated = _mm256_cvttpd_epi32 (p.avx());
    const auto fraction = p - QuadLanes::fromAvx (_mm256_cvtepi32_pd (truncated));
    const auto lengths = lines.lengthsAsIntegers;
    const auto wrapped = _mm_sub_epi32 (truncated, _mm_andnot_si128 (_mm_cmplt_epi32 (truncated, lengths), lengths));
    const auto next = _mm_add_epi32 (wrapped, _mm_set1_epi32 (1));
    const auto following = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, lengths), next);
    const auto shift = _mm_cvtsi32_si128 (lines.strideShift);
    return {_mm_add_epi32 (_mm_sll_epi32 (wrapped, shift), lines.offsets),
            _mm_add_epi32 (_mm_sll_epi32 (following, shift), lines.offsets), fraction};
}
#endif

template <typename Sample> Sample loadSample (const double* at) noexcept
{
    if constexpr (std::is_same_v<Sample, StereoLanes>)
        return StereoLanes::load (at);
    else
        return *at;
}

template <typename Sample> void storeSample (double* at, Sample value) noexcept
{
    if constexpr (std::is_same_v<Sample, StereoLanes>)
        value.store (at);
    else
        *at = value;
}
} // namespace delayReads

// The layouts. Each keeps its lines in one vector of doubles and tells the reads, per line,
// where its slots start, how far apart they lie, its length and its write position.

// `lineCount` lines of one length side by side, slot by slot, that share one write position, so
// one index serves them all. One line reads and writes a double; two (left and right) a
// StereoLanes value; more lines are stored two at a time with `store` and then moved on together.
template <std::size_t lineCount> class Interleaved
{
public:
    using SampleType = std::conditional_t<lineCount == 2, StereoLanes, double>;

    // Allocates and clears the lines.
    void setLength (int newLength)
    {
        lineLength = std::max (newLength, 0);
        samples.assign (lineCount * static_cast<std::size_t> (lineLength), 0.0);
        clear();
    }

    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0);
        writePos = 0;
    }

    int length (std::size_t = 0) const noexcept { return lineLength; }
    int writePosition (std::size_t = 0) const noexcept { return writePos; }

    // Stores this sample of every line and moves on by one slot.
    void write (SampleType sample) noexcept
    {
        static_assert (lineCount <= 2, "wider lines are stored two at a time");
        delayReads::storeSample (samples.data() + lineCount * static_cast<std::size_t> (writePos), sample);
        advance();
    }

    // Stores this sample of lines `first` and `first` + 1, given as the lanes of one value; the
    // lines move on only with `advance`.
    void store (std::size_t first, StereoLanes written) noexcept
    {
        written.store (samples.data() + lineCount * static_cast<std::size_t> (writePos) + first);
    }

    // The same for lines `first` to `first` + 3.
    void store (std::size_t first, QuadLanes written) noexcept
    {
        written.store (samples.data() + lineCount * static_cast<std::size_t> (writePos) + first);
    }

    void advance() noexcept
    {
        if (++writePos >= lineLength)
            writePos = 0;
    }

    // Moves on by `frames` slots, as that many advances would; the first `clearing` slots
    // passed (at most `frames`) are set to zero on the way.
    void advanceBy (std::int64_t frames, std::int64_t clearing = 0) noexcept
    {
        if (lineLength <= 0)
            return;
        for (auto left = std::min (clearing, frames); left > 0;)
        {
            const auto run = std::min<std::int64_t> (left, lineLength - writePos);
            std::fill_n (samples.data() + lineCount * static_cast<std::size_t> (writePos),
                         lineCount * static_cast<std::size_t> (run), 0.0);
            writePos = advancePosition (writePos, lineLength, run);
            frames -= run;
            left -= run;
        }
        writePos = advancePosition (writePos, lineLength, frames);
    }

    // Whether any sample held is larger than `level` in magnitude.
    bool holdsAbove (double level) const noexcept { return anyMagnitudeAbove (samples.data(), samples.size(), level); }

    // The same for the `span` most recent writes of every line.
    bool recentWritesAbove (double level, int span) const noexcept
    {
        span = std::clamp (span, 0, lineLength);
        const auto* data = samples.data();
        const auto slots = [] (int count) { return lineCount * static_cast<std::size_t> (count); };
        const int first = writePos - span;
        if (first >= 0)
            return anyMagnitudeAbove (data + slots (first), slots (span), level);
        return anyMagnitudeAbove (data, slots (writePos), level) ||
               anyMagnitudeAbove (data + slots (first + lineLength), slots (-first), level);
    }

protected:
    static constexpr std::size_t stride = lineCount;
#if VELTRANE_QUAD_LANES_AVX
    delayReads::QuadLayout quadLayout (std::size_t first) const noexcept
    {
        static_assert (std::has_single_bit (stride), "the stride is a power of two");
        return {_mm_set1_epi32 (lineLength),
                _mm_set1_epi32 (writePos),
                _mm_setr_epi32 (0, 1, 2, 3),
                QuadLanes (static_cast<double> (lineLength)),
                start (first),
                std::countr_zero (stride)};
    }
#endif
    const double* start (std::size_t line) const noexcept { return samples.data() + line; }
    const double* writeSlot (std::size_t line) const noexcept
    {
        return start (line) + stride * static_cast<std::size_t> (writePos);
    }

    std::vector<double> samples;
    int lineLength = 0;
    int writePos = 0;
};

// Several lines of their own lengths (at least 1) in one allocation. Each line's slots run from
// its end minus its length up to its end; `slot` holds where each line writes this sample, as an
// index into the allocation.
template <std::size_t lineCount> class Packed
{
    static_assert (lineCount % 4 == 0, "the lines move on four at a time");

public:
    using SampleType = double;

    // Allocates and clears the lines.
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
    int writePosition (std::size_t line) const noexcept { return slot[line] - (lineEnd[line] - lineLength[line]); }

    // Stores this sample of two lines, given as the lanes of one value; the lines move on only
    // with `advance` or `advanceAll`.
    void store (std::size_t first, std::size_t second, StereoLanes written) noexcept
    {
        auto* data = samples.data();
        data[slot[first]] = written.left();
        data[slot[second]] = written.right();
    }

    // Lines `first` to `first` + 3 (`first` a multiple of 4): the samples from their whole length
    // ago, the slots about to be overwritten, and this sample's store into those slots.
    QuadLanes readWholeQuad (std::size_t first) const noexcept
    {
#if VELTRANE_QUAD_LANES_AVX
        const auto slots = _mm_load_si128 (reinterpret_cast<const __m128i*> (slot.data() + first));
        return QuadLanes::gather (samples.data(), slots);
#else
        const auto* data = samples.data();
        return {data[slot[first]], data[slot[first + 1]], data[slot[first + 2]], data[slot[first + 3]]};
#endif
    }

    void store (std::size_t first, QuadLanes written) noexcept
    {
        auto* data = samples.data();
        const auto low = written.low(), high = written.high();
        data[slot[first]] = low.left();
        data[slot[first + 1]] = low.right();
        data[slot[first + 2]] = high.left();
        data[slot[first + 3]] = high.right();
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
            const auto first = lineEnd[line] - lineLength[line];
            slot[line] = first + advancePosition (slot[line] - first, lineLength[line], frames);
        }
    }

    // Whether any sample held is larger than `level` in magnitude.
    bool holdsAbove (double level) const noexcept { return anyMagnitudeAbove (samples.data(), samples.size(), level); }

protected:
    static constexpr std::size_t stride = 1;
#if VELTRANE_QUAD_LANES_AVX
    delayReads::QuadLayout quadLayout (std::size_t first) const noexcept
    {
        const auto at = [] (const std::array<int, lineCount>& values, std::size_t index)
        { return _mm_load_si128 (reinterpret_cast<const __m128i*> (values.data() + index)); };
        const auto lengths = at (lineLength, first);
        const auto starts = _mm_sub_epi32 (at (lineEnd, first), lengths);
        return {lengths,        _mm_sub_epi32 (at (slot, first), starts),
                starts,         QuadLanes::fromAvx (_mm256_cvtepi32_pd (lengths)),
                samples.data(), 0};
    }
#endif
    const double* start (std::size_t line) const noexcept
    {
        return samples.data() + (lineEnd[line] - lineLength[line]);
    }
    const double* writeSlot (std::size_t line) const noexcept { return samples.data() + slot[line]; }

    std::vector<double> samples;
    alignas (16) std::array<int, lineCount> slot{};
    alignas (16) std::array<int, lineCount> lineEnd{};
    alignas (16) std::array<int, lineCount> lineLength{};
};

// The family: a layout's lines read through an interpolation policy.
template <typename Layout, typename Interpolation> class DelayLines : public Layout
{
public:
    using Sample = typename Layout::SampleType;
    using Delay = typename Interpolation::Delay;
    using LaneDelays = typename Interpolation::LaneDelays;

    // The delay held to what line `line` can read (see above).
    Delay limit (Delay delay, std::size_t line = 0) const noexcept
    {
        return Interpolation::limit (delay, this->length (line));
    }

    // Line 0, or both lines of an interleaved pair as one value, `delay` samples back.
    Sample read (Delay delay) const noexcept { return readLimited (limit (delay)); }

    // The same for a delay `limit` gave.
    Sample readLimited (Delay delay) const noexcept
    {
        const auto place = delayReads::placeOf (this->length(), this->writePosition(), delay);
        const auto at = [data = this->start (0)] (int slot)
        { return delayReads::loadSample<Sample> (data + Layout::stride * static_cast<std::size_t> (slot)); };
        const auto older = at (place.slot);
        if constexpr (Interpolation::readsNewerSlot)
            return Interpolation::between (older, at (place.next), place.fraction);
        else
            return older;
    }

    // Two lines as the lanes of one value, each at a delay of its own: line `first` in the left
    // lane, `second` in the right. Both lines of an interleaved pair by default.
    StereoLanes readLanes (LaneDelays delay, std::size_t first = 0, std::size_t second = 1) const noexcept
    {
        const auto firstLength = this->length (first), secondLength = this->length (second);
        if constexpr (Interpolation::readsNewerSlot)
        {
            // The lengths as lanes once, for the limit and the wrap.
            const StereoLanes lengths (firstLength, secondLength);
            return readAt (delayReads::placesOf<Layout::stride> (
                               lengths, firstLength, secondLength, this->writePosition (first),
                               this->writePosition (second), Interpolation::limit (delay, lengths)),
                           first, second);
        }
        else
            return readLanesLimited (
                {Interpolation::limit (delay[0], firstLength), Interpolation::limit (delay[1], secondLength)}, first,
                second);
    }

    // Lines `first` to `first` + 3 as the lanes of one value, line `first` + i in lane i, each at
    // a delay of its own (`first` a multiple of 4 for packed lines).
    QuadLanes readQuad (QuadLanes delay, std::size_t first) const noexcept requires (Interpolation::readsNewerSlot)
    {
#if VELTRANE_QUAD_LANES_AVX
        const auto lines = this->quadLayout (first);
        const auto places = delayReads::quadPlacesOf (lines, Interpolation::limit (delay, lines.lengths));
        return Interpolation::between (QuadLanes::gather (lines.base, places.slot),
                                       QuadLanes::gather (lines.base, places.next), places.fraction);
#else
        return {readLanes (delay.low(), first, first + 1), readLanes (delay.high(), first + 2, first + 3)};
#endif
    }

    // The same for whole delays `limit` gave.
    StereoLanes readLanesLimited (LaneDelays delay, std::size_t first = 0, std::size_t second = 1) const noexcept
        requires (!Interpolation::readsNewerSlot)
    {
        return readAt (delayReads::placesOf<Layout::stride> (this->length (first), this->length (second),
                                                             this->writePosition (first), this->writePosition (second),
                                                             delay),
                       first, second);
    }

    // Two lines' samples from their whole length ago, the slots about to be overwritten: what
    // readLanes gives for delays of the lines' lengths, without working out their places.
    StereoLanes readWhole (std::size_t first, std::size_t second) const noexcept
    {
        return {*this->writeSlot (first), *this->writeSlot (second)};
    }

private:
    StereoLanes readAt (const delayReads::Places& places, std::size_t first, std::size_t second) const noexcept
    {
        const auto at = [left = this->start (first), right = this->start (second)] (const int (&offsets)[2])
        { return StereoLanes (left[offsets[0]], right[offsets[1]]); };
        const auto older = at (places.slot);
        if constexpr (Interpolation::readsNewerSlot)
            return Interpolation::between (older, at (places.next), places.fraction);
        else
            return older;
    }
};

// The members the engine uses.
// Interleaved lines, read at a fractional delay (the main lines, the grains).
using InterpolatedPair = DelayLines<Interleaved<2>, LinearInterpolation>;
// Interleaved lines read at whole delays (the density taps).
using WholeSamplePair = DelayLines<Interleaved<2>, WholeSamples>;
// Many interleaved lines read at fractional delays (the epic lines).
template <std::size_t count> using InterpolatedLines = DelayLines<Interleaved<count>, LinearInterpolation>;
// Packed lines each delaying by its whole length (the diffusion and epic allpasses).
template <std::size_t count> using PackedWholeLines = DelayLines<Packed<count>, WholeSamples>;
// Packed lines read at fractional delays (the bloom lines).
template <std::size_t count> using PackedInterpolatedLines = DelayLines<Packed<count>, LinearInterpolation>;
} // namespace veltrane::engine
