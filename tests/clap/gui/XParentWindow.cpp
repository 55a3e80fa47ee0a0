/*
 * Creates a top-level X window on its own display connection and maps it, so a plug-in can embed
 * its editor in it. Tests then look at the embedded children through the same connection: they
 * list them, read their size and visibility, count sampled colours, write a PPM picture, or send
 * them synthetic clicks. XSync calls make each query or sent event wait until the server has
 * handled the earlier requests. The constructor throws when no display can be opened, so every
 * other method can assume an open connection.
 */
#include "XParentWindow.h"

#include <X11/Xlib.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <set>
#include <stdexcept>

namespace clap_test
{
XParentWindow::XParentWindow (int width, int height)
{
    // A null name makes Xlib use $DISPLAY. Throwing on failure means no object ever holds a null
    // connection.
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        throw std::runtime_error ("no X display; run under gui/with-xvfb.sh");
    const int screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned)width, (unsigned)height, 0,
                                  BlackPixel (display, screen), WhitePixel (display, screen));
    // XSync waits until the server has created and mapped the window, so id() can be handed to
    // another connection at once.
    XMapWindow (display, window);
    XSync (display, False);
}

XParentWindow::~XParentWindow()
{
    // The window is destroyed first because destroying it needs the connection still open.
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

void XParentWindow::sync() { XSync (display, False); }

std::vector<unsigned long> XParentWindow::children()
{
    // Syncing first makes the server handle this connection's pending requests before the tree is
    // read.
    sync();
    Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> result;
    // XQueryTree returns 0 on failure, and the list is null when there are no children; both cases
    // give an empty result.
    if (XQueryTree (display, window, &root, &parent, &list, &count) != 0 && list != nullptr)
    {
        result.assign (list, list + count);
        XFree (list);
    }
    return result;
}

XParentWindow::Geometry XParentWindow::geometry (unsigned long child)
{
    XWindowAttributes attributes{};
    // On failure the default Geometry comes back: 0 by 0 and not mapped.
    if (XGetWindowAttributes (display, child, &attributes) == 0)
        return {};
    // IsViewable holds only when the window and all its ancestors are mapped.
    return {attributes.width, attributes.height, attributes.map_state == IsViewable};
}
} // namespace clap_test

namespace clap_test
{
int XParentWindow::colourCount (unsigned long child)
{
    const auto g = geometry (child);
    // A zero-size or unreadable window counts 0 colours, unlike the 1 of an unpainted window.
    if (g.width <= 0 || g.height <= 0)
        return 0;
    XImage* image = XGetImage (display, child, 0, 0, (unsigned)g.width, (unsigned)g.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    std::set<unsigned long> colours;
    // Only every eighth pixel in each direction is sampled. A 100 by 50 window gives 13 columns by
    // 7 rows, which is 91 samples.
    for (int y = 0; y < g.height; y += 8)
        for (int x = 0; x < g.width; x += 8)
            colours.insert (XGetPixel (image, x, y));
    XDestroyImage (image);
    return (int)colours.size();
}

bool XParentWindow::savePicture (unsigned long child, const char* path)
{
    const auto g = geometry (child);
    // No image is taken for a zero-size window. Without an image the file is never opened, and the
    // result is false.
    XImage* image = g.width > 0 && g.height > 0
                        ? XGetImage (display, child, 0, 0, (unsigned)g.width, (unsigned)g.height, AllPlanes, ZPixmap)
                        : nullptr;
    FILE* file = image != nullptr ? std::fopen (path, "wb") : nullptr;
    bool written = file != nullptr;
    if (written)
    {
        // PPM header: magic P6, then width, height and a maximum sample of 255, followed by raw
        // RGB bytes.
        std::fprintf (file, "P6\n%d %d\n255\n", g.width, g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                const unsigned long p = XGetPixel (image, x, y);
                // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; the cast
                // to unsigned char drops the higher bits.
                const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
                std::fwrite (rgb, 1, 3, file);
            }
        // The result depends on fclose, so a write failure that only shows when the buffer is
        // flushed still returns false.
        written = std::fclose (file) == 0;
    }
    if (image != nullptr)
        XDestroyImage (image);
    return written;
}
} // namespace clap_test

namespace clap_test
{
void XParentWindow::click (unsigned long child, int x, int y, unsigned button)
{
    // Press, then release, as two separate events sent in that order.
    for (const int type : {ButtonPress, ButtonRelease})
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = child;
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.subwindow = 0;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.same_screen = True;
        event.xbutton.button = button;
        // A release carries the state of the button that was down.
        event.xbutton.state = type == ButtonRelease ? (Button1Mask << (button - 1)) : 0;
        // With propagate set to True, the server passes the event on to ancestors if the child
        // does not select it. Each event type is sent under its own mask.
        XSendEvent (display, child, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // Flushes both sent events to the server before the method returns.
    XSync (display, False);
}
} // namespace clap_test
