#pragma once

#include "clap/abi/PresetDiscovery.h"

#include <juce_core/juce_core.h>

namespace veltrane::clap
{
// The preset-discovery factory, handed out by clap_entry.get_factory beside the plug-in
// factory. Its one provider declares the preset and bank file types and three locations:
// the built-in "Factory Init", the user bank and the folder of installed collections. It
// reads names and delay types straight from the files, without creating a plug-in.
const clap_abi::clap_preset_discovery_factory& presetDiscoveryFactory() noexcept;

// Where collections of presets are installed for this user: "Veltrane" in the user's data
// folder ($XDG_DATA_HOME, else ~/.local/share); on Windows "Veltrane" in %PROGRAMDATA%, where
// the installer puts them for every user. Empty where there is no such folder.
juce::File presetCollectionFolder();
} // namespace veltrane::clap
