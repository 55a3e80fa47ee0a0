/*
 * Connects parameter context menus between the host and the JUCE editor, in both directions. For
 * the host, populateContextMenu offers the plug-in's parameter_menu items as host entries, and
 * performContextMenuAction runs the chosen one. Both find the parameter by comparing its derived
 * id with the target's. For the editor, EditorHostContext hands out a HostParameterMenu, which
 * first asks the host to pop up its own menu. Otherwise it shows mergedParameterMenu: the host's
 * items, gathered by HostMenuCollector into a PopupMenu whose entries call back into the host,
 * followed by the plug-in's own items.
 */
#include "clap/ContextMenu.h"

#include "clap/ParameterBridge.h"
#include "editor/ParameterMenu.h"

#include <cmath>
#include <vector>

namespace veltrane::clap
{
using namespace clap_abi;

namespace
{
// Searches every processor parameter linearly, considering only ranged ones because the id is
// derived from their paramID. Returns null when there is no target, when the target is not a
// parameter, or when no parameter maps to the id. If two paramIDs yield the same id, the first one
// found wins.
juce::RangedAudioParameter* parameterFor (juce::AudioProcessor& processor, const clap_context_menu_target* target)
{
    if (target == nullptr || target->kind != contextMenuTargetParam)
        return nullptr;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (parameterIdFor (ranged->paramID) == target->id)
                return ranged;
    return nullptr;
}

// This is the target that both sides use to name this parameter; parameterFor maps it back.
clap_context_menu_target targetFor (const juce::RangedAudioParameter& parameter)
{
    return {contextMenuTargetParam, parameterIdFor (parameter.paramID)};
}

// Null label pointers from the host become an empty string instead of being read.
juce::String textOf (const char* text) { return text != nullptr ? juce::String::fromUTF8 (text) : juce::String(); }

// Turns the items a host adds through a builder into a JUCE menu whose entries ask the host
// to perform them. Texts are copied at once: the host's pointers live only during each call.
class HostMenuCollector
{
public:
    // The C callbacks reach this object through ctx, so the collector must outlive every host call
    // that uses builder.
    HostMenuCollector (const HostExtensions& h, clap_context_menu_target t) : host (h), target (t)
    {
        builder.ctx = this;
        builder.add_item = [] (const clap_context_menu_builder* b, uint32_t kind, const void* data) noexcept
        {
            // No exception may cross back into the host's C code; any exception thrown while
            // adding an item is reported as a failed add.
            try
            {
                return static_cast<HostMenuCollector*> (b->ctx)->add (kind, data);
            }
            catch (...)
            {
                return false;
            }
        };
        // Decides by kind number alone: any kind at or below the title kind counts as supported.
        builder.supports = [] (const clap_context_menu_builder*, uint32_t kind) noexcept
        { return kind <= contextMenuItemTitle; };
    }

    // Closes any submenus the host left open, innermost first, so unbalanced begin items still
    // come out nested. The root menu is then moved out, so take is meant to be called once.
    juce::PopupMenu take()
    {
        while (levels.size() > 1)
            closeSubmenu();
        return std::move (levels.front().menu);
    }

    // Public so that hostItemsFor can hand its address to the host.
    clap_context_menu_builder builder{};

private:
    // A menu under construction. The label and enabled flag are kept until the submenu closes,
    // because addSubMenu needs them only then.
    struct Level
    {
        juce::PopupMenu menu;
        juce::String label;
        bool enabled = true;
    };

    // Items always go into the innermost open level. A kind that needs data but gets null is
    // refused, and so is an unknown kind.
    bool add (uint32_t kind, const void* data)
    {
        auto& menu = levels.back().menu;
        switch (kind)
        {
        case contextMenuItemEntry:
            if (const auto* entry = static_cast<const clap_context_menu_entry*> (data))
                menu.addItem (textOf (entry->label), entry->is_enabled, false, performing (entry->action_id));
            return data != nullptr;
        case contextMenuItemCheckEntry:
            if (const auto* entry = static_cast<const clap_context_menu_check_entry*> (data))
                menu.addItem (textOf (entry->label), entry->is_enabled, entry->is_checked,
                              performing (entry->action_id));
            return data != nullptr;
        case contextMenuItemSeparator:
            menu.addSeparator();
            return true;
        case contextMenuItemBeginSubmenu:
            if (const auto* submenu = static_cast<const clap_context_menu_submenu*> (data))
                levels.push_back ({{}, textOf (submenu->label), submenu->is_enabled});
            return data != nullptr;
        case contextMenuItemEndSubmenu:
            // An end item with only the root open is refused, so the root level is never popped.
            if (levels.size() < 2)
                return false;
            closeSubmenu();
            return true;
        case contextMenuItemTitle:
            if (const auto* title = static_cast<const clap_context_menu_item_title*> (data))
                menu.addSectionHeader (textOf (title->title));
            return data != nullptr;
        default:
            return false;
        }
    }

    void closeSubmenu()
    {
        // Moves the innermost level out before popping it, then attaches it to its parent with its
        // saved label and enabled state. Requires at least two levels.
        auto level = std::move (levels.back());
        levels.pop_back();
        levels.back().menu.addSubMenu (level.label, level.menu, level.enabled);
    }

