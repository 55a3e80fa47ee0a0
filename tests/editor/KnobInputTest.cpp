// Dragging, fine dragging with Shift and the mouse wheel on every knob and on the fader.
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using veltrane::test::EditorTest;

// Fixture that drives the sliders by calling their mouse handlers directly with hand-built events.
// The events carry a private clock rather than real mouse input.
class KnobInputTest : public EditorTest
{
protected:
    // Starts at the current time and moves 40 ms forward for each event built, so successive
    // events carry increasing timestamps.
    juce::Time clock = juce::Time::getCurrentTime();

    juce::MouseEvent eventOn (juce::Slider& slider, juce::Point<float> position, juce::ModifierKeys mods,
                              juce::Point<float> downAt)
    {
        clock += juce::RelativeTime::milliseconds (40);
        // The slider is both the event and the originating component. The down position stays at
        // the press point, and the last argument marks the event as a drag once the pointer has
        // left it.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
                                 clock, downAt, clock, 1, position != downAt);
    }

    // Presses in the middle, moves by the offset in steps of one pixel, lets go. Returns how far
    // along its range the value moved.
    double drag (juce::Slider& slider, juce::Point<float> offset, bool fine)
    {
        const auto start = slider.getLocalBounds().getCentre().toFloat();
        auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                        (fine ? juce::ModifierKeys::shiftModifier : 0));
        // A press on the fader puts its value where the press is; the drag counts from there.
        slider.mouseDown (eventOn (slider, start, mods, start));
        // Read after mouseDown rather than before, since on the fader the press alone already
        // moves the value.
        const double before = slider.valueToProportionOfLength (slider.getValue());
        // One drag event per pixel along the longer axis: an offset of (0, -40) gives 40 events,
        // each one pixel further from the press.
        const int steps = (int)std::max (std::abs (offset.x), std::abs (offset.y));
        for (int i = 1; i <= steps; ++i)
            slider.mouseDrag (eventOn (slider, start + offset * ((float)i / (float)steps), mods, start));
        // The release drops the button flags but keeps Shift, as a real mouse-up would.
        slider.mouseUp (eventOn (slider, start + offset, mods.withoutMouseButtons(), start));
        // The result is a fraction of the slider's length, so sliders with different ranges
        // compare directly. For example, 0.30 to 0.35 returns 0.05.
        return slider.valueToProportionOfLength (slider.getValue()) - before;
    }

    // Each slider is paired with the parameter it must end up writing. The lowCut and lowGuard
    // knobs both check the "lowCut" parameter.
    std::vector<std::pair<juce::Slider*, const char*>> everyKnobAndTheFader()
    {
        return {{&editor->drive.knob, "drive"},     {&editor->lowCut.knob, "lowCut"},
                {&editor->highCut.knob, "highCut"}, {&editor->bloom.knob, "bloom"},
                {&editor->density.knob, "density"}, {&editor->smear.knob, "smear"},
                {&editor->epic.knob, "epicEngine"}, {&editor->repeat.knob, "repeat"},
                {&editor->width.knob, "width"},     {&editor->diffusion.knob, "diffusion"},
                {&editor->lowGuard.knob, "lowCut"}, {&editor->damping.knob, "damping"},
                {&editor->mix.knob, "mix"},         {&editor->tail.knob, "tail"},
                {&editor->duck.knob, "duck"},       {&editor->outputGainFader, "outputGain"}};
    }
};

TEST_F (KnobInputTest, ShiftMakesADragTenTimesFiner)
{
    for (auto [slider, id] : everyKnobAndTheFader())
    {
        // Knobs are dragged vertically and the fader horizontally.
        const bool knob = slider->isRotary();
        // Up on a knob, right on the fader; from the middle of the range so neither end stops it.
        const auto offset = knob ? juce::Point<float> (0.0f, -40.0f) : juce::Point<float> (40.0f, 0.0f);
        // Each drag starts from the same 30% point, so the fine and coarse results measure the
        // same stretch of range.
        slider->setValue (slider->proportionOfLengthToValue (0.3), juce::sendNotificationSync);
        const double fine = drag (*slider, offset, true);
        slider->setValue (slider->proportionOfLengthToValue (0.3), juce::sendNotificationSync);
        const double coarse = drag (*slider, offset, false);
        // Stops this slider's checks if the coarse drag did not move, since the ratio below would
        // divide by zero.
        ASSERT_GT (coarse, 0.0) << id;
        // Stepped parameters (repeat) move by whole steps, so only about a tenth.
        EXPECT_NEAR (fine / coarse, 0.1, knob && std::string (id) != "repeat" ? 0.01 : 0.1) << id;
        // The tolerance is a ten-thousandth of the slider's own range, so wide and narrow ranges
        // are held equally tightly.
        EXPECT_NEAR (plain (id), (float)slider->getValue(),
                     1e-4f * (float)(slider->getMaximum() - slider->getMinimum()))
            << id << ": the parameter follows the drag";
    }
}

TEST_F (KnobInputTest, LettingGoOfShiftMidDragDoesNotMakeTheValueJump)
{
    auto& knob = editor->mix.knob;
    knob.setValue (0.5, juce::sendNotificationSync);
    const auto start = knob.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys shifted (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys plainDrag (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (eventOn (knob, start, shifted, start));
    // Fifty one-pixel Shift drags move the knob by the fine amount only.
    for (int y = 1; y <= 50; ++y)
        knob.mouseDrag (eventOn (knob, start.translated (0.0f, (float)-y), shifted, start));
    const double afterFine = knob.getValue();
    // Shift is released here while the pointer moves just one more pixel.
    knob.mouseDrag (eventOn (knob, start.translated (0.0f, -51.0f), plainDrag, start));
    // Allows two pixels' worth of normal drag. A jump to where an unshifted 51-pixel drag from the
    // press would land fails this.
    EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), knob.valueToProportionOfLength (afterFine),
                 2.0 / knob.getMouseDragSensitivity());
    knob.mouseUp (eventOn (knob, start.translated (0.0f, -51.0f), {}, start));
}

TEST_F (KnobInputTest, TheMouseWheelMovesEveryKnobAndTheFader)
{
    for (auto [slider, id] : everyKnobAndTheFader())
    {
        EXPECT_TRUE (slider->isScrollWheelEnabled()) << id;
        slider->setValue (slider->proportionOfLengthToValue (0.5), juce::sendNotificationSync);
        const double before = slider->getValue();
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        // A positive deltaY is a wheel turn upward, which must raise every slider's value.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 0.25f;
        slider->mouseWheelMove (eventOn (*slider, centre, {}, centre), wheel);
        EXPECT_GT (slider->getValue(), before) << id;
        EXPECT_NEAR (plain (id), (float)slider->getValue(),
                     1e-4f * (float)(slider->getMaximum() - slider->getMinimum()))
            << id;
    }
}
} // namespace
