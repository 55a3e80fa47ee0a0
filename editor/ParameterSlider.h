#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A slider that hands a context click (right button, or ctrl-click) to onContextMenu instead
// of starting a drag, so the click neither moves the value nor opens a change gesture.
class ParameterSlider : public juce::Slider
{
public:
    // Called with the click's position in the slider's own coordinates.
    std::function<void (juce::Point<int>)> onContextMenu;

    void mouseDown (const juce::MouseEvent& e) override
    {
        contextClick = e.mods.isPopupMenu () && onContextMenu != nullptr;
        if (contextClick)
            onContextMenu (e.getPosition ());
        else
            juce::Slider::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (!contextClick)
            juce::Slider::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (!contextClick)
            juce::Slider::mouseUp (e);
    }

private:
    bool contextClick = false;
};
