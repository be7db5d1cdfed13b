// The frame's menu state: a byte of flags (organisation, process and table view open or not,
// writable organisation, writable process), the top-level popups enabled by a mask table, and the
// codes that other parts send when organisations, processes and views open and close. The codes
// also build the menus at start-up, refresh each popup as it opens (menu_sets.h), and route the
// view, layout, filter and quick-chart commands of the view menus.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace menu_flag {
constexpr uint8_t Organisation = 0x01;
constexpr uint8_t Process = 0x02;
constexpr uint8_t TableView = 0x04;
constexpr uint8_t NoOrganisation = 0x08;
constexpr uint8_t NoProcess = 0x10;
constexpr uint8_t NoTableView = 0x20;
constexpr uint8_t Writable = 0x40;
constexpr uint8_t ProcessWritable = 0x80;
constexpr uint8_t AfterStartup = 0xF8;
}  // namespace menu_flag

namespace menu_code {
constexpr int32_t Startup = 0;
constexpr int32_t Release = 99;
constexpr int32_t OrganisationOpened = 101;
constexpr int32_t ProcessOpened = 102;
constexpr int32_t TableViewActive = 103;
constexpr int32_t OrganisationClosed = 201;
constexpr int32_t NoProcess = 202;
constexpr int32_t NoTableView = 203;
constexpr int32_t ApplyMask = 301;
constexpr int32_t FirstPopup = 20000;   // + the popup's position in the menu bar
constexpr int32_t DefineLayout = 23000;
constexpr int32_t DefineFilters = 24000;
constexpr int32_t FirstQuickChart = 25000;  // + the predefined view's number
constexpr int32_t LastQuickChart = 25099;
}  // namespace menu_code

// Runs one code; 0, or 1 for a popup position outside 0-9 (and when the start-up build fails).
// The frame's commands 20001-29999 come here with their command id.
int32_t UpdateMenuState(int32_t code);
// The number of items of the menu bar; sets the menu offset (1 when a maximised MDI child adds its
// system menu in front, else 0).
int32_t GetMenuOffset();
// Enables or greys the ten popups by the mask table.
void EnableTopMenus();
uint8_t MenuStateFlags();
// The top-level popup at `position` (0 File ... 9 Help), counted after a freshly counted menu
// offset; 0 when the frame has no menu or no popup there.
HMENU TopLevelPopup(int position);

// Makes UpdateMenuState the repository's menu-state updater and UpdateProcessWindowMenu its
// window-list updater.
void InstallMenuStateUpdater();
