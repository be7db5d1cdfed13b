// The tabbed object dialog: one modal host whose tabs show modeless pages of a page set (task,
// process element, phi, process, partner interaction), with the page protocol by which the host
// asks pages to validate, store, close and refresh. Pages register by template name with their
// dialog procedure and, where they need one, a preparation routine run before they are created.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DialogItem;

namespace object_page_message {
constexpr UINT PageSwitchRefused = 1044;
constexpr UINT PageValidate = 1174;   // lParam int*: non-zero refuses
constexpr UINT PageSave = 1175;       // wParam the command id
constexpr UINT PageClosing = 1176;
constexpr UINT PageActivated = 1177;
constexpr UINT PageRefresh = 1178;    // lParam 0 after Apply: nothing to write through
constexpr UINT PageBroadcast = 1181;  // to the host: relayed to every page
constexpr UINT PageEnterCheck = 1185;
constexpr UINT SetElementObjectId = 1274;  // to the diagram window
}  // namespace object_page_message

namespace page_set_code {
constexpr int32_t Task = 1;
constexpr int32_t ProcessElement = 4;
constexpr int32_t Phi = 6;
constexpr int32_t Process = 9;
constexpr int32_t PartnerInteraction = 18;
}  // namespace page_set_code

// A page's preparation before it is created: 0, or a code that stops the build.
using PagePreparation = int32_t (*)(HWND host);
// Registers the page of a template. A template without a registration gets a page that says it is
// not available and answers the protocol without storing anything.
void RegisterObjectPage(const char* templateName, DLGPROC procedure, PagePreparation prepare = nullptr);
bool IsObjectPageRegistered(const char* templateName);
// Registers a page template under `name` at the host's page place (4, 16) and width (380); a height
// of 0 takes the height of the page's layout.
void RegisterObjectPageTemplate(HINSTANCE instance, const char* name, const DialogItem* items, size_t count,
                                int height = 218);

constexpr int32_t kElementRecordSize = 667;
constexpr int32_t kPhiUseRecordSize = 126;
constexpr int32_t kProcessHeaderCopySize = 421;
constexpr int32_t kProcessRecordCopySize = 734;
constexpr int32_t kSettingsRecordCopySize = 70;

// What the launchers fill before the host opens and read after it returns.
struct ObjectDialogData {
    int32_t setCode = 0;
    uint8_t element[kElementRecordSize] = {};  // the working element record (table 15)
    uint8_t phiUse[kPhiUseRecordSize] = {};    // the working phi-use record (table 16)
    uint8_t headerKind = 0;                    // byte 240 of the current process header
    uint8_t exportType = 0;                    // byte 628 of the current process record
    int32_t elementKind = 0;
    int32_t elementIndex = 0;
    bool newObject = false;                    // the general page stored a new element record, or the
                                               // phi shape's use may have changed
    int32_t taskListCounts[2] = {};            // entries of the task set's two working lists
    // The process set's copies, read by its builder: the current process's header and process
    // record, and its workflow settings record (table 94; a new one, every option inherited, when
    // the process has none yet).
    uint8_t processHeader[kProcessHeaderCopySize] = {};
    uint8_t processRecord[kProcessRecordCopySize] = {};
    uint8_t settings[kSettingsRecordCopySize] = {};
    // The notes block (293 bytes) of the edited object that the set's general page loaded and saves;
    // the notes tab edits its text. 0 while the general page holds none.
    HGLOBAL notesBlock = 0;
};
ObjectDialogData& ObjectDialogWorkingData();
// Shows a page's failed write: status 13 (the record is held by another user) as message 80, any
// other as catalogue message 0 with the status. Nothing for 0.
void ShowPageWriteFailure(HWND owner, int32_t status);
// Frees a general page's notes block and its text; the notes tab loses it when it was handed over.
void FreeDialogNotesBlock(HGLOBAL& notes);

// The host templates and every page the page sets plan: the program's own, the organisation
// dialogs' and the phi pages (a page registered before keeps its registration). The host runs it
// before it opens.
void RegisterObjectPagesOfTheProgram();
// Opens the host on the template of the set code in `ObjectDialogWorkingData().setCode`; what the
// modal dialog returned (0), or -1 when it could not be created.
INT_PTR RunObjectDialogHost(HWND owner);
INT_PTR ObjectDialogProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam);

// The grid of the method binding page ("TASKATTRIBUTE2"), made before that page's preparation runs
// and freed with the set: 200 rows of 9 bytes {int32, int32, byte}, the grid state (93 bytes) and
// one 81-byte column spec per column. After the page's preparation every row is {0, 0, 255} and the
// grid's top row, current row and current column are 0. Null pointers while no such page is open.
constexpr int32_t kMethodBindingColumns = 2;
struct MethodBindingGridBlocks {
    uint8_t* rows = nullptr;
    uint8_t* state = nullptr;
    uint8_t* columns = nullptr;
    int32_t columnCount = 0;
};
const MethodBindingGridBlocks& MethodBindingGrid();

// The open host's pages, by position (empty slots are 0), and the templates they were made from.
std::vector<HWND> ObjectDialogPages();
std::vector<std::string> ObjectDialogPageTemplates();
// The working block of the open set at `index` (0 when none).
HGLOBAL ObjectDialogBlock(int32_t index);

// Does nothing and gives 0; the answer to the control-colour messages.
LRESULT StubReturnZero(...);
void StubNoAction();

void RegisterObjectDialogTemplates(HINSTANCE instance);
// Forgets the page registrations and the host state (tests).
void ResetObjectDialogHostForTest();
