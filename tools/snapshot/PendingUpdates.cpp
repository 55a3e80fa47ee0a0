#include "PendingUpdates.h"

#include "editor/VeltraneAudioProcessorEditor.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own dispatcher of one queued message (juce_linux_Messaging.cpp). The public dispatch
// loop cannot stop and start again, and the timed one needs modal loops, which are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace veltrane::snapshot
{
namespace
{
void deliverPendingUpdates()
{
    // An update may post the next one (a selector's change sets a switch, whose attachment then
    // posts its own update): keep going until the queue has stayed empty for a few turns.
    // Bounded, in case something keeps posting: a picture waits for the updates, not forever.
    for (int quietTurns = 0, turns = 0; quietTurns < 5 && turns < 10000; ++turns)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            quietTurns = 0;
        else
        {
            ++quietTurns;
            juce::Thread::sleep (2);
        }
    }
}
} // namespace

void settle (VeltraneAudioProcessorEditor& editor)
{
    editor.stopTimer();
    deliverPendingUpdates();
    editor.timerCallback();
}
} // namespace veltrane::snapshot
