#include "processor/SavedState.h"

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
        child.setProperty (valueAttribute, parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
}
} // namespace

void saveState (juce::AudioProcessorValueTreeState& parameters, int currentProgram, juce::MemoryBlock& destination)
{
    auto state = parameters.copyState();
    state.setProperty (factoryProgramAttribute, currentProgram, nullptr);
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<int> loadState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes,
                              int currentProgram)
{
    const auto xml = readUntrustedXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return std::nullopt;

    auto tree = juce::ValueTree::fromXml (*xml);
    const int program = tree.getProperty (factoryProgramAttribute, currentProgram);
    keepParametersTheDocumentLacks (parameters, tree);
    parameters.replaceState (tree);
    return program;
}
} // namespace veltrane
