/*
 * Declares the gui extension. The host checks or asks for a window API, has the plug-in create its
 * editor, sets the scale and size, and gives it either a parent window to embed in or a transient
 * window to float over, then shows or hides it. On the host side the plug-in can request a resize,
 * show or hide, and report that its window closed. Only the X11 and Win32 API names are declared.
 */
#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
inline constexpr const char* extGui = "clap.gui";
inline constexpr const char* windowApiX11 = "x11";
inline constexpr const char* windowApiWin32 = "win32"; // clap_window::win32 is an HWND

struct clap_window
{
    const char* api;
    // One handle, read through the member that api names.
    union
    {
        void* cocoa;
        // On 64-bit Linux unsigned long is 8 bytes, the same size as the pointers beside it.
        unsigned long x11; // 32 bits on 64-bit Windows, where it is never used
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// Every call on the main thread. Sizes are in physical pixels for X11 and Win32.
struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height); // thread-safe
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

// The api pointer plus the 8-byte union make 16; three bools are padded to 4 before the two
// uint32_t, which gives 12.
static_assert (sizeof (clap_window) == 16 && sizeof (clap_gui_resize_hints) == 12);
// Fifteen function pointers, asserted through the pointer size so the check does not depend on
// pointer width.
static_assert (sizeof (clap_plugin_gui) == 15 * sizeof (void*));
} // namespace clap_abi
