#pragma once

namespace veltrane::snapshot
{
// Delivers the messages already waiting on the message thread, such as the control attachments'
// asynchronous updates after a parameter changed, so a picture shows what a window would.
void deliverPendingUpdates();
} // namespace veltrane::snapshot
