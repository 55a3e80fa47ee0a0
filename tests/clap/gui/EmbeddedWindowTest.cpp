/*
 * Tests the editor embedded in an X11 parent window through the CLAP gui extension only, as a
 * Linux host would use it. The fixture creates the instance and looks up the gui interface. open()
 * calls create, set_parent and show in that order, then runs the host's main loop until exactly
 * one child window appears. Other tests check which window APIs are offered, the size limits,
 * hiding and showing, and the timer and file descriptors the plug-in registers with the host. They
 * also check that the instance cleans up after destroy and that two instances share one event
 * loop.
 */
#include "XParentWindow.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace
{
using namespace clap_abi;

// Each entry in /proc/self/fd is an open descriptor, so a leak shows as a growing count. The
// directory iterator's own descriptor is counted on every call alike.
int openFileDescriptors() { return (int)std::distance (std::filesystem::directory_iterator ("/proc/self/fd"), {}); }

class ClapWindow : public ::testing::Test
{
protected:
    // The host's window outlives the plug-in, as hosts close the editor before its parent.
    clap_test::XParentWindow parent{1700, 1100};
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    // The gui interface is fetched in SetUp and stays null until then.
    const clap_plugin_gui* gui = nullptr;

    void SetUp() override
    {
        ASSERT_NE (host.create(), nullptr);
        gui = host.extension<clap_plugin_gui> (extGui);
        ASSERT_NE (gui, nullptr);
    }

    // Runs the host's main loop until `done` holds or the window deadline passes.
    bool pumpUntil (const std::function<bool()>& done)
    {
        return veltrane::test::pollUntil (done, [&] { host.runMainLoop(); });
    }

    void open()
    {
        // Only a non-floating X11 window is asked for.
        ASSERT_TRUE (gui->create (host.plugin(), windowApiX11, false));
        clap_window window{};
        window.api = windowApiX11;
        window.x11 = parent.id();
        ASSERT_TRUE (gui->set_parent (host.plugin(), &window));
        ASSERT_TRUE (gui->show (host.plugin()));
        ASSERT_TRUE (pumpUntil ([&] { return parent.children().size() == 1; })) << "no embedded window";
    }

    std::pair<uint32_t, uint32_t> size()
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui->get_size (host.plugin(), &w, &h));
        return {w, h};
    }

    bool embeddedWindowIs (uint32_t w, uint32_t h)
    {
        const auto children = parent.children();
        // Exactly one child is required, so an extra or missing window fails the check.
        if (children.size() != 1)
            return false;
        const auto g = parent.geometry (children[0]);
        // The child must be mapped and exactly the given size.
        return g.mapped && g.width == (int)w && g.height == (int)h;
    }
};

TEST_F (ClapWindow, OnlyEmbeddedX11WindowsAreOffered)
{
    EXPECT_TRUE (gui->is_api_supported (host.plugin(), windowApiX11, false));
    // The same API with floating set to true is refused.
    EXPECT_FALSE (gui->is_api_supported (host.plugin(), windowApiX11, true));
    EXPECT_FALSE (gui->is_api_supported (host.plugin(), "wayland", false));
    EXPECT_FALSE (gui->is_api_supported (host.plugin(), "cocoa", false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (host.plugin(), &api, &floating));
    EXPECT_STREQ (api, windowApiX11);
    EXPECT_FALSE (floating);
    // Floating or non-X11 creation is refused before any window exists.
    EXPECT_FALSE (gui->create (host.plugin(), windowApiX11, true));
    EXPECT_FALSE (gui->create (host.plugin(), "win32", false));
}

// A host with timers but without posix-fd-support: the timer alone runs JUCE's event loop,
// so the window still appears, follows a resize and goes away again.
TEST (ClapWindowTimerOnly, IsDrivenByTheHostTimerAlone)
{
    clap_test::XParentWindow parent (1700, 1100);
    clap_test::TestHost host (clap_test::veltraneLibrary().factory(), {.fds = false});
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    const auto* gui = host.extension<clap_plugin_gui> (extGui);
    ASSERT_TRUE (gui->create (plugin, windowApiX11, false));

    clap_window window{};
    // The handle is a valid X11 window, but the API name is "cocoa", so set_parent must refuse on
    // the name alone.
    window.api = "cocoa";
    window.x11 = parent.id();
    EXPECT_FALSE (gui->set_parent (plugin, &window)) << "only X11 windows can be parents";
    window.api = windowApiX11;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));

    const auto pumpUntil = [&] (const std::function<bool()>& done)
    { return veltrane::test::pollUntil (done, [&] { host.runMainLoop(); }); };
    const auto embeddedSize = [&]
    {
        const auto children = parent.children();
        // When there is not exactly one child, a default Geometry is returned, so the size checks
        // below cannot match.
        return children.size() == 1 ? parent.geometry (children[0]) : clap_test::XParentWindow::Geometry{};
    };
    EXPECT_TRUE (pumpUntil ([&] { return embeddedSize().mapped; }));
    EXPECT_TRUE (pumpUntil ([&] { return parent.colourCount (parent.children().at (0)) > 4; }))
        << "the editor must paint, which takes JUCE's event loop";
    ASSERT_TRUE (gui->set_size (plugin, 1000, 700));
    EXPECT_TRUE (pumpUntil ([&] { return embeddedSize().width == 1000 && embeddedSize().height == 700; }));
    // This host offers no posix-fd-support, so no descriptors may be registered with it.
    EXPECT_TRUE (host.fds.empty());

    gui->destroy (plugin);
    // After destroy, pumping the timer alone is enough to remove the child window.
    EXPECT_TRUE (pumpUntil ([&] { return parent.children().empty(); }));
}

