// The frame's menu state: a byte of flags (organisation, process and table view open or not,
// writable organisation, writable process) and the top-level popups enabled by a mask table, kept
// up to date by codes that other parts send when organisations, processes and views open and
// close. The rebuilding of each popup as it opens and the view and quick-chart submenus come with
// the menu sets; here the popups keep their resource items.
#pragma once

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
}  // namespace menu_code

// Runs one code; 0, or 1 for a popup position outside 0-9 (and when the start-up build fails).
int32_t UpdateMenuState(int32_t code);
// The number of items of the menu bar; sets the menu offset (1 when a maximised MDI child adds its
// system menu in front, else 0).
int32_t GetMenuOffset();
// Enables or greys the ten popups by the mask table.
void EnableTopMenus();
uint8_t MenuStateFlags();

// Makes UpdateMenuState the repository's menu-state updater.
void InstallMenuStateUpdater();
