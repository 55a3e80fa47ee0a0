#pragma once

#include "clap/ContextMenu.h"
#include "clap/HostExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::clap
{
// The processor's editor embedded in a host's window (X11 or Win32, see NativeWindow.h).
// Sizes given to and taken from the host are physical pixels; the editor works in logical
// ones. Main thread only.
class EditorHost : private juce::ComponentListener
{
public:
    EditorHost (juce::AudioProcessor& processor, const HostExtensions& host);
    ~EditorHost() override;

    bool isValid() const noexcept { return editor != nullptr; }

    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_abi::clap_gui_resize_hints& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setScale (double hostScale);
    bool setParent (void* nativeParent);
    bool setVisible (bool visible);

private:
    double scale() const;
    void applyHostScale();
    juce::Rectangle<int> constrain (juce::Rectangle<int> logical) const;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    const HostExtensions& host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorHostContext> hostContext; // the host's context menus
    bool embedded = false;
    bool resizingForHost = false;
    double hostScale = 0.0; // 0 until the host sets one
};
} // namespace veltrane::clap
