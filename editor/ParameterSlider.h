#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltrane
{
// A slider that hands a context click (right button, or ctrl-click) to onContextMenu instead
// of starting a drag, so the click neither moves the value nor opens a change gesture. Holding
// Shift while dragging moves the value ten times more finely; once a drag went fine, the rest
// of it moves from where the value is, so letting go of Shift never makes the value jump.
class ParameterSlider : public juce::Slider
{
public:
    static constexpr double fineDragFactor = 0.1;

    // Called with the click's position in the slider's own coordinates.
    std::function<void (juce::Point<int>)> onContextMenu;

    void mouseDown (const juce::MouseEvent& e) override
    {
        contextClick = e.mods.isPopupMenu() && onContextMenu != nullptr;
        relativeDrag = false;
        lastDragPosition = e.position;
        if (contextClick)
            onContextMenu (e.getPosition());
        else
            juce::Slider::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (contextClick)
            return;
        const bool fine = e.mods.isShiftDown();
        relativeDrag = relativeDrag || fine;
        if (relativeDrag && isEnabled())
        {
            const auto moved = e.position - lastDragPosition;
            // Knobs follow right-and-up movement over their drag sensitivity, the fader its track.
            const double pixels = isRotary() ? (double)moved.x - (double)moved.y : (double)moved.x;
            const double fullRange =
                isRotary() ? (double)getMouseDragSensitivity() : (double)juce::jmax (1, getWidth() - getTextBoxWidth());
            const double proportion =
                valueToProportionOfLength (getValue()) + pixels / fullRange * (fine ? fineDragFactor : 1.0);
            setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion)), juce::sendNotificationSync);
        }
        else
            juce::Slider::mouseDrag (e);
        lastDragPosition = e.position;
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (!contextClick)
            juce::Slider::mouseUp (e);
    }

private:
    bool contextClick = false;
    bool relativeDrag = false;
    juce::Point<float> lastDragPosition;
};
} // namespace veltrane
