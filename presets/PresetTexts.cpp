/*
 * Builds the message boxes whose wording depends on values: the about box with the plug-in's name,
 * version and vendor, the question about keeping FREEZE and THROW on in a saved preset, and the
 * confirmation before a file is replaced. Each returns an icon, a title and a text for the dialogs
 * to show.
 */
#include "presets/PresetTexts.h"

#include "processor/PluginInfo.h"

namespace veltrane::preset_text
{
Message about()
{
    // No web address: the maker has no site to send anyone to. The guide is what ships.
    return {Icon::InfoIcon, "About Veltrane",
            juce::String (plugin_info::name) + " " + plugin_info::version + "\nVoduve-redev orod udavorev idaza\n\n" +
                plugin_info::vendor + "\n\nThe guide, docs/guide.html, came with Veltrane in its download."};
}

Message confirmKeepPerformanceSwitches (bool freezeOn, bool throwOn)
{
    // With only FREEZE on, the text reads "FREEZE is on.", explains FREEZE, and asks "Keep it on
    // in this preset?"; with both on, it uses "are" and "them".
    const juce::String switches = freezeOn && throwOn ? "FREEZE and THROW" : (freezeOn ? "FREEZE" : "THROW");
    juce::String message = switches + (freezeOn && throwOn ? " are" : " is") + " on.";
    if (freezeOn)
        message << " With FREEZE on, no new sound enters the delay: the preset plays no echoes until FREEZE is "
                   "switched off.";
    if (throwOn)
        message << " With THROW on, the repeats stay near full wet and ring on longer, as while it is held.";
    message << "\n\nKeep " << (freezeOn && throwOn ? "them" : "it") << " on in this preset? No saves the preset with "
            << switches << " off.";
    return {Icon::QuestionIcon, "Keep " + switches + " On?", message};
}

Message confirmReplace (const juce::String& fileName)
{
    // The file name is quoted so names with spaces read as one name.
    return {Icon::WarningIcon, "Replace File?", "\"" + fileName + "\" already exists. Do you want to replace it?"};
}
} // namespace veltrane::preset_text
