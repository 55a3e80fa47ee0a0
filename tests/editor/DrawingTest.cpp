/*
 * Tests the custom look-and-feel by measuring instead of comparing whole images. Arc paths are
 * walked point by point, knob geometry is checked against worked sizes, and rendered snapshots are
 * reduced to the centre of the pixels that pass a colour test. The shared helpers pointsOf,
 * centroid, near and render turn paths and pictures into points that the tests compare with
 * positions traced from the drawing rules. EditorTest supplies the editor, its processor and the
 * set call that the tests use to change parameters before rendering.
 */
#include "editor/CeruvanLookAndFeel.h"
#include "editor/SwitchDrawing.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using veltrane::test::EditorTest;

// Holds the path's start and straight-segment points in drawing order, and how many sub-paths the
// path opens.
struct PathPoints
{
    std::vector<juce::Point<float>> points;
    int subPaths = 0;
};

PathPoints pointsOf (const juce::Path& path)
{
    PathPoints result;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++result.subPaths;
        // Only move-to and line-to points are kept. Curve elements add nothing, so an arc drawn
        // with curves would show fewer points than the arc test expects.
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            result.points.push_back ({it.x1, it.y1});
    }
    return result;
}

// Centre of the pixels that match a colour test, or (-1, -1) when none does.
juce::Point<float> centroid (const juce::Image& image, const std::function<bool (juce::Colour)>& matches)
{
    // The sums use pixel centres, so a single match at (3, 4) gives (3.5, 4.5). Callers test x >=
    // 0 on the result to mean that at least one pixel matched.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches (image.getPixelAt (x, y)))
            {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n == 0 ? juce::Point<float> (-1.0f, -1.0f) : juce::Point<float> ((float)(sx / n), (float)(sy / n));
}

bool near (juce::Colour c, juce::Colour target, int tolerance)
{
    // Alpha is not compared. Callers that need nearly opaque pixels check getAlpha themselves.
    return std::abs (c.getRed() - target.getRed()) <= tolerance &&
           std::abs (c.getGreen() - target.getGreen()) <= tolerance &&
           std::abs (c.getBlue() - target.getBlue()) <= tolerance;
}

juce::Image render (juce::Component& component)
{
    // The snapshot is taken at scale 1 and includes child components, so image pixels map one to
    // one onto local coordinates.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

TEST (ArcPath, SweepsFromA0ToA1InShortStraightSegments)
{
    const float pi = juce::MathConstants<float>::pi;
    struct Case
    {
        float a0, a1;
        size_t segments;
    };
    // The expected counts run at about one segment per two degrees of sweep and never fewer than
    // two. A 1.6π sweep gives 144, an empty sweep gives 2, 0.05 and 0.35 radians give 2 and 10,
    // and a reversed sweep from 2 to 1 radian gives 29, still drawn from a0 to a1.
    for (const auto& c : {Case{1.2f * pi, 2.8f * pi, 144}, Case{1.2f * pi, 1.2f * pi, 2}, Case{0.0f, 0.05f, 2},
                          Case{0.0f, 0.35f, 10}, Case{2.0f, 1.0f, 29}})
    {
        const auto arc = pointsOf (veltrane::CeruvanLookAndFeel::buildArcPath (50.0f, 40.0f, 20.0f, c.a0, c.a1));
        EXPECT_EQ (arc.subPaths, 1);
        ASSERT_EQ (arc.points.size(), c.segments + 1) << c.a0 << ".." << c.a1;
        // The first and last points must land on the exact ends of the arc, and every point must
        // lie on the radius-20 circle around (50, 40), all within 1e-3.
        const juce::Point<float> first{50.0f + 20.0f * std::cos (c.a0), 40.0f + 20.0f * std::sin (c.a0)};
        const juce::Point<float> last{50.0f + 20.0f * std::cos (c.a1), 40.0f + 20.0f * std::sin (c.a1)};
        EXPECT_LT (arc.points.front().getDistanceFrom (first), 1e-3f);
        EXPECT_LT (arc.points.back().getDistanceFrom (last), 1e-3f);
        for (const auto& p : arc.points)
            EXPECT_NEAR (p.getDistanceFrom ({50.0f, 40.0f}), 20.0f, 1e-3f);
    }
}

TEST_F (EditorTest, DialIsSixteenLessThanTheSmallerSideAndCentred)
{
    struct Case
    {
        int x, y, w, h;
        float dial, centreX, centreY;
    };
    // In the first case, min(84, 50) − 16 = 34 and the centre (42, 25) is the box's middle; the
    // second case shifts the centre by its x and y offsets. A side under 16, as in 12 x 40, gives
    // a dial of 0 rather than a negative size, and an empty box still yields a finite centre.
    for (const auto& c : {Case{0, 0, 84, 50, 34, 42, 25}, Case{10, 20, 100, 100, 84, 60, 70},
                          Case{0, 0, 119, 104, 88, 59.5f, 52}, Case{0, 0, 12, 40, 0, 8, 22}, Case{0, 0, 0, 0, 0, 8, 8}})
    {
        const auto g = veltrane::CeruvanLookAndFeel::knobGeometry (c.x, c.y, c.w, c.h);
        EXPECT_FLOAT_EQ (g.dial, c.dial) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (g.centreX, c.centreX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (g.centreY, c.centreY) << c.w << "x" << c.h;
        // The arc radius is 0.48 of the dial, so the 84 dial below gives 40.32, and half of that,
        // 20.16, is where the pointer dot is expected.
        EXPECT_FLOAT_EQ (g.arcRadius, 0.48f * c.dial);
    }

    // DRIVE's 84 x 68 cell leaves 84 x 50 above its value box: a dial of 34.
    const auto layout = editor->getLookAndFeel().getSliderLayout (editor->drive.knob);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 84, 50));
    EXPECT_EQ (layout.textBoxBounds.getHeight(), 18);
}

TEST_F (EditorTest, KnobPointerDotSitsWhereTheSliderPositionSays)
{
    // A 100 x 100 knob without a text box: dial 84 across centred at (50, 50), arc radius 40.32.
    juce::Slider knob;
    knob.setLookAndFeel (&editor->getLookAndFeel());
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 100, 100);

    const float pi = juce::MathConstants<float>::pi;
    for (const float p : {0.0f, 0.5f, 1.0f})
    {
        knob.setValue (p, juce::dontSendNotification);
        // The rotary span starts at 1.2π and covers 1.6π. p = 0 gives 1.2π, p = 0.5 gives 2π
        // (straight right, at (70.16, 50)), and p = 1 gives 2.8π.
        const float angle = 1.2f * pi + p * 1.6f * pi;
        const juce::Point<float> expected{50.0f + 20.16f * std::cos (angle), 50.0f + 20.16f * std::sin (angle)};
        const auto dot =
            centroid (render (knob), [] (juce::Colour c) { return near (c, juce::Colour (0xFF97D6FF), 22); });
        EXPECT_LT (dot.getDistanceFrom (expected), 1.5f) << "p = " << p << " found " << dot.toString();
    }
    knob.setLookAndFeel (nullptr);
}