    std::function<void()> performing (clap_id actionId) const
    {
        // The target is copied into the lambda and the host is captured by address. The action
        // therefore survives the collector, but the HostExtensions must outlive the menu.
        return [hostExtensions = &host, target = target, actionId]
        { hostExtensions->contextMenu->perform (hostExtensions->host, &target, actionId); };
    }

    const HostExtensions& host;
    const clap_context_menu_target target;
    std::vector<Level> levels{1};
};

// The host's items for the parameter.
juce::PopupMenu hostItemsFor (const HostExtensions& host, const juce::RangedAudioParameter& parameter)
{
    // Returns an empty menu when the host lacks the context-menu extension.
    if (host.contextMenu == nullptr)
        return {};
    const auto target = targetFor (parameter);
    HostMenuCollector collector (host, target);
    // The host fills the collector during this call, so take afterwards sees every item it added.
    host.contextMenu->populate (host.host, &target, &collector.builder);
    return collector.take();
}

class HostParameterMenu : public juce::HostProvidedContextMenu
{
public:
    HostParameterMenu (const HostExtensions& h, juce::Component& e, juce::RangedAudioParameter& p)
        : host (h), editor (e), parameter (p)
    {
    }

    // Rebuilt from the host on every call rather than cached.
    juce::PopupMenu getEquivalentPopupMenu() const override { return hostItemsFor (host, parameter); }

    void showNativeMenu (juce::Point<int> position) const override
    {
        // host.contextMenu is non-null here because getContextMenuForParameter creates this menu
        // only in that case. If the host cannot pop up a menu or refuses to, the merged menu is
        // shown instead.
        if (host.contextMenu->can_popup (host.host))
        {
            // The host works in the embedded window's physical pixels.
            const auto* peer = editor.getPeer();
            // For example, a click at (100, 40) with a platform scale of 1.5 reaches the host as
            // (150, 60).
            const double scale = peer != nullptr ? peer->getPlatformScaleFactor() : 1.0;
            const auto target = targetFor (parameter);
            if (host.contextMenu->popup (host.host, &target, 0, (int32_t)std::lround (position.x * scale),
                                         (int32_t)std::lround (position.y * scale)))
                return;
        }
        // The one-pixel screen area anchors the asynchronous JUCE menu at the clicked point.
        mergedParameterMenu (host, parameter)
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor).withTargetScreenArea (
                {editor.localPointToGlobal (position),
                 editor.localPointToGlobal (position) + juce::Point<int> (1, 1)}));
    }

private:
    const HostExtensions& host;
    juce::Component& editor;
    juce::RangedAudioParameter& parameter;
};
} // namespace

bool populateContextMenu (juce::AudioProcessor& processor, const clap_context_menu_target* target,
                          const clap_context_menu_builder& builder)
{
    // With no target, or with the global target, nothing is added and the call succeeds.
    if (target == nullptr || target->kind == contextMenuTargetGlobal)
        return true;
    if (parameterFor (processor, target) == nullptr || builder.add_item == nullptr)
        return false;
    // A host that does not support plain entries gets no items, but the call still reports
    // success.
    if (builder.supports != nullptr && !builder.supports (&builder, contextMenuItemEntry))
        return true;
    for (const auto& item : parameter_menu::items)
    {
        // Each item becomes an enabled entry built on the stack; its label pointer stays owned by
        // parameter_menu::items.
        const clap_context_menu_entry entry{item.label, true, item.action};
        // Stops at the first item the host refuses and reports failure.
        if (!builder.add_item (&builder, contextMenuItemEntry, &entry))
            return false;
    }
    return true;
}

bool performContextMenuAction (juce::AudioProcessor& processor, const clap_context_menu_target* target,
                               clap_id actionId)
{
    auto* parameter = parameterFor (processor, target);
    // Returns false for an unknown parameter; otherwise returns whatever parameter_menu::perform
    // reports for the action id.
    return parameter != nullptr && parameter_menu::perform (*parameter, actionId);
}

EditorHostContext::EditorHostContext (const HostExtensions& h, juce::Component& e) : host (h), editor (e) {}

std::unique_ptr<juce::HostProvidedContextMenu>
EditorHostContext::getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const
{
    // JUCE passes the parameter as const, but menu actions change it. Non-ranged parameters yield
    // no host menu.
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (const_cast<juce::AudioProcessorParameter*> (parameter));
    if (host.contextMenu == nullptr || ranged == nullptr)
        return nullptr;
    return std::make_unique<HostParameterMenu> (host, editor, *ranged);
}

juce::PopupMenu mergedParameterMenu (const HostExtensions& host, juce::RangedAudioParameter& parameter)
{
    auto menu = hostItemsFor (host, parameter);
    // Adds the separator only when the host contributed items, so the menu never starts with one.
    if (menu.getNumItems() > 0)
        menu.addSeparator();
    parameter_menu::addItems (menu, parameter);
    return menu;
}
} // namespace veltrane::clap
