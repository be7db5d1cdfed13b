// The progress dialogs of print jobs ("PRINTING" for diagrams, "WAIT" for tables and charts): the page
// being printed and a Cancel button that aborts the job. One job, and so one dialog, runs at a time;
// the abort procedure keeps the program's windows alive while a page is put out.
#include "app/printing/print_jobs.h"

#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr int kProgressLabel = 101;
constexpr int kProgressPage = 102;

struct PrintProgressState {
    bool aborted = false;
    HWND dialog = 0;
    HWND owner = 0;
};

PrintProgressState& Progress() {
    static PrintProgressState state;
    return state;
}

const win32::ResetRegistration kResetPrintProgress([] { Progress() = PrintProgressState{}; });

const DialogItem kPrintingItems[] = {
    {.id = kProgressLabel, .kind = "Static", .caption = "Velmora Diagram Page"},
    {.id = kProgressPage, .kind = "Static"},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_DEFPUSHBUTTON},
};
const DialogItem kWaitItems[] = {
    {.id = kProgressLabel, .kind = "Static", .caption = "Printing Page : "},
    {.id = kProgressPage, .kind = "Static"},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_DEFPUSHBUTTON},
};

void RegisterProgressTemplates() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate printing;
    printing.caption = "Printing";
    printing.items = kPrintingItems;
    printing.count = std::size(kPrintingItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kPrintingTemplate, printing);
    DialogTemplate wait;
    wait.caption = "Wait";
    wait.items = kWaitItems;
    wait.count = std::size(kWaitItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kWaitTemplate, wait);
    registered = true;
}

void OnProgressCancel(HWND dialog) {
    PrintProgressState& p = Progress();
    p.aborted = true;
    if (p.owner) EnableWindow(p.owner, TRUE);
    DestroyWindow(dialog);
    p.dialog = 0;
}

void OnProgressPage(HWND dialog, WPARAM page) {
    char text[100] = {};
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(page));
    SetDlgItemTextA(dialog, kProgressPage, text);
    if (HWND control = GetDlgItem(dialog, kProgressPage)) InvalidateRect(control, nullptr, TRUE);
}

INT_PTR CALLBACK PrintProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        Progress().aborted = false;
        if (HMENU system = GetSystemMenu(dialog, FALSE)) EnableMenuItem(system, SC_CLOSE, MF_GRAYED);
        return TRUE;
    case WM_COMMAND: OnProgressCancel(dialog); return TRUE;
    case kPrintProgressPage: OnProgressPage(dialog, wParam); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Opens the progress dialog of a job under its owner; 0 when it cannot be made.
HWND OpenPrintProgress(HWND owner, const char* templateName) {
    RegisterProgressTemplates();
    PrintProgressState& p = Progress();
    p.owner = owner;
    p.dialog = CreateDialogParamA(GetModuleHandle(nullptr), templateName, owner, PrintProgressDlgProc, 0);
    if (p.dialog) ShowWindow(p.dialog, SW_SHOW);
    return p.dialog;
}

// Closes the dialog a job opened (when the user has not already) and forgets the job's owner.
void ClosePrintProgress() {
    PrintProgressState& p = Progress();
    if (p.dialog) DestroyWindow(p.dialog);
    p.dialog = 0;
    p.owner = 0;
}

void ClearPrintAbort() { Progress().aborted = false; }

bool PrintJobAborted() { return Progress().aborted; }

HWND PrintProgressDialog() { return Progress().dialog; }

BOOL PrintAbortProc(HDC, int) {
    MSG msg;
    while (!Progress().aborted && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        HWND dialog = Progress().dialog;
        if (dialog && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return Progress().aborted ? FALSE : TRUE;
}
