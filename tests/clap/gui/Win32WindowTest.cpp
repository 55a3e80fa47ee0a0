// The editor embedded in a host's Win32 window, through the binary interface only. Runs under
// Wine on Xvfb in CI. JUCE 7 on Windows repaints when DXGI reports a vertical blank, which
// Wine does not implement; the tests therefore ask Windows itself to repaint the editor
// (RedrawWindow), which paints the editor's current state at once.
// With VELTRANE_EDITOR_PICTURE=FILE.ppm the default window's picture is written there, for
// comparison with the Linux build's (scripts/test-windows.sh).

#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "tests/support/PollUntil.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace clap_abi;

// A host's top-level window, for the plug-in to embed its editor in.
class ParentWindow
{
public:
    // Every construction registers the same class name; a later registration fails because the
    // class already exists, and CreateWindowExW still finds it. WS_POPUP has no frame, so the
    // client area is the full width and height.
    ParentWindow (int width, int height)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"VeltraneTestHostWindow";
        RegisterClassW (&windowClass);
        window = CreateWindowExW (0, windowClass.lpszClassName, L"Veltrane test host", WS_POPUP | WS_VISIBLE, 0, 0,
                                  width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    // The window is destroyed with the object, so it must outlive the plug-in's editor window
    // inside it.
    ~ParentWindow() { DestroyWindow (window); }

    HWND handle() const { return window; }
    // The first child window is the embedded editor; this is null while none exists.
    HWND child() const { return GetWindow (window, GW_CHILD); }

private:
    HWND window = nullptr;
};

struct Size
{
    int width = 0, height = 0;
    bool operator== (const Size&) const = default;
};

Size clientSize (HWND window)
{
    RECT r{};
    // A null window, or a failed query, gives a 0x0 size.
    if (window == nullptr || !GetClientRect (window, &r))
        return {};
    return {r.right - r.left, r.bottom - r.top};
}

// The window's pixels as 0xRRGGBB, row by row, read back from what was painted.
std::vector<uint32_t> pixelsOf (HWND window, Size size)
{
    std::vector<uint32_t> pixels;
    // A zero or negative size returns no pixels, and the callers then count no colours.
    if (size.width <= 0 || size.height <= 0)
        return pixels;
    HDC source = GetDC (window);
    HDC memory = CreateCompatibleDC (source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr)
    {
        // The previous object is selected back before the bitmap is deleted, because GDI does not
        // delete a bitmap that is still selected into a device context.
        HGDIOBJ previous = SelectObject (memory, bitmap);
        // The window's pixels are copied into the DIB section, whose memory is then read directly.
        if (BitBlt (memory, 0, 0, size.width, size.height, source, 0, 0, SRCCOPY))
        {
            const auto* begin = static_cast<const uint32_t*> (bits);
            pixels.assign (begin, begin + (size_t)size.width * (size_t)size.height);
            for (auto& p : pixels)
                p &= 0xFFFFFFu;
        }
        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }
    DeleteDC (memory);
    ReleaseDC (window, source);
    return pixels;
}

// Distinct colours on a coarse grid: 1 for an unpainted window.
int colourCount (HWND window)
{
    const auto size = clientSize (window);
    const auto pixels = pixelsOf (window, size);
    std::set<uint32_t> colours;
    // Only every 8th pixel of every 8th row is sampled. A window with no pixels, such as a null
    // child, gives 0 colours.
    for (int y = 0; y < size.height && !pixels.empty(); y += 8)
        for (int x = 0; x < size.width; x += 8)
            colours.insert (pixels[(size_t)y * (size_t)size.width + (size_t)x]);
    return (int)colours.size();
}

bool writePicture (HWND window, const char* path)
{
    const auto size = clientSize (window);
    const auto pixels = pixelsOf (window, size);
    FILE* file = std::fopen (path, "wb");
    if (file == nullptr || pixels.empty())
        return file != nullptr && std::fclose (file) != 0;
    // The binary PPM header (P6) gives the width, the height and the maximum value 255, followed
    // by three bytes per pixel.
    std::fprintf (file, "P6\n%d %d\n255\n", size.width, size.height);
    for (uint32_t p : pixels)
    {
        // Red, green and blue are taken from bits 16, 8 and 0 of the 0xRRGGBB value.
        const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
        std::fwrite (rgb, 1, 3, file);
    }
    return std::fclose (file) == 0;
}

void forceRepaint (HWND window)
{
    // RDW_UPDATENOW paints before the call returns, and RDW_ALLCHILDREN includes windows nested
    // inside the given one.
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

class Win32Window : public ::testing::Test
{
protected:
    // parent is declared before host, so members are destroyed in reverse order and the parent
    // window outlives the plug-in instance.
    ParentWindow parent{1700, 1100};
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    const clap_plugin_gui* gui = nullptr;

    void SetUp() override
    {
        ASSERT_NE (parent.handle(), nullptr);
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
        ASSERT_TRUE (gui->create (host.plugin(), windowApiWin32, false));
        clap_window window{};
        window.api = windowApiWin32;
        window.win32 = parent.handle();
        ASSERT_TRUE (gui->set_parent (host.plugin(), &window));
        ASSERT_TRUE (gui->show (host.plugin()));
        // Only the existence of a child window is awaited here, not its size or its painting.
        ASSERT_TRUE (pumpUntil ([&] { return parent.child() != nullptr; })) << "no embedded window";
    }

    bool paints()
    {
        return pumpUntil (
            [&]
            {
                // The repaint is forced on every poll turn, so each colour count sees the editor's
                // current drawing. More than 4 colours counts as painted.
                forceRepaint (parent.child());
                return colourCount (parent.child()) > 4;
            });
    }

    Size reportedSize()
    {
        uint32_t w = 0, h = 0;
        // EXPECT rather than ASSERT is used, so a failed query reports a failure and returns 0x0.
        EXPECT_TRUE (gui->get_size (host.plugin(), &w, &h));
        return {(int)w, (int)h};
    }
};

TEST_F (Win32Window, OnlyEmbeddedWin32WindowsAreOffered)
{
    EXPECT_TRUE (gui->is_api_supported (host.plugin(), windowApiWin32, false));
    EXPECT_FALSE (gui->is_api_supported (host.plugin(), windowApiWin32, true));
    EXPECT_FALSE (gui->is_api_supported (host.plugin(), windowApiX11, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (host.plugin(), &api, &floating));
    EXPECT_STREQ (api, windowApiWin32);
    EXPECT_FALSE (floating);
    EXPECT_FALSE (gui->create (host.plugin(), windowApiX11, false));
    // Windows builds offer no posix-fd-support extension.
    EXPECT_EQ (host.plugin()->get_extension (host.plugin(), extPosixFdSupport), nullptr);
}

TEST_F (Win32Window, OpensEmbeddedAtItsOwnSizeAndPaints)
{
    open();
    // The editor opens at 980x640, and the embedded window must reach that client size.
    EXPECT_EQ (reportedSize(), (Size{980, 640}));
    EXPECT_TRUE (pumpUntil ([&] { return clientSize (parent.child()) == Size{980, 640}; }));
    EXPECT_TRUE (IsWindowVisible (parent.child()));
    EXPECT_TRUE (paints()) << "nothing painted";
    // The picture is written only when the environment variable names a file.
    if (const char* path = std::getenv ("VELTRANE_EDITOR_PICTURE"))
    {
        EXPECT_TRUE (writePicture (parent.child(), path));
    }
    // A second create fails while the window exists.
    EXPECT_FALSE (gui->create (host.plugin(), windowApiWin32, false)) << "one window per instance";

    ASSERT_TRUE (gui->hide (host.plugin()));
    EXPECT_TRUE (pumpUntil ([&] { return !IsWindowVisible (parent.child()); }));
    ASSERT_TRUE (gui->show (host.plugin()));
    EXPECT_TRUE (pumpUntil ([&] { return IsWindowVisible (parent.child()); }));
}

TEST_F (Win32Window, ResizesWithinItsLimits)
{
    open();
    uint32_t w = 100, h = 100;
    ASSERT_TRUE (gui->adjust_size (host.plugin(), &w, &h));
    // 100x100 rises to the minimum 860x560.
    EXPECT_EQ ((Size{(int)w, (int)h}), (Size{860, 560}));
    w = 5000, h = 5000;
    ASSERT_TRUE (gui->adjust_size (host.plugin(), &w, &h));
    // 5000x5000 falls to the maximum 1600x1040.
    EXPECT_EQ ((Size{(int)w, (int)h}), (Size{1600, 1040}));

    ASSERT_TRUE (gui->set_size (host.plugin(), 1200, 800));
    EXPECT_TRUE (pumpUntil ([&] { return clientSize (parent.child()) == Size{1200, 800}; }));
    EXPECT_EQ (reportedSize(), (Size{1200, 800}));
    EXPECT_TRUE (paints());
}

// High-DPI screens: the host's scale makes the physical window larger, the limits with it.
TEST_F (Win32Window, FollowsTheHostsScale)
{
    ASSERT_TRUE (gui->create (host.plugin(), windowApiWin32, false));
    // A scale of 0 and a NaN scale are both refused.
    EXPECT_FALSE (gui->set_scale (host.plugin(), 0.0));
    EXPECT_FALSE (gui->set_scale (host.plugin(), std::nan ("")));
    ASSERT_TRUE (gui->set_scale (host.plugin(), 1.5));
    // The scale is set before set_parent, and the size reported at 1.5 is the default 980x640
    // scaled: 1470x960.
    EXPECT_EQ (reportedSize(), (Size{1470, 960}));
    clap_window window{};
    window.api = windowApiWin32;
    window.win32 = parent.handle();
    ASSERT_TRUE (gui->set_parent (host.plugin(), &window));
    ASSERT_TRUE (gui->show (host.plugin()));
    EXPECT_TRUE (pumpUntil (
        [&] {
            return clientSize (parent.child()) == Size{1470, 960};
        }))
        << clientSize (parent.child()).width << "x" << clientSize (parent.child()).height;
    uint32_t w = 100, h = 100;
    ASSERT_TRUE (gui->adjust_size (host.plugin(), &w, &h));
    // The minimum scales too: 860x560 times 1.5 is 1290x840.
    EXPECT_EQ ((Size{(int)w, (int)h}), (Size{1290, 840}));
    EXPECT_TRUE (paints());
}

TEST_F (Win32Window, GoesAwayWithTheInstanceOrOnDestroy)
{
    open();
    gui->destroy (host.plugin());
    // After gui destroy, the child window goes once the main loop has run.
    EXPECT_TRUE (pumpUntil ([&] { return parent.child() == nullptr; }));
    open();
    host.destroy();
    // Destroying the instance removes the child window at once, without a loop turn.
    EXPECT_EQ (parent.child(), nullptr);
}

// Without host timers the host's message loop still runs the editor on Windows.
TEST (Win32WindowWithoutTimers, OpensAndPaints)
{
    ParentWindow parent (1000, 700);
    clap_test::TestHost host (clap_test::veltraneLibrary().factory(), {.timers = false});
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    const auto* gui = host.extension<clap_plugin_gui> (extGui);
    ASSERT_TRUE (gui->create (plugin, windowApiWin32, false));
    clap_window window{};
    window.api = windowApiWin32;
    window.win32 = parent.handle();
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));
    // Each turn pumps the host's main loop and forces a repaint before the colours are counted
    // again.
    EXPECT_TRUE (veltrane::test::pollUntil ([&] { return colourCount (parent.child()) > 4; },
                                            [&]
                                            {
                                                host.runMainLoop();
                                                forceRepaint (parent.child());
                                            }));
}
} // namespace