TEST_F (EditorTest, FaderThumbNeverLeavesTheTrack)
{
    // A 176-wide fader: JUCE hands over the 154 pixels from x 11 where it maps the range, and
    // the track runs exactly there.
    juce::Image image (juce::Image::ARGB, 176, 41, true);
    // -500 and 900 lie beyond both ends and must clamp to 11 and 165, the ends of the 154-pixel
    // track. The other positions lie on the track, ends included.
    for (const float position : {-500.0f, 11.0f, 60.0f, 103.0f, 165.0f, 900.0f})
    {
        // The image is cleared on each turn, so the previous thumb cannot pull the new centroid.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        static_cast<veltrane::CeruvanLookAndFeel&> (editor->getLookAndFeel())
            .drawLinearSlider (g, 11, 0, 154, 41, position, 0.0f, 0.0f, juce::Slider::LinearHorizontal,
                               editor->outputGainFader);
        // Thumb pixels are the nearly opaque ones close to the ice colour. Anything else drawn in
        // that colour would shift the measured centre.
        const auto thumb = centroid (image, [] (juce::Colour c)
                                     { return c.getAlpha() > 200 && near (c, juce::Colour (0xFFE0F1F8), 12); });
        const float expectedX = juce::jlimit (11.0f, 165.0f, position);
        EXPECT_NEAR (thumb.x, expectedX, 1.0f) << position;
    }
}

