/*
 * Turns the processor's linear peaks into bar positions and dB readouts, smooths them per timer
 * tick, and draws the meter groups. MeterDisplay::update passes each peak through toMeterPosition
 * and toDecibels and reports which group moved. drawMeterGroup draws the box, title and readouts,
 * then places two bars with meterBarAreas and draws each one with drawMeterBar. drawMeterBar takes
 * its track from meterBarGeometry but recomputes scaleLeft, scaleWidth and rest with the same
 * formulas, so both places must change together.
 */
#include "editor/Meters.h"

#include "editor/Palette.h"

#include <algorithm>
#include <cmath>

namespace veltrane
{
float toDecibels (float level) noexcept
{
    // Keeps zero, negative and NaN input away from log10.
    if (!std::isfinite (level) || level <= 0.0f)
        return -80.0f;
    // For example, 0.5 gives about -6.02 dB, and 1e-5 gives -100 dB, which is floored to -80.
    return std::max (20.0f * std::log10 (level), -80.0f);
}

// A 66 dB span from -60 to +6. For example, -27 dB gives 33/66 = 0.5, and anything at or under -60
// dB gives 0.
float toMeterPosition (float level) noexcept { return std::clamp ((toDecibels (level) + 60.0f) / 66.0f, 0.0f, 1.0f); }

juce::String decibelText (float decibels)
{
    if (!std::isfinite (decibels))
        decibels = -80.0f;
    decibels = std::clamp (decibels, -80.0f, 12.0f);
    // Values such as -0.04 would print with a minus sign at one decimal, so they are set to
    // exactly zero first.
    if (std::abs (decibels) < 0.05f)
        decibels = 0.0f; // no "-0.0"
    return juce::String (decibels, 1) + " dB";
}

MeterChange MeterDisplay::update (const MeterLevels& levels) noexcept
{
    const std::array<float, 4> peaks{levels.inputLeft, levels.inputRight, levels.outputLeft, levels.outputRight};
    // A rise replaces the stored value at once, while a fall moves 18% of the way toward the new
    // value. From 1.0 with a fresh 0, the stored value becomes 0.82, then 0.6724.
    auto glide = [] (float stored, float fresh) { return fresh < stored ? stored * 0.82f + fresh * 0.18f : fresh; };

    MeterChange change;
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        const float position = glide (meterPosition[i], toMeterPosition (peaks[i]));
        const float decibels = glide (meterDecibels[i], toDecibels (peaks[i]));
        // The stored values are compared before they are overwritten; indices 0 and 1 belong to
        // the input group, 2 and 3 to the output group.
        if (std::abs (position - meterPosition[i]) > 0.002f || std::abs (decibels - meterDecibels[i]) > 0.05f)
            (i < 2 ? change.input : change.output) = true;
        meterPosition[i] = position;
        meterDecibels[i] = decibels;
    }
    return change;
}

// The 1 px outline is stroked centred on the bounds' edge, so half of it falls outside; one extra
// pixel on each side covers it.
juce::Rectangle<int> meterGroupPaintArea (juce::Rectangle<int> bounds) noexcept { return bounds.expanded (1); }

void drawMeterGroup (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, float leftPosition,
                     float rightPosition, float leftDecibels, float rightDecibels)
{
    g.setColour (juce::Colour (0xEB020910));
    g.fillRoundedRectangle (bounds.toFloat(), 6.0f);
    g.setColour (juce::Colour (0x574AA4FF));
    g.drawRoundedRectangle (bounds.toFloat(), 6.0f, 1.0f);

    // 12 px of horizontal padding and 8 px of vertical padding; the max calls keep sizes from
    // going negative for tiny bounds.
    auto inner = juce::Rectangle<int> (bounds.getX() + 12, bounds.getY() + 8, std::max (0, bounds.getWidth() - 24),
                                       std::max (0, bounds.getHeight() - 16));
    const int innerWidth = inner.getWidth();

    g.setColour (palette::slate);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText (title, inner.removeFromTop (18), juce::Justification::centredLeft, false);

    auto readouts = inner.removeFromTop (18);
    g.setColour (juce::Colour (0xF0E0F1F8));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    // The two readouts share the inner width less a 10 px gap; an inner width of 120 gives 55 px
    // each.
    const int readoutHalf = std::max (0, (innerWidth - 10) / 2);
    g.drawText (decibelText (leftDecibels), readouts.removeFromLeft (readoutHalf), juce::Justification::centred, false);
    readouts.removeFromLeft (10);
    g.drawText (decibelText (rightDecibels), readouts, juce::Justification::centred, false);

    // The bars are placed from the group bounds, not from the remaining inner area, so
    // meterBarAreas must repeat the padding and the two 18 px rows used above.
    const auto bars = meterBarAreas (bounds);
    drawMeterBar (g, bars[0], leftPosition, "L");
    drawMeterBar (g, bars[1], rightPosition, "R");
}

std::array<juce::Rectangle<int>, 2> meterBarAreas (juce::Rectangle<int> bounds) noexcept
{
    auto inner = juce::Rectangle<int> (bounds.getX() + 12, bounds.getY() + 8, std::max (0, bounds.getWidth() - 24),
                                       std::max (0, bounds.getHeight() - 16));
    // Skips the title row (18 px), the readout row (18 px) and a 4 px gap.
    inner.removeFromTop (18 + 18 + 4);
    // The two bars share the width less a 12 px gap; an inner width of 101 gives 44 px each, and
    // the odd pixel is left unused.
    const int barHalf = std::max (0, (inner.getWidth() - 12) / 2);
    const auto left = inner.removeFromLeft (barHalf);
    inner.removeFromLeft (12);
    return {left, inner.removeFromLeft (barHalf)};
}

