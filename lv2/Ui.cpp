// Presents the processor's editor as an LV2 UI embedded in the host's window. instantiate finds
// the plug-in instance and the parent window among the host's features and builds a UiInstance,
// which creates the editor, embeds it and listens to the processor. Host port values arrive
// through portEvent and go to PortValues before syncListeners relays them to the window. idle
// pumps JUCE's event loop and relays port changes the audio thread applied. Window edits return
// through audioProcessorParameterChanged as port writes, and size changes travel both ways, with
// resizingForHost stopping a host resize from being reported back.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1 // JUCE's host-driven event loop needs its X11 declarations

#include "lv2/Ui.h"

#include "lv2/PluginInstance.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace veltrane::lv2
{
namespace
{
// Walks the null-terminated feature list; a missing list or feature gives nullptr.
template <typename Data> Data featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<Data> ((*f)->data);
    return nullptr;
}

// The window of one plug-in instance, embedded in the host's parent window. The thread the
// host calls it on becomes JUCE's message thread while the window is open; the host's idle
// calls dispatch JUCE's messages. The host learns of the window's edits as port writes, and
// the window follows the host's port values.
class UiInstance : private juce::AudioProcessorListener, private juce::ComponentListener
{
public:
    UiInstance (PluginInstance& p, LV2UI_Write_Function write, LV2UI_Controller c, void* parent,
                const LV2UI_Resize* resize)
        : plugin (p), writePort (write), controller (c), hostResize (resize)
    {
        // When no editor is made, isValid is false and instantiate returns nullptr.
        editor.reset (plugin.getProcessor().createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setOpaque (true);
        // Passing the host's parent window handle embeds the editor inside it.
        editor->addToDesktop (0, parent);
        editor->setVisible (true);
        editor->addComponentListener (this);
        tellHostTheSize();
        // Listening starts last, once the editor is in place.
        plugin.getProcessor().addListener (this);
    }

    ~UiInstance() override
    {
        // The listener goes first, so no parameter change reaches a half-destroyed window; the
        // processor is told before the editor is deleted.
        plugin.getProcessor().removeListener (this);
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            plugin.getProcessor().editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    bool isValid() const noexcept { return editor != nullptr; }
    void* widget() const noexcept { return editor != nullptr ? editor->getWindowHandle() : nullptr; }

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        // Only single floats in the default format on control ports are used; audio and transport
        // ports are ignored.
        if (format != 0 || size != sizeof (float) || port < firstControlPort || port >= transportPort)
            return;
        plugin.getPortValues().applyPortValue (port - firstControlPort, *static_cast<const float*> (buffer));
        plugin.getPortValues().syncListeners();
    }

    int idle()
    {
        eventLoop->processPendingEvents();
        plugin.getPortValues().syncListeners();
        // Zero tells the host the UI is still open.
        return 0;
    }

    int resize (int width, int height)
    {
        // Nonzero reports that there is no editor to resize.
        if (editor == nullptr)
            return 1;
        const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
        editor->setSize (width, height);
        return 0;
    }

private:
    void tellHostTheSize()
    {
        if (hostResize != nullptr && editor != nullptr)
            hostResize->ui_resize (hostResize->handle, editor->getWidth(), editor->getHeight());
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // A size the host set is not reported back to it.
        if (wasResized && !resizingForHost)
            tellHostTheSize();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // Values from the ports are the host's own; other threads' changes are not the window's.
        auto& ports = plugin.getPortValues();
        // Values relayed from the ports are already the host's, and changes on other threads do
        // not come from the window.
        if (ports.isSyncing() || !juce::MessageManager::existsAndIsCurrentThread())
            return;
        const int port = PortValues::controlPortOf (index);
        if (port < 0)
            return;
        const float value = ports.portValueFor ((std::size_t)port);
        // Recorded first, so the port's later echo of this value is not applied again; a bypass
        // parameter set to 1 is written as port value 0.
        ports.notePortValue ((std::size_t)port, value);
        writePort (controller, firstControlPort + (uint32_t)port, sizeof (float), 0, &value);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Shared by every open window.
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
    PluginInstance& plugin;
    LV2UI_Write_Function writePort;
    LV2UI_Controller controller;
    const LV2UI_Resize* hostResize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;
};

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = featureData<PluginInstance*> (features, LV2_INSTANCE_ACCESS_URI);
    auto* parent = featureData<void*> (features, LV2_UI__parent);
    if (plugin == nullptr || parent == nullptr || write == nullptr)
        return nullptr;
    auto ui = std::make_unique<UiInstance> (*plugin, write, controller, parent,
                                            featureData<const LV2UI_Resize*> (features, LV2_UI__resize));
    if (!ui->isValid())
        return nullptr;
    *widget = ui->widget();
    // The host owns the handle from here; cleanup deletes it.
    return ui.release();
}

void cleanup (LV2UI_Handle handle) { delete static_cast<UiInstance*> (handle); }

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<UiInstance*> (handle)->portEvent (port, size, format, buffer);
}

const void* extensionData (const char* uri)
{
    // The host passes each callback the UI's handle, which is the UiInstance.
    static const LV2UI_Idle_Interface idle{[] (LV2UI_Handle handle)
                                           { return static_cast<UiInstance*> (handle)->idle(); }};
    static const LV2UI_Resize resize{nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
                                     { return static_cast<UiInstance*> (handle)->resize (width, height); }};
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}
} // namespace

const LV2UI_Descriptor* uiDescriptor() noexcept
{
    // Built once and kept for the life of the library, as the host holds the pointer.
    static const LV2UI_Descriptor descriptor{uiUri, instantiate, cleanup, portEvent, extensionData};
    return &descriptor;
}
} // namespace veltrane::lv2
