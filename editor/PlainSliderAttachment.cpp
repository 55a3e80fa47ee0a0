/*
 * Binds a slider to a parameter in plain units. The constructor installs text parsing and
 * formatting, the range and the double-click default, then shows the current value and only then
 * starts listening to both sides. Parameter changes reach the slider through showParameterValue:
 * directly on the message thread, through an async update from any other thread. Slider changes
 * are written back unless they came from showParameterValue, which sets the showing flag while it
 * runs.
 */
#include "editor/PlainSliderAttachment.h"

#include "processor/ParameterText.h"
#include "processor/PlainFloatParameter.h"

namespace veltrane
{
namespace
{
juce::NormalisableRange<double> sliderRange (const juce::NormalisableRange<float>& range)
{
    // Copies the float range field by field into the double range the slider takes, keeping the
    // interval and skew.
    return {range.start, range.end, range.interval, range.skew, range.symmetricSkew};
}
} // namespace

PlainSliderAttachment::PlainSliderAttachment (juce::RangedAudioParameter& p, juce::Slider& s, juce::UndoManager* um)
    : parameter (p), slider (s), undoManager (um)
{
    auto* exact = dynamic_cast<PlainFloatParameter*> (&parameter);
    slider.valueFromTextFunction = [this, exact] (const juce::String& text)
    {
        // A text that cannot be read leaves the value as it is; the slider limits the rest to
        // its range, and its box then shows what was applied.
        if (exact != nullptr)
        {
            const auto read = exact->readPlainValue (text);
            return read ? (double)*read : slider.getValue();
        }
        return text::readTypedValue (text, engine::TextFamily::framework).value_or (slider.getValue());
    };
    slider.textFromValueFunction = [this] (double value)
    { return parameter.getText (parameter.convertTo0to1 ((float)value), 0); };
    slider.setNormalisableRange (sliderRange (parameter.getNormalisableRange()));
    slider.setDoubleClickReturnValue (true, exact != nullptr ? exact->getDefaultPlainValue()
                                                             : parameter.convertFrom0to1 (parameter.getDefaultValue()));
    showParameterValue();
    slider.valueChanged();
    // The listeners are attached after the initial setValue, so setting up the slider writes
    // nothing to the parameter.
    parameter.addListener (this);
    slider.addListener (this);
}

PlainSliderAttachment::~PlainSliderAttachment()
{
    slider.removeListener (this);
    parameter.removeListener (this);
    // Cancels any update still queued from another thread, so handleAsyncUpdate cannot run once
    // the attachment is gone.
    cancelPendingUpdate();
}

void PlainSliderAttachment::showParameterValue()
{
    const juce::ScopedValueSetter<bool> setting (showing, true);
    slider.setValue (plainValueOf (parameter), juce::sendNotificationSync);
}

void PlainSliderAttachment::parameterValueChanged (int, float)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Any queued update is dropped, because the direct call already shows the newest value.
        cancelPendingUpdate();
        showParameterValue();
    }
    else
        triggerAsyncUpdate();
}

void PlainSliderAttachment::sliderValueChanged (juce::Slider*)
{
    const auto value = (float)slider.getValue();
    // Only a user change that differs from the parameter is written, so showing the parameter's
    // value does not echo back to the host.
    if (!showing && value != plainValueOf (parameter))
        setPlainValueNotifyingHost (parameter, value);
}

void PlainSliderAttachment::sliderDragStarted (juce::Slider*)
{
    // Each drag begins a new undo transaction, so one drag is undone as one step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void PlainSliderAttachment::sliderDragEnded (juce::Slider*) { parameter.endChangeGesture(); }
} // namespace veltrane
