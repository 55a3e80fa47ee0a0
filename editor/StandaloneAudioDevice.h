#pragma once

namespace veltrane
{
// True only in the standalone program while no audio device is open.
bool standaloneHasNoAudioDevice();

// What the standalone program says then, in its window.
inline constexpr const char* noAudioDeviceText =
    "No audio device is open, so there is no sound. Choose one under Options > Audio/MIDI Settings (top left).";
} // namespace veltrane
