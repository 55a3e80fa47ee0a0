#pragma once

namespace veltrane
{
class VeltraneAudioProcessorEditor;
} // namespace veltrane

namespace veltrane::snapshot
{
// Brings an editor to what its window would show a moment later: delivers the messages already
// waiting on the message thread, then runs one refresh tick of the editor's timer (which, among
// other things, brings the engine switch's text in line with its parameter). The timer itself is
// stopped, so a tick arriving while the picture is taken cannot make two runs differ.
void settle (VeltraneAudioProcessorEditor& editor);
} // namespace veltrane::snapshot
