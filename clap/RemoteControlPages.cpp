/*
 * Builds the remote-control pages a host offers a hardware controller from a fixed table whose
 * rows each give a section, a page title and parameter string ids by slot. getRemoteControlPage
 * turns one row into the ABI struct: names go through copyText, and each string id becomes its
 * numeric id through parameterIdFor. remoteControlPageCount bounds the indices a host may ask for.
 */
#include "clap/RemoteControlPages.h"

#include "clap/ParameterBridge.h"
#include "clap/TextCopy.h"
#include "processor/ParameterIds.h"

#include <array>
#include <iterator>

namespace veltrane::clap
{
namespace
{
using veltrane::param::id;

struct PageLayout
{
    const char* section;
    const char* name;
    // A brace list shorter than the array leaves the remaining entries null, so a four-id page has
    // its later slots empty.
    std::array<const char*, clap_abi::remoteControlsPerPage> parameters; // null: an empty slot
};

constexpr PageLayout pages[] = {
    {"Delay", "Time and Mix", {id ("tempoSync"), id ("noteDivision"), id ("delayMs"), id ("mix")}},
    {"Sound",
     "Character",
     {id ("delayType"), id ("stereoMode"), id ("drive"), id ("diffusion"), id ("bloom"), id ("density"), id ("smear"),
      id ("tail")}},
    {"Sound",
     "Tone and Space",
     {id ("lowCut"), id ("highCut"), id ("damping"), id ("width"), id ("duck"), id ("outputGain")}},
    {"Performance",
     "Performance",
     {id ("freeze"), id ("throw"), id ("feedbackEngine"), id ("epicEngine"), id ("repeat")}},
};
} // namespace

uint32_t remoteControlPageCount() noexcept { return (uint32_t)std::size (pages); }

bool getRemoteControlPage (uint32_t index, clap_abi::clap_remote_controls_page& page)
{
    if (index >= remoteControlPageCount())
        return false;
    const auto& layout = pages[index];
    page = {};
    copyText (layout.section, page.section_name, clap_abi::nameSize);
    copyText (layout.name, page.page_name, clap_abi::nameSize);
    // Derived from table position: "Tone and Space", row 2, gets page_id 3, so reordering rows
    // changes the ids hosts see.
    page.page_id = index + 1;
    for (size_t slot = 0; slot < layout.parameters.size(); ++slot)
        page.param_ids[slot] =
            layout.parameters[slot] != nullptr ? parameterIdFor (layout.parameters[slot]) : clap_abi::invalidId;
    page.is_for_preset = false;
    return true;
}
} // namespace veltrane::clap
