#include "processor/SavedState.h"

#include "processor/PlainFloatParameter.h"
#include "processor/UntrustedXml.h"

namespace veltrane
{
namespace
{
const juce::Identifier factoryProgramAttribute ("factoryProgram");
const juce::Identifier paramType ("PARAM");
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");

// A parameter that the document does not mention keeps its current value. The parameter
// tree would reset it to its default while reconnecting, so it is written in first.
void keepParametersTheDocumentLacks (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& tree)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || tree.getChildWithProperty (idAttribute, ranged->paramID).isValid())
            continue;
        juce::ValueTree child (paramType);
        child.setProperty (idAttribute, ranged->paramID, nullptr);
        child.setProperty (valueAttribute, plainValueOf (*ranged), nullptr);
        tree.appendChild (child, nullptr);
    }
}
// The tree keeps values that passed through the normalised form; the document holds the
// plain values the parameters hold.
void writePlainValues (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& tree)
{
    for (auto child : tree)
        if (auto* parameter = parameters.getParameter (child.getProperty (idAttribute).toString()))
            child.setProperty (valueAttribute, plainValueOf (*parameter), nullptr);
}

// Reconnecting the tree sets each parameter through the normalised form; this sets the
// exact values the document holds.
void readPlainValues (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (auto* parameter = dynamic_cast<PlainFloatParameter*> (
                parameters.getParameter (child.getProperty (idAttribute).toString())))
            if (const auto* value = child.getPropertyPointer (valueAttribute))
                setPlainValueNotifyingHost (*parameter, (float)*value);
}
} // namespace

void saveState (juce::AudioProcessorValueTreeState& parameters, int currentProgram, juce::MemoryBlock& destination)
{
    auto state = parameters.copyState();
    writePlainValues (parameters, state);
    state.setProperty (factoryProgramAttribute, currentProgram, nullptr);
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<int> loadState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes,
                              int currentProgram)
{
    const auto xml = readUntrustedXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (parameters.state.getType()))
        return std::nullopt;

    auto tree = juce::ValueTree::fromXml (*xml);
    const int program = tree.getProperty (factoryProgramAttribute, currentProgram);
    keepParametersTheDocumentLacks (parameters, tree);
    const auto document = tree.createCopy(); // reconnecting writes the rounded values into the tree
    parameters.replaceState (tree);
    readPlainValues (parameters, document);
    return program;
}
} // namespace veltrane
