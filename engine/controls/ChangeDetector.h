#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace veltrane::engine
{
// Remembers the exact bits of the inputs a derived value was last computed from, so the
// value is computed again only when one of them changed. The smoothed settings sit still
// most of the time, which makes most per-sample derivations reusable. Comparing bits keeps
// results identical: 0.0 against -0.0 or a NaN counts as a change.
template <std::size_t N> class ChangeDetector
{
public:
    bool changed (const std::array<double, N>& values) noexcept
    {
        std::array<std::uint64_t, N> now;
        bool differs = !valid;
        for (std::size_t i = 0; i < N; ++i)
        {
            now[i] = std::bit_cast<std::uint64_t> (values[i]);
            differs |= now[i] != bits[i];
        }
        if (differs)
        {
            bits = now;
            valid = true;
        }
        return differs;
    }

    void invalidate() noexcept { valid = false; }
    bool isValid() const noexcept { return valid; }

private:
    std::array<std::uint64_t, N> bits{};
    bool valid = false;
};
} // namespace veltrane::engine
