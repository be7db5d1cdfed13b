// The frame's command table in parts, one per menu theme: each part lists the ids it runs with
// their handlers. A handler's answer is the command's result, or none when the default frame
// processing follows.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct FrameCommand {
    HWND frame = 0;
    WORD id = 0;
    WORD code = 0;  // the notification code: 1 for accelerators and the start-up's commands
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using CommandResult = std::optional<LRESULT>;
// The answer of a handler after which the default frame processing follows.
inline constexpr CommandResult kDefaultProcessing = std::nullopt;

// A handler for the ids first..last.
struct FrameCommandEntry {
    WORD first;
    WORD last;
    CommandResult (*run)(const FrameCommand& command);
};

struct FrameCommandGroup {
    const FrameCommandEntry* entries;
    size_t count;
};

// The parts of the table.
FrameCommandGroup FileCommands();        // organisation, process files, import and export, print
FrameCommandGroup EditCommands();        // edit, diagram tool box, format, window, help
FrameCommandGroup RepositoryCommands();  // repository dialogs and trees, and the ids for the router
FrameCommandGroup ProcessCommands();     // process menu: validation, measures, simulation, export
FrameCommandGroup ReportCommands();      // reports, matrices and table views

// The entry of the table that runs the id; null when none does.
const FrameCommandEntry* FindFrameCommand(WORD id);

// ---- Helpers the parts share ----

// True while an organisation is open.
bool OrganisationIsOpen();
// The current process id (0 when none).
int32_t CurrentProcess();
// The module instance and the host-services window that library entries receive.
HINSTANCE CommandInstance();
HWND CommandHost();
// A wait cursor for the life of the object; the previous cursor comes back afterwards.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};
// Toggles the check mark of the frame menu's item (its state is taken from `current` when the menu
// does not hold the item) and returns the new state, 0 or 8 (MF_CHECKED).
int32_t ToggleMenuCheck(HWND frame, UINT item, int32_t current);
// The code page test of the imports: false, after the product error box, when the system's code
// page is not supported.
bool PassesCodePageTest(HWND frame);
// The parser test of the integration-server structure commands: false, after the information box
// at the focus window, when the XML parser is not installed.
bool PassesParserTest();

// The title of a process window after its process was saved: the name cut at 236 characters and
// trimmed of trailing blanks; on a right-to-left system a name longer than 132 characters becomes
// its first 127 characters, "..." and the right-to-left mark 0xFE.
std::string SavedProcessTitle(const std::string& name, bool rightToLeft);
// The export of the current process to the target the export dialog chose: 1 the imaging-workflow
// station view, 3 the Tessaway view, 5 the Fluxten workflow, 12-17 a Drennor release, 4 WPDL; any
// other target does nothing.
void ExportCurrentProcessTo(int32_t target, uint8_t option);
