#pragma once

#include <vector>

// Xlib stays out of this header: its macros (None, Bool) break other headers.
struct _XDisplay;

namespace clap_test
{
// A host's window on the X server of $DISPLAY, for the plug-in to embed its editor in.
class XParentWindow
{
public:
    XParentWindow (int width, int height);
    ~XParentWindow();

    unsigned long id() const { return window; }
    std::vector<unsigned long> children();
    struct Geometry
    {
        int width = 0, height = 0;
        bool mapped = false;
    };
    Geometry geometry (unsigned long child);
    // Distinct colours on a coarse grid over the window: 1 for an unpainted window.
    int colourCount (unsigned long child);
    // Presses and releases a mouse button at a point of a child window, as the X server
    // reports a user's click to the window under the pointer.
    void click (unsigned long child, int x, int y, unsigned button);
    // Writes the child's pixels as a binary PPM file (24-bit visuals).
    bool savePicture (unsigned long child, const char* path);
    void sync();

private:
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};
} // namespace clap_test
