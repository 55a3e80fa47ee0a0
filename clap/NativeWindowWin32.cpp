#include "clap/NativeWindow.h"

namespace veltrane::clap
{
const char* nativeWindowApi() noexcept { return clap_abi::windowApiWin32; }

bool nativeWindowSystemAvailable() noexcept { return true; }

void* nativeParentHandle (const clap_abi::clap_window& window) noexcept { return window.win32; }

// Hosts on Windows tell the plug-in the monitor's scale; the editor's size is in physical pixels.
bool nativeWindowTakesHostScale() noexcept { return true; }
} // namespace veltrane::clap
