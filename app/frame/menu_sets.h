// The run-time menu sets of the frame's menu bar: what each top-level popup shows, rebuilt or
// re-enabled just before it opens, from one snapshot of the program's state (editing mode, open
// organisation and process, active table or view window). Internal to the frame; the menu-state
// manager (menu_state.h) calls the refreshers by popup position.
#pragma once

#include "app/repository/editing_mode.h"
#include "platform/win32/types.h"

#include <cstdint>

// Top-level popups by position in the menu bar, counted after the menu offset.
namespace menu_popup {
constexpr int File = 0;
constexpr int Edit = 1;
constexpr int Repository = 2;
constexpr int Process = 3;
constexpr int View = 4;
constexpr int Report = 5;
constexpr int Table = 6;
constexpr int Format = 7;
constexpr int Window = 8;
constexpr int Help = 9;
constexpr int Count = 10;
}  // namespace menu_popup

// The process's diagram types that the menus tell apart.
namespace diagram_type {
constexpr int32_t Ordinary = 2;
constexpr int32_t DesignFlow = 4;
}  // namespace diagram_type

// Byte 628 of a process record: the workflow form of the process.
namespace process_diagram_kind {
constexpr uint8_t NoDrennModel = 3;
constexpr uint8_t Krovi = 4;
}  // namespace process_diagram_kind

// The first item of the Help popup.
constexpr const char* kHelpMenuText = "Norvik Velmora Kestrelle &Help";

// What a refresh reads, taken once.
struct MenuContext {
    uint8_t flags = 0;             // MenuStateFlags()
    int32_t mode = 0;              // editing mode (editing_modes)
    bool organisationOpen = false; // flag 0x01
    bool writable = false;         // flag 0x40
    bool readOnly = false;         // the organisation was opened read-only
    bool processOpen = false;      // flag 0x02
    bool tableViewFlag = false;    // flag 0x04
    int32_t diagramType = 0;       // kind of the current process (0 with none)
    uint8_t processDiagramKind = 0;// byte 628 of the current process record (0 with none)
    int32_t procedureKey = 0;      // 32-bit value at byte 630 of the current process record
    int32_t currentProcessId = 0;
    HWND tableWindow = 0;          // the active table window, 0 when none
    bool viewWindowActive = false; // a table or chart view or a general-purpose view is active
    bool spreadsheetActive = false;// the active view window is a spreadsheet document
};
MenuContext ReadMenuContext();
// Whether the editing mode is one of the workflow-engine modes (Fluxten, integration), whose
// Repository and Process menus leave some items out.
bool IsEngineMode(int32_t mode);

// Deletes every item of a menu; submenus go with their items.
void ClearMenu(HMENU menu);
// Enables or greys one item by command id (in the menu or any of its submenus); absent ids are
// passed over.
void EnableCommand(HMENU menu, UINT id, bool enabled);
void EnablePosition(HMENU menu, int position, bool enabled);

// Appends items to one menu.
class MenuWriter {
public:
    explicit MenuWriter(HMENU menu) : menu_(menu) {}
    void item(UINT id, const char* text);
    void separator();
    // Appends a new submenu with the text and returns a writer for it.
    MenuWriter popup(const char* text);
    HMENU menu() const { return menu_; }

private:
    HMENU menu_;
};

// The refreshers, one per popup; `popup` is the popup's menu.
void RefreshFileMenu(HMENU popup, const MenuContext& c);
void RefreshEditMenu(HMENU popup, const MenuContext& c);
void RefreshRepositoryMenu(HMENU popup, const MenuContext& c);
void RefreshProcessMenu(HMENU popup, const MenuContext& c);
void RefreshViewMenu(HMENU popup, const MenuContext& c);
void RefreshReportMenu(HMENU popup, const MenuContext& c);
void RefreshTableMenu(HMENU popup, const MenuContext& c);
void RefreshFormatMenu(HMENU popup, const MenuContext& c);
void RefreshWindowMenu(HMENU popup, const MenuContext& c);
void RefreshHelpMenu(HMENU popup, const MenuContext& c);

// Runs the refresher of the popup at `position` (0-9, after the menu offset) of the menu bar.
void RefreshPopupMenu(HMENU popup, int position);
