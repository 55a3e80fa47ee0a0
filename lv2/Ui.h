#pragma once

#include <lv2/ui/ui.h>

namespace veltrane::lv2
{
// The plug-in's own window as an LV2 X11 UI (lv2/Ui.cpp).
const LV2UI_Descriptor* uiDescriptor() noexcept;
} // namespace veltrane::lv2