MeterBarGeometry meterBarGeometry (juce::Rectangle<int> bounds)
{
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const int labelHeight = std::min (15, std::max (0, h));
    // For example, h = 200 gives a 15 px label, a 2 px gap and 4 px more, leaving a track height
    // of 179.
    const float trackHeight = (float)std::max (0, h - labelHeight - std::min (2, h - labelHeight) - 4);
    const float top = (float)y + 2.0f;
    const float bottom = top + trackHeight;
    const int scaleLeft = x + 2;
    const int scaleWidth = std::min (26, std::max (0, w - 4));
    const int rest = std::max (0, w - 4) - scaleWidth;

    // The track starts after the scale column, shifted by (min(15, rest) - 10) / 2; rest 30 gives
    // 2 px, and a rest under 10 gives a negative shift toward the column.
    MeterBarGeometry geometry{(float)(scaleLeft + scaleWidth + (std::min (15, rest) - 10) / 2), top, bottom, {}};
    // Numbers at least 9 pixels high, right-aligned in the column left of the track.
    for (const float level : {6.0f, 0.0f, -12.0f, -24.0f, -48.0f})
    {
        // Uses the same -60..+6 mapping as toMeterPosition, so -12 dB lands 48/66 ≈ 0.73 of the
        // track height above the bottom.
        const float markY = bottom - trackHeight * std::clamp ((level + 60.0f) / 66.0f, 0.0f, 1.0f);
        const juce::Rectangle<int> box{scaleLeft, juce::roundToInt (markY) - 5, scaleWidth, 10};
        // The text "0dB" is what drawMeterBar checks to draw the zero mark brighter and thicker.
        if (std::abs (level) < 0.01f)
            geometry.scale.push_back (
                {"0dB", juce::Font (9.5f, juce::Font::bold), juce::Colour (0xEB97D6FF), box, markY});
        else
            geometry.scale.push_back ({level > 0.0f ? juce::String ("+6") : juce::String ((int)level),
                                       juce::Font (9.0f, juce::Font::plain), juce::Colour (0xAD789AAA), box, markY});
    }
    return geometry;
}

void drawMeterBar (juce::Graphics& g, juce::Rectangle<int> bounds, float position, const juce::String& label)
{
    // NaN or infinite positions draw an empty bar.
    position = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();

    const int labelHeight = std::min (15, std::max (0, h));
    const juce::Rectangle<int> labelRow{x + 1, y + h - labelHeight, std::max (0, w - 2), labelHeight};
    const auto geometry = meterBarGeometry (bounds);
    const float trackX = geometry.trackX;
    const float top = geometry.top;
    const float bottom = geometry.bottom;
    const float trackHeight = bottom - top;
    const int scaleLeft = x + 2;
    const int scaleWidth = std::min (26, std::max (0, w - 4));
    const int rest = std::max (0, w - 4) - scaleWidth;

    g.setColour (juce::Colour (0xB8000409));
    g.fillRoundedRectangle (trackX - 2.0f, top - 1.0f, 14.0f, std::max (trackHeight + 2.0f, 0.0f), 3.0f);

    for (const auto& mark : geometry.scale)
    {
        const bool zero = mark.text == "0dB";
        // Marks run to the right edge of the bar's area when more than 15 px remain beside the
        // column and the track has height; otherwise they stop 18 px past trackX.
        const float lineEnd =
            (rest - 15 > 0 && trackHeight > 0.0f) ? (float)(scaleLeft + scaleWidth + rest) : trackX + 18.0f;
        g.setColour (juce::Colour (zero ? 0xB897D6FF : 0x383C8BA9));
        g.drawLine ((float)(scaleLeft + scaleWidth + 2), mark.markY, lineEnd, mark.markY, zero ? 1.6f : 1.0f);
        g.setColour (mark.colour);
        g.setFont (mark.font);
        g.drawText (mark.text, mark.box, juce::Justification::centredRight, false);
    }

    g.setColour (juce::Colour (0x5C3C8BA9));
    g.drawRoundedRectangle (trackX - 1.0f, top, 12.0f, std::max (trackHeight, 0.0f), 2.5f, 1.0f);

    // The fill is inset 1 px at the top and bottom; fills of half a pixel or less draw nothing.
    const float fillHeight = std::max (trackHeight - 2.0f, 0.0f) * position;
    if (fillHeight > 0.5f)
    {
        const float fillTop = bottom - 1.0f - fillHeight;
        // The gradient spans the whole track rather than the fill, so the colour at a given height
        // depends on the level it marks, not on how tall the fill is.
        juce::ColourGradient gradient (palette::azure, 0.0f, bottom, juce::Colour (0xFFF14C52), 0.0f, top, false);
        gradient.addColour (0.4, juce::Colour (0xFF31DC8E));
        gradient.addColour (0.78, juce::Colour (0xFFF4D659));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (trackX + 1.0f, fillTop, 8.0f, fillHeight, 2.0f);
        g.setColour (juce::Colour (0xB897D6FF));
        g.drawLine (trackX - 2.0f, fillTop, trackX + 12.0f, fillTop, 1.2f);
    }

    g.setColour (juce::Colour (0x1AFFFFFF));
    g.drawLine (trackX + 2.0f, top + 2.0f, trackX + 2.0f, bottom - 2.0f, 1.0f);

    g.setColour (palette::slate);
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText (label, labelRow, juce::Justification::centred, false);
}
} // namespace veltrane
