// PATDSP: edit 1005 shows the object's name, text 286 its label ("Task " or "Phi "), list 401 one
// line per process (kind abbreviation, tab, name; the process id as item data). The process list
// is made before the dialog and freed once after it. PATSELECT lists the organisation's processes
// the same way for a choice of several.
#include "app/frame/used_in_processes_dialog.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/documents/item_names.h"
#include "app/documents/record_getters.h"
#include "app/frame/frame_host_routines.h"
#include "app/repository/process_scans.h"
#include "app/repository/process_selection_dialog.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char kPatDspTemplate[] = "PATDSP";
constexpr int kNameEdit = 1005;
constexpr int kPatDspLabel = 286;
constexpr int kPatDspList = 401;

// What OnPatDspInit shows. It travels through this file-wide state because the dialog procedure
// ignores its LPARAM; ShowUsedInProcessesDialog fills it before the dialog opens and empties it
// afterwards.
struct UsedIn {
    int32_t kind = 0;
    int32_t key = 0;
    std::vector<int32_t> processes;
};
UsedIn g_usedIn;

// LBS_USETABSTOPS makes the list expand the tab between abbreviation and name; without it the tab
// stop set in OnPatDspInit would have no effect.
const DialogItem kPatDspItems[] = {
    {.id = kPatDspLabel, .kind = "Static"},
    {.id = kNameEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | ES_READONLY},
    {.id = kPatDspList, .kind = "ListBox", .style = LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// The static flag lets the registration run once; later calls return at once.
void RegisterPatDspTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Used in Processes";
    dialog.items = kPatDspItems;
    dialog.count = std::size(kPatDspItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kPatDspTemplate, dialog);
    registered = true;
}


void OnPatDspInit(HWND dialog) {
    char name[300] = {};
    // Kind 2 looks the name up as item kind 10 and takes label string 821, kind 1 uses 12 and 820.
    // Any other kind leaves both controls as the template made them.
    if (g_usedIn.kind == 2 || g_usedIn.kind == 1) {
        GetRepoItemName(g_usedIn.kind == 2 ? 10 : 12, g_usedIn.key, name, 0);
        // Cuts the name to 235 characters at most before it is shown.
        name[235] = 0;
        SetDlgItemText(dialog, kNameEdit, name);
        char label[31] = {};
        LoadShortString(g_usedIn.kind == 2 ? 821 : 820, label);
        SetDlgItemText(dialog, kPatDspLabel, label);
    }
    // A list box does not work out its width from its strings, so the horizontal scroll bar needs
    // this extent in pixels.
    SendDlgItemMessage(dialog, kPatDspList, LB_SETHORIZONTALEXTENT, 600, 0);
    // The division comes first and drops the remainder: a base width of 8 gives 8 / 4 * 16 = 32, a
    // width of 7 gives 1 * 16 = 16.
    INT tab = LOWORD(static_cast<uint32_t>(GetDialogBaseUnits())) / 4 * 16;
    SendDlgItemMessage(dialog, kPatDspList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (int32_t id : g_usedIn.processes) {
        char processName[300] = {};
        ReadProcessName(id, processName);
        std::string abbreviation = ProcessKindPrefix(static_cast<uint8_t>(GetProcessKind(id)));
        // A kind without an abbreviation gets no tab, so its name starts at the left edge.
        std::string line = abbreviation.empty() ? std::string(processName) : abbreviation + "\t" + processName;
        LRESULT at = SendDlgItemMessage(dialog, kPatDspList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        // LB_ADDSTRING answers the index of the new line, or a negative value on failure, when
        // there is no line to carry the id.
        if (at >= 0) SendDlgItemMessage(dialog, kPatDspList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
    }
}

// A dialog for reading only: OK and Cancel both just close it, and ShowUsedInProcessesDialog
// ignores which one it was.
INT_PTR CALLBACK UsedInProcessesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnPatDspInit(dialog); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without the pair WM_PAINT would keep coming
        // back.
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kPatDspList, kNameEdit};
        DrawDialogControlFrames(dc, dialog, ids, 0, 1, 0);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

constexpr int kSelectAllButton = 123;
constexpr int kDeselectAllButton = 124;
constexpr int kPatSelectCheck = 1038;
constexpr int32_t kProcessTable = 45;
constexpr int32_t kNothingSelectedMessage = 30;

// The processes offered, in the order of the process table's index, and the choice made.
struct ProcessChoice {
    std::vector<std::pair<int32_t, std::string>> lines;  // process id, line text
    // Owned by this state until SelectProcessesDialog hands it to its caller or frees it.
    HGLOBAL list = 0;
    // The number of ids the block has room for.
    int32_t capacity = 0;
    // The number of ids OK has written; stays 0 on Cancel.
    int32_t chosen = 0;
};
ProcessChoice g_choice;

// `count` limits the records looked at, not the lines made. With count 3 and kinds 2, 7, 5, 4 in
// table order, the lines are those of kinds 2 and 5: the 7 uses up a place and the 4 comes too
// late.
void ListSelectableProcesses(int32_t count) {
    namespace pr = records::process_record;
    int32_t seen = 0;
    const auto take = [&](const uint8_t* r) {
        if (seen++ >= count) return;
        const uint8_t kind = bytes::load_u8(r, pr::process_kind.offset);
        if (kind < 2 || kind > 5) return;
        const std::string name = bytes::load_trimmed(r, pr::name.offset, pr::name.width);
        g_choice.lines.emplace_back(bytes::load_i32(r, pr::id.offset), ProcessKindPrefix(kind) + "\t" + name);
    };
    // A table without an index is walked record by record with the same filter and the same
    // counter.
    if (WalkIndex(kProcessTable, 0, take) == repo_status::NoIndex) WalkLiveRecords(kProcessTable, take);
}

// Hides the label and the check box, which play no part in this choice, then fills the list as
// OnPatDspInit does, but from lines prepared before the dialog opened.
void OnPatSelectInit(HWND dialog) {
    ShowWindow(GetDlgItem(dialog, kPatDspLabel), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kPatSelectCheck), SW_HIDE);
    SendDlgItemMessage(dialog, kPatDspList, LB_SETHORIZONTALEXTENT, 600, 0);
    INT tab = LOWORD(static_cast<uint32_t>(GetDialogBaseUnits())) / 4 * 16;
    SendDlgItemMessage(dialog, kPatDspList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (const auto& [id, line] : g_choice.lines) {
        LRESULT at = SendDlgItemMessage(dialog, kPatDspList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (at >= 0) SendDlgItemMessage(dialog, kPatDspList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
    }
}

// OK: the chosen ids into the list; false (and message 30) when nothing is chosen.
bool TakeChosenProcesses(HWND dialog) {
    const auto chosen = static_cast<int32_t>(SendDlgItemMessage(dialog, kPatDspList, LB_GETSELCOUNT, 0, 0));
    // LB_GETSELCOUNT answers a negative value on error, so this covers a failure as well as an
    // empty selection.
    if (chosen <= 0) {
        ShowCatalogError(dialog, kNothingSelectedMessage, 0);
        return false;
    }
    // LB_GETSELITEMS writes one index per selected line, at most the number passed, so the buffer
    // must have that size beforehand.
    std::vector<INT> items(static_cast<size_t>(chosen));
    SendDlgItemMessage(dialog, kPatDspList, LB_GETSELITEMS, static_cast<WPARAM>(chosen),
                       reinterpret_cast<LPARAM>(items.data()));
    auto* p = static_cast<uint8_t*>(GlobalLock(g_choice.list));
    int32_t written = 0;
    for (INT item : items) {
        if (!p || written >= g_choice.capacity) break;
        const auto id = static_cast<int32_t>(SendDlgItemMessage(dialog, kPatDspList, LB_GETITEMDATA, item, 0));
        // Ids lie packed, 4 bytes each: the third one (written = 2) goes to offset 8.
        bytes::store_i32(p, static_cast<size_t>(written) * 4, id);
        ++written;
    }
    if (p) GlobalUnlock(g_choice.list);
    g_choice.chosen = written;
    return true;
}

INT_PTR CALLBACK SelectProcessesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnPatSelectInit(dialog); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kPatDspList};
        DrawDialogControlFrames(dc, dialog, ids, 0, 0, 0);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kSelectAllButton:
        case kDeselectAllButton:
            // Index -1 addresses every line at once; the comparison yields 1 for Select All and 0
            // for Deselect All.
            SendDlgItemMessage(dialog, kPatDspList, LB_SETSEL, LOWORD(wParam) == kSelectAllButton, -1);
            return TRUE;
        case IDOK:
            // After the message for an empty selection the dialog stays open, so the user can
            // choose again. SelectProcessesDialog accepts only the result 1.
            if (TakeChosenProcesses(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// The outputs are cleared first, so every early return leaves the caller with no block and a count
// of 0. The lock object lives until the function returns, thus across both the reading and the
// dialog.
int32_t SelectProcessesDialog(HWND owner, HGLOBAL* list, int32_t* count) {
    if (list) *list = 0;
    if (count) *count = 0;
    RegisterPatSelectTemplate();
    RepoTableLock lock(kProcessTable, 0);
    if (lock.failed()) return 0;
    RepoReply access = RunRepoRequest(repo_op::Access, kProcessTable, 0, 0, nullptr);
    if (access.status != 0 && access.status != 17) return 0;
    g_choice = ProcessChoice{};
    // At least one slot, because a movable block of size 0 has no memory to lock. Each line stems
    // from one of the first access.count records, so the block has room even when all are chosen.
    g_choice.capacity = std::max(access.count, 1);
    g_choice.list = GlobalAlloc(GHND, static_cast<size_t>(g_choice.capacity) * 4);
    if (!g_choice.list) return 0;
    ListSelectableProcesses(access.count);
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), kPatSelectTemplate, owner, SelectProcessesDlgProc, 0);
    // The handle is saved before the reset below, which only forgets it and does not free the
    // block.
    HGLOBAL chosenList = g_choice.list;
    const int32_t chosen = g_choice.chosen;
    g_choice = ProcessChoice{};
    // On Cancel, on a dialog that could not open or with an output pointer missing, nobody
    // receives the block, so it is freed here.
    if (result != 1 || !list || !count) {
        GlobalFree(chosenList);
        return 0;
    }
    *list = chosenList;
    *count = chosen;
    return 1;
}

int32_t ShowUsedInProcessesDialog(HWND owner, int32_t kind, int32_t key) {
    RegisterPatDspTemplate();
    int32_t count = 0;
    HGLOBAL list = ListProcessesUsingObject(owner, kind, key, &count);
    g_usedIn = UsedIn{kind, key, {}};
    // The ids are copied out before the dialog runs, so the block need not stay locked meanwhile.
    // If the lock gives no pointer, the dialog opens with an empty list.
    if (const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(list))) {
        for (int32_t i = 0; i < count; ++i) g_usedIn.processes.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(list);
    }
    // Key in the high word, kind in the low one: key 5 and kind 2 give 0x00050002.
    LPARAM parameter = static_cast<LPARAM>((static_cast<uint32_t>(key) << 16) | (static_cast<uint32_t>(kind) & 0xFFFF));
    DialogBoxParam(GetModuleHandle(nullptr), kPatDspTemplate, owner, UsedInProcessesDlgProc, parameter);
    if (list != 0) GlobalFree(list);
    g_usedIn = UsedIn{};
    return 0;
}
