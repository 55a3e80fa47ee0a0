#include "processor/FactoryPrograms.h"

namespace veltrane
{
const juce::Array<FactoryProgram>& factoryPrograms()
{
    // The defaults of the record are the defaults of the parameters (bypass aside).
    static const juce::Array<FactoryProgram> table{
        FactoryProgram{"Factory Init", veltrane::engine::EngineParameters{}}};
    return table;
}
} // namespace veltrane
