// The print job: the Print dialog, the pages of the range in the order asked (3 to 1 prints 3, 2,
// 1), a progress dialog whose Cancel ends the job, and the printer set-up. Between pages waiting
// messages are dispatched so the program stays responsive while it prints.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/print_pages.h"
#include "platform/mfc/ui/dialogs.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* kNotStarted = "Printing could not be started.";
constexpr const char* kDefaultTitle = "Diagram";

// Registers the progress dialog's layout under its resource number, so the constructor must call
// this before Create. The flag takes the result of the registration: a failed attempt leaves it
// false and the next job tries again.
void registerProgressTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kPrintingDocument, "Static", "", SS_CENTER, 7, 7, 150, 10},
        {0, "Static", "on the", SS_CENTER, 7, 19, 150, 10},
        {kPrintingPrinter, "Static", "", SS_CENTER, 7, 31, 150, 10},
        {kPrintingPort, "Static", "", SS_CENTER, 7, 43, 150, 10},
        {kPrintingPage, "Static", "", SS_CENTER, 7, 55, 150, 10},
        {IDCANCEL, "Button", "Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, 57, 70, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Printing";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    dialog.cx = 164;
    dialog.cy = 90;
    dialog.items = items;
    dialog.count = std::size(items);
    registered = RegisterDialogTemplate(0, MAKEINTRESOURCE(kPrintingProgressTemplate), dialog) != FALSE;
}

// The job in progress (one at a time on the one GUI thread).
CPrintingDialog* activeProgress = nullptr;

// Reads one string out of a DEVNAMES block. The member pointer picks which offset to follow
// (device or output port), counted from the start of the block. The text is copied before the
// unlock, since the address holds only while the block is locked; a failed lock gives an empty
// string.
std::string deviceOf(HGLOBAL names, WORD DEVNAMES::*field) {
    std::string text;
    if (const auto* n = static_cast<const DEVNAMES*>(GlobalLock(names))) {
        text = reinterpret_cast<const char*>(n) + (n->*field);
        GlobalUnlock(names);
    }
    return text;
}

// Duplicates a global memory block so that two owners can each free their own. A null block, or an
// allocation that fails, gives a null handle.
HGLOBAL copyBlock(HGLOBAL block) {
    if (!block) return 0;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    const void* from = GlobalLock(block);
    void* to = copy ? GlobalLock(copy) : nullptr;
    if (from && to) std::memcpy(to, from, size);
    if (to) GlobalUnlock(copy);
    if (from) GlobalUnlock(block);
    return copy;
}

}  // namespace

CPrintingDialog::CPrintingDialog(CWnd* parent) {
    registerProgressTemplate();
    Create(kPrintingProgressTemplate, parent);
}

BOOL CPrintingDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CWinApp* app = AfxGetApp();
    SetWindowTextA(GetSafeHwnd(), app && app->m_pszAppName ? app->m_pszAppName : "Flow Diagram Control");
    if (CWnd* parent = m_pParentWnd) {
        RECT outer{}, own{};
        ::GetWindowRect(parent->GetSafeHwnd(), &outer);
        ::GetWindowRect(GetSafeHwnd(), &own);
        const int w = own.right - own.left, h = own.bottom - own.top;
        ::SetWindowPos(GetSafeHwnd(), 0, (outer.left + outer.right - w) / 2, (outer.top + outer.bottom - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER);
    }
    return TRUE;
}

// Destroys only the window. The object stays alive because PrintDiagramPages still reads
// m_cancelled and deletes it at the end.
void CPrintingDialog::OnCancel() {
    // The user wants no further page: the job ends at the next page boundary.
    m_cancelled = TRUE;
    DestroyWindow();
}