// The thumb is drawn where the value is over the fader's whole range, -24 to +12 dB, and the
// value box beside the track shows the value.
TEST_F (EditorTest, FaderShowsItsWholeRangeWithTheThumbWhereTheValueIs)
{
    auto& fader = editor->outputGainFader;
    const auto range = fader.getRange();
    EXPECT_EQ (range.getStart(), -24.0);
    EXPECT_EQ (range.getEnd(), 12.0);
    float lastX = -1.0f;
    for (const float decibels : {-24.0f, -12.0f, -3.0f, 0.0f, 6.6f, 12.0f})
    {
        set ("outputGain", decibels);
        const auto image = render (fader);
        const auto track =
            image.getClippedImage ({0, 0, fader.getWidth() - fader.getTextBoxWidth(), fader.getHeight()});
        const auto thumb = centroid (track, [] (juce::Colour c)
                                     { return c.getAlpha() > 200 && near (c, juce::Colour (0xFFE0F1F8), 12); });
        // Where JUCE puts the value along the track, less the thumb radius at each end.
        const float span = (float)(fader.getWidth() - fader.getTextBoxWidth() - 2 * 11);
        // Each expected x is the value's proportion of the span, plus the 11-pixel inset, so -24
        // dB sits at x 11 and +12 dB at 11 + span.
        const float expectedX = 11.0f + span * (float)fader.valueToProportionOfLength (decibels);
        EXPECT_NEAR (thumb.x, expectedX, 1.0f) << decibels << " dB";
        // Each step must move the thumb at least 5 pixels right, so a thumb stuck at one end fails
        // even when the 1-pixel check happens to pass.
        EXPECT_GT (thumb.x, lastX + 5.0f) << decibels << " dB sits no further right than the value below it";
        lastX = thumb.x;
        // The value text has one decimal and a unit: 6.6 gives "6.6 dB" and -24 gives "-24.0 dB".
        EXPECT_EQ (fader.getTextFromValue (fader.getValue()), juce::String (decibels, 1) + " dB");
    }
    // At +12 dB the thumb must end within 14 pixels of the track's right edge.
    EXPECT_GT (lastX, (float)(fader.getWidth() - fader.getTextBoxWidth() - 14));
}

TEST_F (EditorTest, ComboBoxFontsFollowTheirIds)
{
    auto& lf = editor->getLookAndFeel();
    // The font is chosen per box: only the note selector gets the large bold face.
    const auto noteFont = lf.getComboBoxFont (editor->noteSelector);
    EXPECT_FLOAT_EQ (noteFont.getHeight(), 31.0f);
    EXPECT_TRUE (noteFont.isBold());
    for (auto* box :
         {&editor->delayTypeSelector, &editor->stereoModeSelector, &editor->bankSelector, &editor->presetSelector})
    {
        const auto font = lf.getComboBoxFont (*box);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_FALSE (font.isBold());
    }
}

// Horizontal centre of a switch's lit pixels: its thumb or knob, once the text is gone.
float litCentre (juce::Button& button)
{
    const auto text = button.getButtonText();
    // The text is removed only for the snapshot and then put back, so caption pixels never enter
    // the centroid.
    button.setButtonText ({});
    const auto image = render (button);
    button.setButtonText (text);
    // Inside the outline, which runs all round the pill.
    const auto inside = image.getClippedImage (image.getBounds().reduced (5, 5));
    // The 5 pixels are added back so the result is in the button's coordinates. The brightness
    // threshold keeps only the lit thumb or knob.
    return 5.0f + centroid (inside, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.42f; }).x;
}

