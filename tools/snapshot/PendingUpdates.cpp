#include "PendingUpdates.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own dispatcher of one queued message (juce_linux_Messaging.cpp). The public dispatch
// loop cannot stop and start again, and the timed one needs modal loops, which are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace veltrane::snapshot
{
void deliverPendingUpdates()
{
    // Bounded, in case something keeps posting: a picture waits for the updates, not forever.
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace veltrane::snapshot
