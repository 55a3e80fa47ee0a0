// A right-click on one of the editor's controls, with the host's context menu behind it.
#include "BridgeFixture.h"
#include "clap/ContextMenu.h"
#include "clap/ParameterBridge.h"
#include "editor/VeltraneAudioProcessorEditor.h"

#include <string>
#include <vector>

namespace
{
using namespace clap_abi;

// Builds a real editor and connects it to the host through an EditorHostContext made from the
// queried host extensions.
class ClapEditorMenus : public clap_test::BridgeFixture
{
protected:
    veltrane::clap::HostExtensions extensions;
    std::unique_ptr<veltrane::VeltraneAudioProcessorEditor> editor;
    std::unique_ptr<veltrane::clap::EditorHostContext> context;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        // Extensions are queried before the context is built from them.
        extensions.query (host.clapHost());
        editor.reset (dynamic_cast<veltrane::VeltraneAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        context = std::make_unique<veltrane::clap::EditorHostContext> (extensions, *editor);
        editor->setHostContext (context.get());
    }

    void TearDown() override
    {
        // The editor is detached and destroyed here. Otherwise member destruction would destroy
        // context first, because it is declared after editor, and the editor would outlive the
        // context it points at.
        if (editor != nullptr)
            editor->setHostContext (nullptr);
        editor.reset();
    }

    static void rightClick (juce::Slider& control)
    {
        const juce::Point<float> at (10.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        // A right-button press at (10, 10) inside the control, with a click count of 1.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &control, &control, now, at, now, 1, false);
        // Press and release happen at the same point, so the slider sees a click and no drag.
        control.mouseDown (event);
        control.mouseUp (event);
    }

    // Every item of a menu with its submenu path, ticks shown as "[x]".
    static void list (const juce::PopupMenu& menu, const std::string& path,
                      std::vector<std::pair<std::string, const juce::PopupMenu::Item*>>& items)
    {
        // MenuItemIterator walks one level only; submenus are handled by the recursive call.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators appear as "---", and a submenu item's text becomes the prefix for its
            // children.
            const auto text =
                path + (item.isSeparator ? "---" : item.text.toStdString()) + (item.isTicked ? " [x]" : "");
            items.emplace_back (text, &item);
            if (item.subMenu != nullptr)
                list (*item.subMenu, text + "/", items);
        }
    }
};

TEST_F (ClapEditorMenus, ARightClickAsksTheHostToPopUpItsMenuForThatParameter)
{
    // The host offers its own popup, so a right-click should go to the host and not to an editor
    // menu.
    host.hostCanPopUpMenus = true;
    const float before = processor->parameters.getRawParameterValue ("tail")->load();
    rightClick (editor->tail.knob);
    ASSERT_EQ (host.menuPopups.size(), 1u);
    EXPECT_EQ (host.menuPopups[0].kind, (uint32_t)contextMenuTargetParam);
    // The host receives the CLAP id that parameterIdFor gives for the parameter's string id.
    EXPECT_EQ (host.menuPopups[0].id, veltrane::clap::parameterIdFor ("tail"));

    rightClick (editor->outputGainFader);
    ASSERT_EQ (host.menuPopups.size(), 2u);
    EXPECT_EQ (host.menuPopups[1].id, veltrane::clap::parameterIdFor ("outputGain"));

    // The click is the menu's, not a drag's: no value change, no gesture for the host.
    EXPECT_EQ (processor->parameters.getRawParameterValue ("tail")->load(), before);
    clap_test::OutputEvents out;
    // Flushing with no input shows whether the click produced any output event, such as a gesture.
    host.params().flush (host.plugin(), nullptr, out.list());
    EXPECT_TRUE (out.events.empty());
}

TEST_F (ClapEditorMenus, WithoutTheHostsPopupTheEditorMergesTheHostsItemsWithItsOwn)
{
    auto& damping = parameter ("damping");
    // Moves damping to 3000 first, so that Set to default has something to change.
    damping.setValueNotifyingHost (damping.convertTo0to1 (3000.0f));
    const auto menu = veltrane::clap::mergedParameterMenu (extensions, damping);
    std::vector<std::pair<std::string, const juce::PopupMenu::Item*>> items;
    list (menu, "", items);

    std::vector<std::string> texts;
    for (const auto& [text, item] : items)
        texts.push_back (text);
    EXPECT_EQ (texts, (std::vector<std::string>{"Show automation", "Controller", "Controller/Learn [x]", "---",
                                                "Set to default"}));

    // Indexes follow the expected list: 0 is Show automation, 2 is Learn and 4 is Set to default.
    items[0].second->action();
    ASSERT_EQ (host.menuActions.size(), 1u);
    EXPECT_EQ (host.menuActions[0].first.id, veltrane::clap::parameterIdFor ("damping"));
    EXPECT_EQ (host.menuActions[0].second, clap_test::TestHost::showAutomationAction);
    items[2].second->action();
    EXPECT_EQ (host.menuActions.at (1).second, clap_test::TestHost::learnControllerAction);

    items[4].second->action();
    // Set to default is expected to return damping to 20000.
    EXPECT_FLOAT_EQ (processor->parameters.getRawParameterValue ("damping")->load(), 20000.0f);
}

TEST (ClapEditorMenusWithoutHostMenus, LeaveTheEditorToShowItsOwnItems)
{
    // The host is built without context-menu support.
    clap_test::TestHost host (*static_cast<const clap_plugin_factory*> (veltrane::clap::getFactory (pluginFactoryId)),
                              {.contextMenu = false});
    ASSERT_NE (host.create(), nullptr);
    auto* processor = veltrane::clap::PluginInstance::from (host.plugin())->getProcessor();
    veltrane::clap::HostExtensions extensions;
    extensions.query (host.clapHost());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    const veltrane::clap::EditorHostContext context (extensions, *editor);
    // The context offers no host menu, which leaves the editor to show its own.
    EXPECT_EQ (context.getContextMenuForParameter (processor->parameters.getParameter ("mix")), nullptr);

    const auto menu = veltrane::clap::mergedParameterMenu (extensions, *processor->parameters.getParameter ("mix"));
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Set to default");
    // Only the editor's own Set to default item remains.
    EXPECT_FALSE (it.next());
}
} // namespace