TEST_F (EditorTest, SwitchesShowTheirStateBySide)
{
    auto& engine = editor->feedbackEngineSwitch;
    const float middle = engine.getWidth() / 2.0f;
    set ("feedbackEngine", 0.0f);
    // The 20-pixel margins require the lit part to sit clearly on one side, not merely off the
    // middle.
    EXPECT_LT (litCentre (engine), middle - 20.0f);
    set ("feedbackEngine", 1.0f);
    EXPECT_GT (litCentre (engine), middle + 20.0f);

    // The time-mode switch's own labels are part of its background; its thumb still dominates.
    auto& time = editor->timeModeSwitch;
    set ("tempoSync", 1.0f);
    // Unlike the engine switch, the time switch is brought up to date through
    // syncEditorFromParameters before each render.
    editor->syncEditorFromParameters();
    EXPECT_LT (litCentre (time), time.getWidth() / 2.0f); // thumb under SYNC
    set ("tempoSync", 0.0f);
    editor->syncEditorFromParameters();
    EXPECT_GT (litCentre (time), time.getWidth() / 2.0f); // thumb under MS
}

TEST_F (EditorTest, NoteModifierFadesWhenDisabledAndTicksWhenOn)
{
    auto& dot = editor->noteDotButton;
    dot.setToggleState (false, juce::dontSendNotification);
    const auto off = render (dot);
    dot.setToggleState (true, juce::dontSendNotification);
    const auto on = render (dot);
    // The tick is drawn in the box at the left, brighter than anything else there.
    auto hasIce = [] (const juce::Image& image)
    {
        // Only the leftmost 16 pixels, the tick box, are searched, and an x of at least 0 means
        // some pixel there passed.
        return centroid (image.getClippedImage ({0, 0, 16, image.getHeight()}),
                         [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.4f; })
                   .x >= 0.0f;
    };
    EXPECT_FALSE (hasIce (off));
    EXPECT_TRUE (hasIce (on));

    // withOpacity rounds the scaled alpha: 0.5 × 255 = 127.5 gives 128, and 0.34 × 0.78 = 0.2652
    // gives 67.6, so 68.
    EXPECT_EQ (veltrane::withOpacity (juce::Colour (0xFF2DD3CD), 0.5f).getAlpha(), 128);
    EXPECT_EQ (veltrane::withOpacity (juce::Colour (0xFF2DD3CD), 0.34f * 0.78f).getAlpha(), 68);
}

TEST_F (EditorTest, PictureShowsTitleTimeBlockAndMeterSignal)
{
    const auto silent = render (*editor);
    EXPECT_EQ (silent.getWidth(), 980);
    // Window background in a corner between panels.
    EXPECT_TRUE (near (silent.getPixelAt (10, 300), juce::Colour (0xFF01050A), 6));
    // Title in ice in the header.
    EXPECT_GE (centroid (silent.getClippedImage ({22, 12, 140, 32}),
                         [] (juce::Colour c) { return near (c, juce::Colour (0xFFE0F1F8), 20); })
                   .x,
               0.0f);

    // A loud input lights the input bars in their gradient colours.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // Both channels carry the same 0.9-amplitude sine at 0.1 radian per sample. The timer callback
    // is then called by hand so that the editor reads the new levels before the next render.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.9f * std::sin ((float)i * 0.1f));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    editor->timerCallback();
    const auto loud = render (*editor);
    auto greenInInputMeters = [] (const juce::Image& image)
    {
        // Only this rectangle, where the input bars are drawn, is searched, with a wide tolerance
        // of 40 to catch the gradient's shades of green.
        return centroid (image.getClippedImage ({36, 442, 176, 166}),
                         [] (juce::Colour c) { return near (c, juce::Colour (0xFF31DC8E), 40); })
                   .x >= 0.0f;
    };
    EXPECT_FALSE (greenInInputMeters (silent));
    EXPECT_TRUE (greenInInputMeters (loud));
    // Pairs with the prepareToPlay call above, leaving the processor released for the fixture.
    processor.releaseResources();
}
} // namespace
