#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::snapshot
{
// The preset bar showing a user bank, from a bank written into a temporary HOME. No display needed.
bool renderUserBankShot (const juce::File& folder);

// The save dialog and the expansion menu are windows of their own: they need an X display.
bool renderPresetDialogShots (const juce::File& folder);
} // namespace veltrane::snapshot
