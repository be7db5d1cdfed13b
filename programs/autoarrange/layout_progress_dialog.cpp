// The progress dialog (template 102: a picture in a sunken frame over Cancel): its timer starts
// the application's one run, whose end (1124) closes it. Minimised, it shows the program's icon.
#include "programs/autoarrange/tidyform_app.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {
constexpr UINT kQueryDragIcon = 0x0037;  // WM_QUERYDRAGICON: a minimised window's drag icon
}  // namespace

void RegisterLayoutProgressTemplate() {
    static const DialogItem items[] = {
        {tidyform_id::Picture, "Static", "#132", SS_ICON | SS_CENTERIMAGE | SS_SUNKEN, 77, 17, 18, 20},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 62, 46, 50, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Layout in Progress";
    dialog.exStyle = WS_EX_APPWINDOW;
    dialog.cx = 185;
    dialog.cy = 72;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(tidyform_id::ProgressTemplate), dialog);
}

CLayoutProgressDlg::CLayoutProgressDlg(CTidyformApp* app, CWnd* parent)
    : CDialog(tidyform_id::ProgressTemplate, parent), app_(app) {}

BOOL CLayoutProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const HICON icon = LoadIcon(0, MAKEINTRESOURCE(tidyform_id::ProgramIcon));
    SendMessageA(m_hWnd, WM_SETICON, 1, static_cast<LPARAM>(icon));
    SendMessageA(m_hWnd, WM_SETICON, 0, static_cast<LPARAM>(icon));
    if (SetTimer(m_hWnd, tidyform_id::Timer, tidyform_id::TimerPeriod, nullptr) != tidyform_id::Timer)
        MessageBoxA(m_hWnd, "Can not SetTimer !", tidyform_text::kProgramName, MB_OK);
    return TRUE;
}

LRESULT CLayoutProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kQueryDragIcon) return static_cast<LRESULT>(LoadIcon(0, MAKEINTRESOURCE(tidyform_id::ProgramIcon)));
    if (message == WM_PAINT && ::IsIconic(m_hWnd)) {
        // Minimised: the program's icon centred on the erased client area.
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &client, background);
        DeleteObject(background);
        const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, LoadIcon(0, MAKEINTRESOURCE(tidyform_id::ProgramIcon)));
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    if (message == WM_TIMER) {
        app_->RunLayoutOnce(m_hWnd);
    } else if (message == tidyform_id::LayoutDone) {
        KillTimer(m_hWnd, tidyform_id::Timer);
        EndDialog(IDOK);
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