TEST (ClapWindowWithoutTimers, IsNotOpenedWhenTheHostCannotDriveIt)
{
    clap_test::XParentWindow parent (1000, 700);
    clap_test::TestHost host (clap_test::veltraneLibrary().factory(), {.timers = false});
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    const auto* gui = host.extension<clap_plugin_gui> (extGui);
    ASSERT_NE (gui, nullptr);
    // Hosts probe with instances that have no host extensions at all, so X11 stays supported.
    EXPECT_TRUE (gui->is_api_supported (plugin, windowApiX11, false));
    EXPECT_FALSE (gui->create (plugin, windowApiX11, false));
    uint32_t width = 0, height = 0;
    // With no window created, get_size fails.
    EXPECT_FALSE (gui->get_size (plugin, &width, &height));
    EXPECT_TRUE (parent.children().empty());
}

TEST_F (ClapWindow, OpensEmbeddedAtItsOwnSize)
{
    open();
    const auto [w, h] = size();
    EXPECT_EQ (w, 980u);
    EXPECT_EQ (h, 640u);
    // The structured bindings are copied into init-captures, because C++17 lambdas cannot capture
    // structured bindings directly.
    EXPECT_TRUE (pumpUntil ([&, w = w, h = h] { return embeddedWindowIs (w, h); }));
    EXPECT_TRUE (pumpUntil ([&] { return parent.colourCount (parent.children().at (0)) > 4; })) << "nothing painted";
    // An open editor must have given the host descriptors to watch.
    EXPECT_FALSE (host.fds.empty()) << "JUCE's event loop is watched through the host";
    // set_transient is refused for this embedded window.
    EXPECT_FALSE (gui->set_transient (host.plugin(), nullptr));
    // The test checks no result of suggest_title, only that the call can be made.
    gui->suggest_title (host.plugin(), "Track 1");
    // A second create on an instance that already has a window fails.
    EXPECT_FALSE (gui->create (host.plugin(), windowApiX11, false)) << "one window per instance";
}

TEST_F (ClapWindow, ResizesWithinItsLimits)
{
    open();
    clap_gui_resize_hints hints{};
    ASSERT_TRUE (gui->get_resize_hints (host.plugin(), &hints));
    ASSERT_TRUE (gui->can_resize (host.plugin())) << "the editor must be resizable";
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically);

    const struct
    {
        uint32_t w, h, expectedW, expectedH;
    } cases[] = {
        {100, 100, 860, 560},   {5000, 5000, 1600, 1040}, {1200, 800, 1200, 800},
        {860, 1040, 860, 1040}, {1599, 561, 1599, 561},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + "x" + std::to_string (c.h));
        uint32_t w = c.w, h = c.h;
        ASSERT_TRUE (gui->adjust_size (host.plugin(), &w, &h));
        // If the editor keeps its aspect ratio, the exact expected sizes do not apply, so only the
        // range is checked.
        if (hints.preserve_aspect_ratio)
        {
            EXPECT_TRUE (w >= 860 && w <= 1600 && h >= 560 && h <= 1040);
            continue;
        }
        EXPECT_EQ (w, c.expectedW);
        EXPECT_EQ (h, c.expectedH);
        EXPECT_TRUE (gui->set_size (host.plugin(), w, h));
        EXPECT_EQ (size(), std::make_pair (w, h));
        EXPECT_TRUE (pumpUntil ([&, w = w, h = h] { return embeddedWindowIs (w, h); }));
    }

    // 300x200 is below both minimums, so set_size reports false, and the size afterwards must
    // still lie within the limits.
    EXPECT_FALSE (gui->set_size (host.plugin(), 300, 200)) << "a size outside the limits is not taken as asked";
    const auto [w, h] = size();
    EXPECT_TRUE (w >= 860 && w <= 1600 && h >= 560 && h <= 1040);
    EXPECT_TRUE (host.resizeRequests.empty()) << "sizes the host set are not requested back";
}

TEST_F (ClapWindow, HidesAndShowsAgain)
{
    open();
    const auto [w, h] = size();
    ASSERT_TRUE (gui->hide (host.plugin()));
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto children = parent.children();
            // Hidden means the child window is either gone or unmapped.
            return children.empty() || !parent.geometry (children[0]).mapped;
        }));
    ASSERT_TRUE (gui->show (host.plugin()));
    // Showing again must bring back the size the editor had before it was hidden.
    EXPECT_TRUE (pumpUntil ([&, w = w, h = h] { return embeddedWindowIs (w, h); }));
}

