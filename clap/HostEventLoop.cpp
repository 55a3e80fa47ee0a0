#include "clap/HostEventLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace juce
{
// Defined by juce_events on Linux; dispatches one round of ready file descriptors.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace veltrane::clap
{
namespace
{
// Fast enough for smooth meters; JUCE's own timers run on top of this.
constexpr uint32_t timerPeriodMs = 15;

// What all instances share: JUCE itself and the file descriptors handed to a host, the host
// of one instance whose editor is open. Touched only on the main thread, except
// fdCallbacksChanged.
class SharedLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    SharedLoop()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~SharedLoop() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        unregisterAllFds();
    }

    void attach (HostEventLoop& loop)
    {
        loops.push_back (&loop);
        syncFds();
    }

    void detach (HostEventLoop& loop)
    {
        if (fdOwner == &loop)
        {
            unregisterAllFds();
            fdOwner = nullptr;
        }
        loops.erase (std::remove (loops.begin(), loops.end(), &loop), loops.end());
        syncFds();
    }

    void syncFdsIfChanged()
    {
        if (fdsChanged.exchange (false))
            syncFds();
    }

    static SharedLoop* instance;
    static int users;

private:
    void fdCallbacksChanged() override
    {
        // JUCE may open its X11 connection on any thread; the host is told on the main thread.
        fdsChanged = true;
        if (juce::MessageManager::existsAndIsCurrentThread())
            syncFdsIfChanged();
    }

    void syncFds()
    {
        if (fdOwner == nullptr)
        {
            const auto withFds =
                std::find_if (loops.begin(), loops.end(), [] (auto* loop) { return loop->host.fds != nullptr; });
            if (withFds == loops.end())
                return;
            fdOwner = *withFds;
        }
        const auto& host = fdOwner->host;
        auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::sort (wanted.begin(), wanted.end());

        for (int fd : registered)
            if (!std::binary_search (wanted.begin(), wanted.end(), fd))
                host.fds->unregister_fd (host.host, fd);
        for (int fd : wanted)
            if (!std::binary_search (registered.begin(), registered.end(), fd))
                host.fds->register_fd (host.host, fd, clap_abi::fdRead);
        registered = std::move (wanted);
    }

    void unregisterAllFds()
    {
        if (fdOwner != nullptr)
            for (int fd : registered)
                fdOwner->host.fds->unregister_fd (fdOwner->host.host, fd);
        registered.clear();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceSession = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    std::vector<HostEventLoop*> loops;
    HostEventLoop* fdOwner = nullptr;
    std::vector<int> registered; // sorted
    std::atomic<bool> fdsChanged{false};
};

SharedLoop* SharedLoop::instance = nullptr;
int SharedLoop::users = 0;
} // namespace

HostEventLoop::HostEventLoop (const HostExtensions& h) : host (h)
{
    if (SharedLoop::users++ == 0)
        SharedLoop::instance = new SharedLoop();
}

HostEventLoop::~HostEventLoop()
{
    stopDriving();
    if (--SharedLoop::users == 0)
    {
        delete SharedLoop::instance;
        SharedLoop::instance = nullptr;
    }
}

bool HostEventLoop::startDriving()
{
    if (timerRegistered)
        return true;
    if (host.timers == nullptr || !host.timers->register_timer (host.host, timerPeriodMs, &timerId))
        return false;
    timerRegistered = true;
    SharedLoop::instance->attach (*this);
    return true;
}

void HostEventLoop::stopDriving()
{
    if (!timerRegistered)
        return;
    dispatchPendingMessages();
    SharedLoop::instance->detach (*this);
    host.timers->unregister_timer (host.host, timerId);
    timerRegistered = false;
}

void HostEventLoop::onTimer (clap_abi::clap_id id)
{
    if (!timerRegistered || id != timerId)
        return;
    SharedLoop::instance->syncFdsIfChanged();
    dispatchPendingMessages();
}

void HostEventLoop::onFd (int fd, uint32_t)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    SharedLoop::instance->syncFdsIfChanged();
}

void HostEventLoop::dispatchPendingMessages()
{
    // Bounded, so a message that keeps posting itself cannot hold the host's thread.
    for (int round = 0; round < 64; ++round)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            return;
}
} // namespace veltrane::clap
