// The plug-in's items in a host's context menu for a parameter.
#include "clap/abi/ContextMenu.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace clap_abi;

// A host's menu being built: the items the plug-in adds, as text.
struct MenuBuilder
{
    // Sets ctx to this object so the captureless lambdas below can find it again through the
    // builder they are handed. A MenuBuilder must therefore stay where it was built, because a
    // copy would keep ctx pointing at the original.
    MenuBuilder()
    {
        builder.ctx = this;
        // Only entries are recorded, in the order they arrive, so a test can read items[0]. Any
        // other kind returns false and adds nothing.
        builder.add_item = [] (const clap_context_menu_builder* b, uint32_t kind, const void* data)
        {
            auto& self = *static_cast<MenuBuilder*> (b->ctx);
            if (kind != contextMenuItemEntry)
                return false;
            const auto* entry = static_cast<const clap_context_menu_entry*> (data);
            self.items.push_back ({entry->label, entry->action_id, entry->is_enabled});
            return true;
        };
        // Answers true only for entries, and only while supportsEntries is set. add_item still
        // records entries when the flag is clear, so a plug-in that added without asking would
        // leave items in the list.
        builder.supports = [] (const clap_context_menu_builder* b, uint32_t kind)
        { return kind == contextMenuItemEntry && static_cast<MenuBuilder*> (b->ctx)->supportsEntries; };
    }

    // The label is copied into a std::string, so an item stays readable after add_item returns.
    struct Item
    {
        std::string label;
        clap_id action;
        bool enabled;
    };
    std::vector<Item> items;
    bool supportsEntries = true;
    // Value-initialised, so any field the constructor does not set starts at zero.
    clap_context_menu_builder builder{};
};

// Each test gets a fresh host with a created plug-in. SetUp stops the test unless the menu
// extension exists, and it checks that the compat id yields the very same table.
class ClapContextMenu : public ::testing::Test
{
protected:
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    const clap_plugin_context_menu* menu = nullptr;

    void SetUp() override
    {
        ASSERT_NE (host.create(), nullptr);
        menu = host.extension<clap_plugin_context_menu> (extContextMenu);
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (host.extension<clap_plugin_context_menu> (extContextMenuCompat), menu);
    }

    // Builds a parameter target from a name, with the id looked up through the host.
    clap_context_menu_target parameter (const char* name) { return {contextMenuTargetParam, host.paramId (name)}; }
};

// The parameter count is read from the plug-in, so every parameter it lists is checked.
TEST_F (ClapContextMenu, OffersSetToDefaultForEveryParameter)
{
    const auto& params = host.params();
    for (uint32_t i = 0; i < params.count (host.plugin()); ++i)
    {
        clap_param_info info{};
        ASSERT_TRUE (params.get_info (host.plugin(), i, &info));
        SCOPED_TRACE (info.name);
        // A fresh builder for each parameter keeps one parameter's items out of the next one's
        // count.
        MenuBuilder items;
        const clap_context_menu_target target{contextMenuTargetParam, info.id};
        ASSERT_TRUE (menu->populate (host.plugin(), &target, &items.builder));
        ASSERT_EQ (items.items.size(), 1u);
        EXPECT_EQ (items.items[0].label, "Set to default");
        EXPECT_TRUE (items.items[0].enabled);
    }
}

// Tail is first moved to 0.9 through flush so that the return to its default of 0.5 can be seen.
TEST_F (ClapContextMenu, SetToDefaultIsAnEditTheHostRecords)
{
    clap_test::InputEvents in;
    in.addParamValue (0, host.paramId ("Tail"), 0.9);
    host.params().flush (host.plugin(), in.list(), nullptr);
    ASSERT_NEAR (host.paramValue ("Tail"), 0.9, 1e-6);

    MenuBuilder items;
    const auto tail = parameter ("Tail");
    ASSERT_TRUE (menu->populate (host.plugin(), &tail, &items.builder));
    // The action id comes from the populated item, not a fixed number.
    ASSERT_TRUE (menu->perform (host.plugin(), &tail, items.items.at (0).action));
    EXPECT_NEAR (host.paramValue ("Tail"), 0.5, 1e-6);

    // The edit must ask the host for a flush, and that flush must report gesture begin, value and
    // gesture end in that order, so the host records one undoable change.
    EXPECT_GT (host.requestFlushCalls, 0);
    clap_test::OutputEvents out;
    host.params().flush (host.plugin(), nullptr, out.list());
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.events[0].type, eventParamGestureBegin);
    EXPECT_EQ (out.events[1].type, eventParamValue);
    EXPECT_NEAR (out.events[1].value, 0.5, 1e-6);
    EXPECT_EQ (out.events[1].paramId, tail.id);
    EXPECT_EQ (out.events[2].type, eventParamGestureEnd);
}

// The same builder serves the null target and the global target, so the empty list means neither
// call added anything.
TEST_F (ClapContextMenu, RefusesWhatItDidNotOffer)
{
    MenuBuilder items;
    EXPECT_TRUE (menu->populate (host.plugin(), nullptr, &items.builder)) << "the global menu is empty, not an error";
    const clap_context_menu_target global{contextMenuTargetGlobal, 0};
    EXPECT_TRUE (menu->populate (host.plugin(), &global, &items.builder));
    EXPECT_TRUE (items.items.empty());

    const clap_context_menu_target unknown{contextMenuTargetParam, 12345};
    // An unknown parameter id, an unknown target kind (7) and a null builder are each refused with
    // false.
    EXPECT_FALSE (menu->populate (host.plugin(), &unknown, &items.builder));
    const clap_context_menu_target otherKind{7, host.paramId ("Mix")};
    EXPECT_FALSE (menu->populate (host.plugin(), &otherKind, &items.builder));
    EXPECT_FALSE (menu->populate (host.plugin(), &global, nullptr));

    MenuBuilder entriesUnsupported;
    entriesUnsupported.supportsEntries = false;
    const auto mix = parameter ("Mix");
    // With entries unsupported, populate still succeeds but must add nothing.
    EXPECT_TRUE (menu->populate (host.plugin(), &mix, &entriesUnsupported.builder));
    EXPECT_TRUE (entriesUnsupported.items.empty());

    // Each perform is refused: an action never offered, an unknown parameter, a null target and
    // the global target. After all of them Mix still reads 0.4 and no flush was requested.
    EXPECT_FALSE (menu->perform (host.plugin(), &mix, 999));
    EXPECT_FALSE (menu->perform (host.plugin(), &unknown, 1));
    EXPECT_FALSE (menu->perform (host.plugin(), nullptr, 1));
    EXPECT_FALSE (menu->perform (host.plugin(), &global, 1));
    EXPECT_NEAR (host.paramValue ("Mix"), 0.4, 1e-6);
    EXPECT_EQ (host.requestFlushCalls, 0);
}
} // namespace
