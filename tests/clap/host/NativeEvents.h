#pragma once

#include "clap/abi/Core.h"

#include <set>

namespace clap_test
{
// The platform's part of one turn of a host's main loop. Linux (NativeEventsPosix.cpp): the
// registered file descriptors that are ready go to the plug-in's posix-fd-support. Windows
// (NativeEventsWin32.cpp): the thread's pending window messages are dispatched, which is
// where JUCE's messages and window painting run.
void dispatchNativeEvents (const clap_abi::clap_plugin& plugin, const std::set<int>& fds);
} // namespace clap_test
