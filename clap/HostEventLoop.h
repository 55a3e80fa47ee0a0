#pragma once

#include "clap/HostExtensions.h"

namespace veltrane::clap
{
// Runs JUCE's event loop on the host's main thread: that thread becomes JUCE's message
// thread. On Linux (HostEventLoop.cpp) the host's timer dispatches pending messages, and
// JUCE's file descriptors (its message queue, the X11 connection) are watched by the host
// when it offers posix-fd-support. On Windows (HostEventLoopWin32.cpp) JUCE's messages go
// to a window of that thread, which the host's own message loop serves.
// One per plug-in instance, created in init and destroyed with the instance, both on the
// main thread. JUCE stays initialised while any instance lives.
class HostEventLoop
{
public:
    explicit HostEventLoop (const HostExtensions& host);
    ~HostEventLoop ();

    // False when nothing would drive a window (on Linux: the host has no timer); then
    // none is offered.
    bool isDriven () const noexcept;

    void onTimer (clap_abi::clap_id timerId);
    void onFd (int fd, uint32_t flags);

    // Dispatches what JUCE has pending on its queue and its file descriptors.
    static void dispatchPendingMessages ();

    const HostExtensions& host;

private:
    clap_abi::clap_id timerId = clap_abi::invalidId;
    bool timerRegistered = false;
};
} // namespace veltrane::clap