TEST_F (ClapWindow, ARightClickOnAKnobPopsUpTheHostsMenuForItsParameter)
{
    open();
    const auto embedded = parent.children().at (0);
    ASSERT_TRUE (pumpUntil ([&] { return parent.colourCount (embedded) > 4; }));
    // Menus are allowed only from this point, so the right click can ask the host for one.
    host.hostCanPopUpMenus = true;
    // Button 3 is the right mouse button in X11.
    parent.click (embedded, 661, 568, 3); // the middle of MIX in the editor's own size
    ASSERT_TRUE (pumpUntil ([&] { return !host.menuPopups.empty(); })) << "no menu asked for";
    EXPECT_EQ (host.menuPopups[0].kind, (uint32_t)contextMenuTargetParam);
    EXPECT_EQ (host.menuPopups[0].id, host.paramId ("Mix"));
    // Mix must still read 0.4 after the click.
    EXPECT_NEAR (host.paramValue ("Mix"), 0.4, 1e-6) << "the click does not turn the knob";
}

TEST_F (ClapWindow, RegistersNothingWithTheHostWhileNoEditorIsOpen)
{
    // Before open, the instance must have registered nothing with the host.
    EXPECT_TRUE (host.timers.empty()) << "an instance without a window needs no timer";
    EXPECT_TRUE (host.fds.empty());
    open();
    // An open editor registers exactly one timer.
    EXPECT_EQ (host.timers.size(), 1u);
    EXPECT_FALSE (host.fds.empty());
    gui->destroy (host.plugin());
    EXPECT_TRUE (host.timers.empty()) << "the editor's timer goes with it";
    EXPECT_TRUE (host.fds.empty()) << "and so do JUCE's file descriptors";
    // The host records no calls made on the wrong thread during open or destroy.
    EXPECT_TRUE (host.threadViolations.empty());
}

TEST_F (ClapWindow, ClosesAndReopensWithoutLeaks)
{
    const auto cycle = [&]
    {
        open();
        EXPECT_TRUE (pumpUntil ([&] { return parent.colourCount (parent.children().at (0)) > 4; })) << "not painted";
        // Right after destroy, timers and descriptors must already be unregistered, before any
        // further loop turn.
        gui->destroy (host.plugin());
        EXPECT_TRUE (host.timers.empty());
        EXPECT_TRUE (host.fds.empty());
        // The host's own loop keeps running; the parent window shows the editor has gone.
        EXPECT_TRUE (veltrane::test::pollUntil ([&] { return parent.children().empty(); }, [] {}))
            << "the window must go with the editor";
    };
    cycle();
    // The baseline is taken after one full cycle, so only growth across the four later cycles
    // counts as a leak.
    const int descriptorsAfterFirst = openFileDescriptors();
    for (int i = 0; i < 4; ++i)
        cycle();
    EXPECT_EQ (openFileDescriptors(), descriptorsAfterFirst);

    uint32_t w = 0, h = 0;
    // After destroy, get_size fails just as before any create.
    EXPECT_FALSE (gui->get_size (host.plugin(), &w, &h)) << "no window, no size";
    gui->destroy (host.plugin()); // a second destroy is harmless
    EXPECT_TRUE (host.timers.empty());

    // Destroying the instance after its editor has gone leaves nothing registered.
    host.destroy();
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (host.fds.empty());
}

TEST_F (ClapWindow, TwoInstancesShareTheEventLoop)
{
    clap_test::TestHost second (clap_test::veltraneLibrary().factory());
    ASSERT_NE (second.create(), nullptr);
    open();
    // The second host has no window yet, so it must not be given descriptors even while the first
    // editor is open.
    EXPECT_TRUE (second.fds.empty()) << "an instance without a window is not asked to watch anything";

    const auto* gui2 = second.extension<clap_plugin_gui> (extGui);
    ASSERT_TRUE (gui2->create (second.plugin(), windowApiX11, false));
    clap_window window{};
    window.api = windowApiX11;
    window.x11 = parent.id();
    ASSERT_TRUE (gui2->set_parent (second.plugin(), &window));
    ASSERT_TRUE (gui2->show (second.plugin()));
    // Opening a second editor does not register the descriptors a second time; the first host
    // already watches them.
    EXPECT_TRUE (second.fds.empty()) << "JUCE's descriptors are watched by one host only";

    host.destroy(); // the instance whose host watched JUCE's descriptors goes first
    // When the watching instance is destroyed, the descriptors move to the host of the remaining
    // window.
    EXPECT_FALSE (second.fds.empty()) << "the remaining window's host takes the descriptors over";
    EXPECT_TRUE (host.fds.empty());
    EXPECT_TRUE (
        veltrane::test::pollUntil ([&] { return parent.children().size() == 1; }, [&] { second.runMainLoop(); }));
    gui2->destroy (second.plugin());
    EXPECT_TRUE (second.fds.empty());
    EXPECT_TRUE (second.timers.empty());
}
} // namespace
