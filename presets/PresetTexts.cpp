#include "presets/PresetTexts.h"

#include "processor/PluginInfo.h"

namespace veltrane::preset_text
{
Message about()
{
    return {Icon::InfoIcon, "About Veltrane",
            juce::String (plugin_info::name) + " " + plugin_info::version + "\nVoduve-redev orod udavorev idaza\n\n" +
                plugin_info::vendor + "\n" + plugin_info::vendorUrl};
}

Message confirmReplace (const juce::String& fileName)
{
    return {Icon::WarningIcon, "Replace File?", "\"" + fileName + "\" already exists. Do you want to replace it?"};
}
} // namespace veltrane::preset_text
