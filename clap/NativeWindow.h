#pragma once

#include "clap/abi/Gui.h"

// The window system the editor embeds into: X11 on Linux (NativeWindowX11.cpp), Win32 on
// Windows (NativeWindowWin32.cpp). One of the two files is built.
namespace veltrane::clap
{
// The CLAP window API offered: "x11" or "win32".
const char* nativeWindowApi() noexcept;

// Whether a window can be opened at all in this process (on X11: a display is named).
bool nativeWindowSystemAvailable() noexcept;

// The host's parent window as JUCE's addToDesktop takes it (an X11 Window id or an HWND).
void* nativeParentHandle (const clap_abi::clap_window& window) noexcept;

// Whether the host's set_scale decides the editor's scale (Win32), rather than the desktop's
// own setting that JUCE follows (X11).
bool nativeWindowTakesHostScale() noexcept;
} // namespace veltrane::clap
