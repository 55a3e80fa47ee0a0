// The LV2 library's entry points: the plug-in and its window.

#include "lv2/PluginInstance.h"
#include "lv2/Ui.h"

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace veltrane::lv2
{
namespace
{
// The handle is the PluginInstance pointer that instantiate returns; every callback below casts it
// back.
PluginInstance& instanceOf (LV2_Handle handle) { return *static_cast<PluginInstance*> (handle); }

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // Scans the null-terminated feature list for a urid:map with data. Without one, no instance is
    // made and the host receives null, in line with dsp.ttl listing urid:map as required.
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0 && (*f)->data != nullptr)
            return new PluginInstance (sampleRate, *static_cast<const LV2_URID_Map*> ((*f)->data));
    return nullptr;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); }
void activate (LV2_Handle handle) { instanceOf (handle).activate(); }
void run (LV2_Handle handle, uint32_t frames) { instanceOf (handle).run (frames); }
void deactivate (LV2_Handle handle) { instanceOf (handle).deactivate(); }
// Frees the instance that instantiate allocated with new.
void cleanup (LV2_Handle handle) { delete &instanceOf (handle); }

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                       const LV2_Feature* const*)
{
    return instanceOf (handle).save (store, state);
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                          const LV2_Feature* const*)
{
    return instanceOf (handle).restore (retrieve, state);
}

// Only the state interface is offered; any other URI gets null.
const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state{save, restore};
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// The fields follow LV2_Descriptor's order: URI, instantiate, connect_port, activate, run,
// deactivate, cleanup, extension_data.
const LV2_Descriptor descriptor{pluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};
} // namespace
} // namespace veltrane::lv2

// The library's exported entries: hosts look them up by these global C names.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // There is one plug-in and one window, each at index 0; any other index returns null, which
    // ends a host's enumeration.
    return index == 0 ? &veltrane::lv2::descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? veltrane::lv2::uiDescriptor() : nullptr;
}
