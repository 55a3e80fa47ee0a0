/*
 * Maps between the 18 noteDivision indices and the note selector's rows and modifier boxes, using
 * only the baseDivisions table. Each lookup by index first clamps it, so an out-of-range index is
 * treated as 0 or 17.
 */
#include "editor/NoteDivisions.h"

#include <algorithm>

namespace veltrane::notes
{
int limitDivision (int index) noexcept { return std::clamp (index, 0, divisionCount - 1); }

int selectorIdForDivision (int index) noexcept
{
    index = limitDivision (index);
    for (size_t row = 0; row < baseDivisions.size(); ++row)
    {
        const auto& base = baseDivisions[row];
        // Any column may match. For example, 8 is row 3's dotted column, so the selector id is 4,
        // and 15 is row 0's triplet column, giving id 1.
        if (index == base.plain || index == base.dotted || index == base.triplet)
            return (int)row + 1;
    }
    // A clamped index never reaches this line, because the table holds each of 0..17 exactly once.
    return 1;
}

bool isDotted (int index) noexcept
{
    index = limitDivision (index);
    return std::any_of (baseDivisions.begin(), baseDivisions.end(), [index] (auto& b) { return b.dotted == index; });
}

bool isTriplet (int index) noexcept
{
    index = limitDivision (index);
    return std::any_of (baseDivisions.begin(), baseDivisions.end(), [index] (auto& b) { return b.triplet == index; });
}

int divisionFor (int selectorId, bool dotted, bool triplet) noexcept
{
    if (selectorId < 1 || selectorId > (int)baseDivisions.size())
        return -1;
    const auto& base = baseDivisions[(size_t)selectorId - 1];
    // Dotted is tested first, so both flags set give the dotted column. Selector id 6 with only
    // the triplet flag gives 17.
    return dotted ? base.dotted : (triplet ? base.triplet : base.plain);
}

} // namespace veltrane::notes
