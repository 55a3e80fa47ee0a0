#pragma once

#include "clap/HostExtensions.h"

namespace veltrane::clap
{
// Runs JUCE's event loop on the host's main thread: that thread becomes JUCE's message
// thread. On Linux (HostEventLoop.cpp), while the instance's editor is open, the host's timer
// dispatches pending messages and JUCE's file descriptors (its message queue, the X11
// connection) are watched by the host when it offers posix-fd-support. On Windows
// (HostEventLoopWin32.cpp) JUCE's messages go to a window of that thread, which the host's own
// message loop serves. Without an editor nothing stays registered with the host.
// One per plug-in instance, created in init and destroyed with the instance, both on the
// main thread. JUCE stays initialised while any instance lives.
class HostEventLoop
{
public:
    explicit HostEventLoop (const HostExtensions& host);
    ~HostEventLoop();

    // For an editor: registers the timer and hands JUCE's descriptors to the host. False when
    // nothing would drive a window (on Linux: the host has no timer).
    bool startDriving();
    // When the editor has gone: dispatches what it left behind, then unregisters everything.
    void stopDriving();
    bool isDriven() const noexcept { return timerRegistered; }

    void onTimer (clap_abi::clap_id timerId);
    void onFd (int fd, uint32_t flags);

    // Dispatches what JUCE has pending on its queue and its file descriptors.
    static void dispatchPendingMessages();

    const HostExtensions& host;

private:
    clap_abi::clap_id timerId = clap_abi::invalidId;
    bool timerRegistered = false;
};
} // namespace veltrane::clap
