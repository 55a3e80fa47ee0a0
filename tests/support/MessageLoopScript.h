#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace veltrane::test
{
// Runs the message loop through a list of steps, each started once its condition holds, so
// a loaded machine makes a window test slower but not wrong. Gives up after the deadline and
// names the step it was waiting for.
class Script : private juce::Timer
{
public:
    struct Step
    {
        const char* name;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    std::vector<Step> steps;
    const char* stuckAt = nullptr;

    void run (int deadlineMs)
    {
        deadline = juce::Time::getMillisecondCounter() + (juce::uint32)deadlineMs;
        startTimer (20);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

private:
    size_t next = 0;
    juce::uint32 deadline = 0;

    void timerCallback() override
    {
        while (next < steps.size() && steps[next].ready())
            steps[next++].act();
        if (next == steps.size() || juce::Time::getMillisecondCounter() > deadline)
        {
            if (next < steps.size())
                stuckAt = steps[next].name;
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }
};
} // namespace veltrane::test
