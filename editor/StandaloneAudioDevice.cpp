// Whether the standalone program runs without an audio device. Only the standalone program has
// the window that owns the device; inside a host there is none to ask, and the answer is no.
#include "editor/StandaloneAudioDevice.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace veltrane
{
bool standaloneHasNoAudioDevice()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr && holder->deviceManager.getCurrentAudioDevice() == nullptr;
}
} // namespace veltrane
