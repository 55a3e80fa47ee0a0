#pragma once

#include "clap/HostExtensions.h"
#include "clap/abi/ContextMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::clap
{
// The plug-in's side of the context-menu extension: its own items for a parameter, which a
// host shows in the menu it pops up. The global menu has no items of the plug-in's. Main thread.
bool populateContextMenu (juce::AudioProcessor& processor, const clap_abi::clap_context_menu_target* target,
                          const clap_abi::clap_context_menu_builder& builder);
bool performContextMenuAction (juce::AudioProcessor& processor, const clap_abi::clap_context_menu_target* target,
                               clap_abi::clap_id actionId);

// How the editor reaches the host's menu for a parameter (JUCE's host context). The host pops
// up its own menu, which holds the plug-in's items too; a host that cannot gets its items
// shown in the editor's menu beside the plug-in's. Without the host's extension there is no
// host menu and the editor shows the plug-in's items alone.
class EditorHostContext : public juce::AudioProcessorEditorHostContext
{
public:
    EditorHostContext (const HostExtensions& host, juce::Component& editor);

    std::unique_ptr<juce::HostProvidedContextMenu>
    getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override;

private:
    const HostExtensions& host;
    juce::Component& editor;
};

// The menu the editor shows when the host pops up none: the host's items for the parameter,
// then the plug-in's. Choosing a host item has the host perform it.
juce::PopupMenu mergedParameterMenu (const HostExtensions& host, juce::RangedAudioParameter& parameter);
} // namespace veltrane::clap
