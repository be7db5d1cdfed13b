// PATDSP: edit 1005 shows the object's name, text 286 its label ("Task " or "Phi "), list 401 one
// line per process (kind abbreviation, tab, name; the process id as item data). The process list
// is made before the dialog and freed once after it.
#include "app/frame/used_in_processes_dialog.h"

#include "app/base/dialog_painting.h"
#include "app/documents/item_names.h"
#include "app/documents/record_getters.h"
#include "app/frame/frame_host_routines.h"
#include "app/repository/process_scans.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char kPatDspTemplate[] = "PATDSP";
constexpr int kNameEdit = 1005;
constexpr int kPatDspLabel = 286;
constexpr int kPatDspList = 401;

struct UsedIn {
    int32_t kind = 0;
    int32_t key = 0;
    std::vector<int32_t> processes;
};
UsedIn g_usedIn;

const DialogItem kPatDspItems[] = {
    {.id = kPatDspLabel, .kind = "Static"},
    {.id = kNameEdit, .kind = "Edit", .style = ES_AUTOHSCROLL | ES_READONLY},
    {.id = kPatDspList, .kind = "ListBox", .style = LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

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

std::string KindAbbreviation(uint8_t kind) {
    UINT id = 0;
    switch (kind) {
    case 2: id = 922; break;
    case 3: id = 924; break;
    case 4: id = 926; break;
    case 5: id = 928; break;
    default: return {};
    }
    char text[31] = {};
    LoadShortString(id, text);
    return text;
}

void OnPatDspInit(HWND dialog) {
    char name[300] = {};
    if (g_usedIn.kind == 2 || g_usedIn.kind == 1) {
        GetRepoItemName(g_usedIn.kind == 2 ? 10 : 12, g_usedIn.key, name, 0);
        name[235] = 0;
        SetDlgItemText(dialog, kNameEdit, name);
        char label[31] = {};
        LoadShortString(g_usedIn.kind == 2 ? 821 : 820, label);
        SetDlgItemText(dialog, kPatDspLabel, label);
    }
    SendDlgItemMessage(dialog, kPatDspList, LB_SETHORIZONTALEXTENT, 600, 0);
    INT tab = LOWORD(static_cast<uint32_t>(GetDialogBaseUnits())) / 4 * 16;
    SendDlgItemMessage(dialog, kPatDspList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (int32_t id : g_usedIn.processes) {
        char processName[300] = {};
        ReadProcessName(id, processName);
        std::string abbreviation = KindAbbreviation(static_cast<uint8_t>(GetProcessKind(id)));
        std::string line = abbreviation.empty() ? std::string(processName) : abbreviation + "\t" + processName;
        LRESULT at = SendDlgItemMessage(dialog, kPatDspList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (at >= 0) SendDlgItemMessage(dialog, kPatDspList, LB_SETITEMDATA, static_cast<WPARAM>(at), id & 0xFFFF);
    }
}

INT_PTR CALLBACK UsedInProcessesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnPatDspInit(dialog); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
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

}  // namespace

int32_t ShowUsedInProcessesDialog(HWND owner, int32_t kind, int32_t key) {
    RegisterPatDspTemplate();
    int32_t count = 0;
    HGLOBAL list = ListProcessesUsingObject(owner, kind, key, &count);
    g_usedIn = UsedIn{kind, key, {}};
    if (const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(list))) {
        for (int32_t i = 0; i < count; ++i) g_usedIn.processes.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(list);
    }
    LPARAM parameter = static_cast<LPARAM>((static_cast<uint32_t>(key) << 16) | (static_cast<uint32_t>(kind) & 0xFFFF));
    DialogBoxParam(GetModuleHandle(nullptr), kPatDspTemplate, owner, UsedInProcessesDlgProc, parameter);
    if (list != 0) GlobalFree(list);
    g_usedIn = UsedIn{};
    return 0;
}
