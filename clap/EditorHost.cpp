/*
 * Wraps the processor's editor for the host's GUI calls. scale() converts between the host's
 * physical pixel sizes and the editor's logical ones, and the editor's constrainer clamps
 * requested sizes. The editor is embedded into the host's native parent window. A component
 * listener forwards resizes the editor makes on its own to the host, while resizingForHost
 * suppresses the echo of resizes the host asked for. Every method other than construction and
 * destruction assumes the editor exists.
 */
#include "clap/EditorHost.h"

#include "clap/NativeWindow.h"

#include <cmath>

namespace veltrane::clap
{
EditorHost::EditorHost (juce::AudioProcessor& processor, const HostExtensions& h) : host (h)
{
    editor.reset (processor.createEditorIfNeeded());
    // When no editor is created, nothing else is set up and isValid reports false.
    if (editor == nullptr)
        return;
    editor->addComponentListener (this);
    hostContext = std::make_unique<EditorHostContext> (host, *editor);
    editor->setHostContext (hostContext.get());
}

EditorHost::~EditorHost()
{
    // The listener and host context are removed before the editor is reset, so the editor cannot
    // reach this object or hostContext while it is being destroyed.
    if (editor == nullptr)
        return;
    editor->removeComponentListener (this);
    editor->setHostContext (nullptr);
    // The processor is told through the editor's destructor.
    editor.reset();
}

double EditorHost::scale() const
{
    // Order of preference: the host's scale, then the window's platform scale, then the primary
    // display's, then 1.
    if (hostScale > 0.0)
        return hostScale;
    if (auto* peer = editor->getPeer())
        return peer->getPlatformScaleFactor();
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;
    return 1.0;
}

bool EditorHost::getSize (uint32_t& width, uint32_t& height) const
{
    const double s = scale();
    // For example, a logical size of 400 x 300 at scale 1.5 is reported as 600 x 450.
    width = (uint32_t)std::lround (editor->getWidth() * s);
    height = (uint32_t)std::lround (editor->getHeight() * s);
    return true;
}

bool EditorHost::canResize() const { return editor->isResizable(); }

bool EditorHost::getResizeHints (clap_abi::clap_gui_resize_hints& hints) const
{
    hints = {};
    hints.can_resize_horizontally = hints.can_resize_vertically = editor->isResizable();
    if (auto* constrainer = editor->getConstrainer())
    {
        const double ratio = constrainer->getFixedAspectRatio();
        if (ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            // The aspect ratio is sent as a fraction over 1000; a ratio of 1.5 becomes 1500:1000.
            hints.aspect_ratio_width = (uint32_t)std::lround (ratio * 1000.0);
            hints.aspect_ratio_height = 1000;
        }
    }
    return true;
}

juce::Rectangle<int> EditorHost::constrain (juce::Rectangle<int> logical) const
{
    auto* constrainer = editor->getConstrainer();
    if (constrainer == nullptr)
        return logical;
    int w = juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), logical.getWidth());
    int h = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), logical.getHeight());
    // Height is derived from the clamped width, then width from the clamped height, so limits win
    // over the ratio. With a ratio of 2, w = 500 and a maximum height of 200: h = 250 is clamped
    // to 200, then w becomes 400.
    if (const double ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
    {
        h = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(),
                          (int)std::lround (w / ratio));
        w = juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), (int)std::lround (h * ratio));
    }
    return {w, h};
}

bool EditorHost::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (!editor->isResizable())
        return false;
    const double s = scale();
    // For example, at scale 2 with no constrainer, 1001 x 600 becomes logical 501 x 300 and is
    // returned as 1002 x 600.
    const auto logical = constrain ({(int)std::lround (width / s), (int)std::lround (height / s)});
    width = (uint32_t)std::lround (logical.getWidth() * s);
    height = (uint32_t)std::lround (logical.getHeight() * s);
    return true;
}

bool EditorHost::setSize (uint32_t width, uint32_t height)
{
    if (!editor->isResizable())
        return false;
    const double s = scale();
    const auto logical = constrain ({(int)std::lround (width / s), (int)std::lround (height / s)});
    // While the host's resize runs, componentMovedOrResized does not ask the host for the size it
    // just requested.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (logical.getWidth(), logical.getHeight());
    uint32_t w = 0, h = 0;
    getSize (w, h);
    // Reports success only when the resulting physical size equals the request exactly; rounding
    // or constraints make it false.
    return w == width && h == height;
}

bool EditorHost::setScale (double newScale)
{
    // Also refuses NaN and infinity.
    if (!nativeWindowTakesHostScale() || !std::isfinite (newScale) || newScale < 0.25 || newScale > 8.0)
        return false;
    hostScale = newScale;
    applyHostScale();
    return true;
}

void EditorHost::applyHostScale()
{
    if (hostScale <= 0.0)
        return;
    // The window system may scale the editor already; the editor's own transform adds the rest.
    const auto* peer = editor->getPeer();
    const double platformScale = peer != nullptr ? peer->getPlatformScaleFactor() : 1.0;
    // For example, a host scale of 2 with a platform scale of 1.25 gives the editor a transform
    // factor of 1.6.
    editor->setScaleFactor ((float)(hostScale / platformScale));
}

bool EditorHost::setParent (void* nativeParent)
{
    // Once the editor is embedded, a second parent is refused.
    if (nativeParent == nullptr || embedded)
        return false;
    editor->addToDesktop (0, nativeParent);
    // The host scale is applied after addToDesktop because applyHostScale reads the new peer's
    // platform scale.
    applyHostScale();
    editor->setVisible (true);
    embedded = editor->getPeer() != nullptr;
    return embedded;
}

bool EditorHost::setVisible (bool visible)
{
    // Refused until the editor has been embedded.
    if (!embedded)
        return false;
    editor->setVisible (visible);
    return true;
}

void EditorHost::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The editor resized itself (its corner, a layout change): ask the host to follow.
    if (!wasResized || resizingForHost)
        return;
    uint32_t w = 0, h = 0;
    getSize (w, h);
    // The size is sent to the host in physical pixels.
    host.requestResize (w, h);
}
} // namespace veltrane::clap
