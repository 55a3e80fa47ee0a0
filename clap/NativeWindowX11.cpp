/*
 * Answers the native-window queries for X11: a window is possible only when DISPLAY is set and
 * non-empty, and the desktop, not the host, sets the scale.
 */
#include "clap/NativeWindow.h"

#include <cstdlib>

namespace veltrane::clap
{
const char* nativeWindowApi() noexcept { return clap_abi::windowApiX11; }

bool nativeWindowSystemAvailable() noexcept
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

void* nativeParentHandle (const clap_abi::clap_window& window) noexcept { return reinterpret_cast<void*> (window.x11); }

bool nativeWindowTakesHostScale() noexcept { return false; }
} // namespace veltrane::clap
