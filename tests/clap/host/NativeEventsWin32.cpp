#include "NativeEvents.h"

#include <windows.h>

namespace clap_test
{
void dispatchNativeEvents (const clap_abi::clap_plugin&, const std::set<int>&)
{
    // Bounded, as a host's loop returns to its own work between messages.
    MSG message;
    for (int i = 0; i < 256 && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}
} // namespace clap_test
