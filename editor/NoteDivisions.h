#pragma once

#include <array>

// The note selector's view of the 18 `noteDivision` indices: six base notes, each with a
// dotted and a triplet form.
namespace veltrane::notes
{
struct BaseDivision
{
    const char* text; // the choice text of the plain division
    int plain, dotted, triplet;
};

// Row k is note-selector item id k + 1.
inline constexpr std::array<BaseDivision, 6> baseDivisions{{
    {"1/1", 0, 14, 15},
    {"1/2", 1, 2, 3},
    {"1/4", 4, 5, 6},
    {"1/8", 7, 8, 9},
    {"1/16", 10, 11, 12},
    {"1/32", 13, 16, 17},
}};

inline constexpr int divisionCount = 18;

// Index limited to 0..17.
int limitDivision (int index) noexcept;
// Note-selector id (1..6) of the row that holds the index in any column.
int selectorIdForDivision (int index) noexcept;
bool isDotted (int index) noexcept;
bool isTriplet (int index) noexcept;
// The division for a selector id and modifiers; dotted wins over triplet. -1 for an id outside 1..6.
int divisionFor (int selectorId, bool dotted, bool triplet) noexcept;
} // namespace veltrane::notes
