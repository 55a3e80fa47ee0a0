#pragma once

// The plug-in description that every format announces to its host.
namespace veltrane::plugin_info
{
inline constexpr const char* name = "Veltrane";
inline constexpr const char* vendor = "Orrinwood";
inline constexpr const char* version = "0.9.0";
inline constexpr const char* description = "Ceruvan series feedback delay effect";
inline constexpr const char* identifier = VELTRANE_PLUGIN_ID;
inline constexpr const char* vendorUrl = VELTRANE_VENDOR_URL;
inline constexpr const char* features[] = {"audio-effect", "delay"};
} // namespace veltrane::plugin_info
