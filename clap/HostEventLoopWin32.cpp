#include "clap/HostEventLoop.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <windows.h>

namespace veltrane::clap
{
namespace
{
// For the parameter texts and edits the editor makes; JUCE's own messages need no timer.
constexpr uint32_t timerPeriodMs = 15;

// JUCE itself, shared by all instances. JUCE posts its messages to a hidden window that
// belongs to the thread which started it (the host's main thread), so the host's Win32
// message loop dispatches them with its own; nothing needs pumping from here.
struct SharedSession
{
    SharedSession() { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }

    // JUCE registers its window classes for this module rather than for the host's program,
    // so they go away with the plug-in and never clash with another plug-in's.
    struct ModuleHandle
    {
        ModuleHandle()
        {
            HMODULE module = nullptr;
            if (GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    reinterpret_cast<LPCWSTR> (&timerPeriodMs), &module))
                juce::Process::setCurrentModuleInstanceHandle (module);
        }
    } moduleHandle; // before JUCE starts
    juce::ScopedJuceInitialiser_GUI juce;
};

SharedSession* session = nullptr;
int users = 0;
} // namespace

HostEventLoop::HostEventLoop (const HostExtensions& h) : host (h)
{
    if (users++ == 0)
        session = new SharedSession();
}

HostEventLoop::~HostEventLoop()
{
    stopDriving();
    if (--users == 0)
    {
        delete session;
        session = nullptr;
    }
}

// The host's message loop runs JUCE's, so a window is driven with or without a timer; the
// timer, where the host offers one, only hands the editor's edits to the host promptly.
bool HostEventLoop::startDriving()
{
    if (!timerRegistered && host.timers != nullptr)
        timerRegistered = host.timers->register_timer (host.host, timerPeriodMs, &timerId);
    return true;
}

void HostEventLoop::stopDriving()
{
    if (!timerRegistered)
        return;
    host.timers->unregister_timer (host.host, timerId);
    timerRegistered = false;
}

void HostEventLoop::onTimer (clap_abi::clap_id) {}

void HostEventLoop::onFd (int, uint32_t) {}

void HostEventLoop::dispatchPendingMessages() {}
} // namespace veltrane::clap
