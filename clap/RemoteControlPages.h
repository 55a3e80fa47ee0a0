#pragma once

#include "clap/abi/RemoteControls.h"

namespace veltrane::clap
{
// The parameters a hardware controller's eight knobs reach, page by page, in the order a
// player works through the delay: time and mix, the character of the repeats, tone and
// space, then the performance switches. Parameters that do not change the sound (feedback,
// pre-delay, the output equaliser, the epic engine mode) are on no page.
uint32_t remoteControlPageCount() noexcept;
bool getRemoteControlPage (uint32_t index, clap_abi::clap_remote_controls_page& page);
} // namespace veltrane::clap
