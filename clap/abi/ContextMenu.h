/*
 * Declares the context-menu extension in both directions. The plug-in fills a menu for a target
 * through a builder and later performs the action the user chose; the host does the same for its
 * own items and can pop a menu up over the plug-in's window. Each add_item call pairs an item kind
 * with a pointer to that kind's struct. The interface is published under two ids.
 */
#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
inline constexpr const char* extContextMenu = "clap.context-menu/1";
// Answering both ids hands hosts that use either name the same function table.
inline constexpr const char* extContextMenuCompat = "clap.context-menu.draft/0"; // same interface

enum : uint32_t
{
    contextMenuTargetGlobal = 0,
    contextMenuTargetParam = 1, // id is a parameter id
};

struct clap_context_menu_target
{
    uint32_t kind;
    // Read only when kind is contextMenuTargetParam; the global target leaves it without meaning.
    clap_id id;
};

// Item kinds, each with the data add_item receives.
enum : uint32_t
{
    contextMenuItemEntry = 0,        // clap_context_menu_entry
    contextMenuItemCheckEntry = 1,   // clap_context_menu_check_entry
    contextMenuItemSeparator = 2,    // null
    contextMenuItemBeginSubmenu = 3, // clap_context_menu_submenu
    contextMenuItemEndSubmenu = 4,   // null
    contextMenuItemTitle = 5,        // clap_context_menu_item_title
};

struct clap_context_menu_entry
{
    const char* label;
    bool is_enabled;
    // The id the plug-in gets back in perform, so it must keep its own map from the ids it hands
    // out to the actions.
    clap_id action_id;
};

struct clap_context_menu_check_entry
{
    const char* label;
    bool is_enabled;
    bool is_checked;
    clap_id action_id;
};

struct clap_context_menu_item_title
{
    const char* title;
    bool is_enabled;
};

struct clap_context_menu_submenu
{
    const char* label;
    bool is_enabled;
};

struct clap_context_menu_builder
{
    void* ctx;
    // item_data is read as the struct the kind names, so a kind paired with the wrong struct
    // misreads memory.
    bool (*add_item) (const clap_context_menu_builder* builder, uint32_t item_kind, const void* item_data);
    // Lets a menu check, for example, that check entries are supported before adding one.
    bool (*supports) (const clap_context_menu_builder* builder, uint32_t item_kind);
};

// Every call on the main thread; target may be null for the global menu.
struct clap_plugin_context_menu
{
    bool (*populate) (const clap_plugin* plugin, const clap_context_menu_target* target,
                      const clap_context_menu_builder* builder);
    bool (*perform) (const clap_plugin* plugin, const clap_context_menu_target* target, clap_id action_id);
};

struct clap_host_context_menu
{
    bool (*populate) (const clap_host* host, const clap_context_menu_target* target,
                      const clap_context_menu_builder* builder);
    bool (*perform) (const clap_host* host, const clap_context_menu_target* target, clap_id action_id);
    bool (*can_popup) (const clap_host* host);
    // x and y relative to the plug-in's embedded window; the host then asks the plug-in to populate.
    bool (*popup) (const clap_host* host, const clap_context_menu_target* target, int32_t screen_index, int32_t x,
                   int32_t y);
};

static_assert (sizeof (clap_context_menu_target) == 8);
// label 8, is_enabled at 8, padding up to 12 for the 4-byte action_id, 16 in all.
static_assert (sizeof (clap_context_menu_entry) == 16 && offsetof (clap_context_menu_entry, action_id) == 12);
static_assert (sizeof (clap_context_menu_check_entry) == 16);
// The two bools sit side by side at 8 and 9, before the padding.
static_assert (offsetof (clap_context_menu_check_entry, is_checked) == 9);
static_assert (offsetof (clap_context_menu_check_entry, action_id) == 12);
static_assert (sizeof (clap_context_menu_item_title) == 16 && sizeof (clap_context_menu_submenu) == 16);
static_assert (sizeof (clap_context_menu_builder) == 24);
// Two and four function pointers of 8 bytes each.
static_assert (sizeof (clap_plugin_context_menu) == 16 && sizeof (clap_host_context_menu) == 32);
} // namespace clap_abi
