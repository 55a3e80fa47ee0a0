#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
// Lets the host show, on the plug-in's own controls, which parameters a hardware controller is
// mapped to and how their automation stands. Today's hosts still ask for the draft name.
inline constexpr const char* extParamIndication = "clap.param-indication/4";
inline constexpr const char* extParamIndicationCompat = "clap.param-indication.draft/4";

struct clap_color
{
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

enum : uint32_t
{
    paramIndicationAutomationNone = 0,
    paramIndicationAutomationPresent = 1,
    paramIndicationAutomationPlaying = 2,
    paramIndicationAutomationRecording = 3,
    paramIndicationAutomationOverriding = 4,
};

struct clap_plugin_param_indication
{
    // Main thread. Colour, label and description may each be null; none of it is saved.
    void (*set_mapping) (const clap_plugin* plugin, clap_id param_id, bool has_mapping, const clap_color* color,
                         const char* label, const char* description);
    // Main thread. The colour may be null: the plug-in then picks its own for the state.
    void (*set_automation) (const clap_plugin* plugin, clap_id param_id, uint32_t automation_state,
                            const clap_color* color);
};
static_assert (sizeof (clap_color) == 4 && sizeof (clap_plugin_param_indication) == 16);
} // namespace clap_abi