// Called by GDI during the job; FALSE tells it to stop. It drains the message queue without
// waiting, which is how a click on Cancel reaches the progress dialog while PrintDiagramPages is
// busy.
BOOL PrintAbortProc(HDC, int) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message has been taken off the queue here, so it is posted again for the
            // program's main loop, which would otherwise keep running.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        // Fetched anew for every message, because the one just dispatched may have been Cancel and
        // destroyed the window.
        HWND progress = activeProgress ? activeProgress->GetSafeHwnd() : 0;
        if (progress && IsDialogMessageA(progress, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !(activeProgress && activeProgress->m_cancelled);
}

// Runs one whole job. Once OnBeginPrinting has been called, every way out must go through finish,
// which gives the view its display switches back and frees the progress dialog.
void CMainView::PrintDiagramPages() {
    CPrintInfo info;
    if (!OnPreparePrinting(&info)) return;
    HDC printer = info.m_pd.hDC;
    std::string output;
    if (info.m_pd.Flags & PD_PRINTTOFILE) {
        char path[MAX_PATH] = "diagram.pdf";
        OPENFILENAMEA ofn;
        ofn.hwndOwner = m_hWnd;
        ofn.lpstrFilter = "PDF Files (*.pdf)\0*.pdf\0All Files (*.*)\0*.*\0\0";
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrDefExt = "pdf";
        ofn.lpstrTitle = "Print to File";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        if (!GetSaveFileNameA(&ofn)) return;
        output = path;
    }
    char title[32] = {};
    // The caption is cut to 31 characters and a terminator by the buffer size; without a frame or
    // a caption the default title stands in.
    if (CFrame* frame = Frame(); frame && frame->GetSafeHwnd()) GetWindowTextA(frame->GetSafeHwnd(), title, sizeof title);
    if (!title[0]) std::strcpy(title, kDefaultTitle);
    DOCINFOA doc;
    doc.cbSize = 20;
    doc.lpszDocName = title;
    // Points into output, which must therefore live until StartDocA has read it. Null leaves the
    // destination to the printer's own port.
    doc.lpszOutput = output.empty() ? nullptr : output.c_str();
    const std::string device = info.m_pd.hDevNames ? deviceOf(info.m_pd.hDevNames, &DEVNAMES::wDeviceOffset) : "";
    const std::string port = output.empty() ? (info.m_pd.hDevNames ? deviceOf(info.m_pd.hDevNames, &DEVNAMES::wOutputOffset) : "")
                                            : output;
    char portText[300];
    std::snprintf(portText, sizeof portText, output.empty() ? "on %s" : "to %s", port.c_str());

    CDC dc(printer);
    // Must precede the reading of the page limits below: it cuts the diagram into pages and sets
    // the maximum page from their number.
    OnBeginPrinting(&dc, &info);
    // Installed before StartDocA, so that the abort procedure is in place when the job begins.
    SetAbortProc(printer, &PrintAbortProc);
    auto* progress = new CPrintingDialog(this);
    m_printingDialog = progress;
    activeProgress = progress;
    SetDlgItemTextA(progress->GetSafeHwnd(), kPrintingDocument, title);
    SetDlgItemTextA(progress->GetSafeHwnd(), kPrintingPrinter, device.c_str());
    SetDlgItemTextA(progress->GetSafeHwnd(), kPrintingPort, portText);
    ::ShowWindow(progress->GetSafeHwnd(), SW_SHOW);
    ::UpdateWindow(progress->GetSafeHwnd());
    // Shared ending for success, failure and cancel. The global pointer is cleared before the
    // dialog is deleted, so PrintAbortProc cannot reach a dead object; the window may already be
    // gone if the user cancelled.
    auto finish = [&]() {
        OnEndPrinting(&dc, &info);
        activeProgress = nullptr;
        m_printingDialog = nullptr;
        if (progress->GetSafeHwnd()) progress->DestroyWindow();
        delete progress;
    };
    if (StartDocA(printer, &doc) <= 0) {
        finish();
        MessageBoxA(m_hWnd, kNotStarted, nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const UINT minimum = info.GetMinPage(), maximum = info.GetMaxPage();
    // Both ends are brought into the existing pages: with pages 1 to 5, a request for 3 to 9
    // prints 3 to 5.
    const UINT end = std::clamp(info.GetToPage(), minimum, maximum);
    const UINT start = std::clamp(info.GetFromPage(), minimum, maximum);
    const int step = end >= start ? 1 : -1;
    bool failed = false;
    // The end test sits at the bottom of the body, so one loop serves both directions and a single
    // page. For 3 to 1 the step is -1 and the loop leaves after page 1, before the unsigned number
    // could go down to 0.
    for (UINT page = start;; page = static_cast<UINT>(static_cast<int>(page) + step)) {
        info.m_nCurPage = page;
        OnPrepareDC(&dc, &info);
        // OnPrepareDC may end the job by clearing m_bContinuePrinting. Leaving here, before
        // StartPage, means no page is left open; without a cancel the pages already printed are
        // kept by EndDoc.
        if (!info.m_bContinuePrinting || progress->m_cancelled) break;
        char pageText[32];
        std::snprintf(pageText, sizeof pageText, "Page %u", page);
        if (progress->GetSafeHwnd()) SetDlgItemTextA(progress->GetSafeHwnd(), kPrintingPage, pageText);
        info.m_rectDraw = CRect(0, 0, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES));
        if (StartPage(printer) <= 0) {
            failed = true;
            break;
        }
        // Repeated because StartPage can reset the context's attributes on some Windows versions,
        // which would undo the first preparation.
        OnPrepareDC(&dc, &info);
        OnPrint(&dc, &info);
        if (EndPage(printer) <= 0) {
            failed = true;
            break;
        }
        if (page == end) break;
    }
    // A job that failed or was cancelled is dropped with AbortDoc; EndDoc would hand it over as
    // complete.
    if (failed || progress->m_cancelled) AbortDoc(printer);
    else EndDoc(printer);
    finish();
}

void CMainView::SetupPrinter() {
    PRINTDLGA setup;
    setup.hwndOwner = m_hWnd;
    setup.Flags = PD_PRINTSETUP | 0x14000C;
    // The view's present blocks go in as the starting choice, and the dialog may hand back
    // different handles. The comparisons below tell whether it did.
    setup.hDevMode = m_printerDevMode;
    setup.hDevNames = m_printerDevNames;
    PrintDlgA(&setup);
    // Blocks the dialog replaced are the view's from now on.
    if (setup.hDevMode != m_printerDevMode) {
        if (m_printerDevMode) GlobalFree(m_printerDevMode);
        m_printerDevMode = setup.hDevMode;
    }
    if (setup.hDevNames != m_printerDevNames) {
        if (m_printerDevNames) GlobalFree(m_printerDevNames);
        m_printerDevNames = setup.hDevNames;
    }
    // The program's current printer becomes a copy of the view's: the view frees its own blocks when
    // it goes, so the program must never hold them.
    if (CWinApp* app = AfxGetApp()) {
        // The program may still hold the very handle the view owns; freeing it here would leave
        // the view with a dead block. Any other handle is released before it is overwritten.
        if (app->m_hDevMode && app->m_hDevMode != m_printerDevMode) GlobalFree(app->m_hDevMode);
        if (app->m_hDevNames && app->m_hDevNames != m_printerDevNames) GlobalFree(app->m_hDevNames);
        app->m_hDevMode = copyBlock(m_printerDevMode);
        app->m_hDevNames = copyBlock(m_printerDevNames);
    }
    if (setup.hDC) DeleteDC(setup.hDC);
}
