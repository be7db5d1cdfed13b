// The main frame with its bars.
#include "programs/umlmodeller/main_frame.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/classora_resources.h"
#include "programs/umlmodeller/kor_app.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BOOL CreateDockedBar(CControlBar* bar, CMainFrame* frame, const char* caption, UINT id, DWORD sides, DWORD side,
                     int width, int height) {
    if (!bar->CreateEx(0, nullptr, caption, WS_CHILD | WS_VISIBLE, 100, 100, width, height, frame->GetSafeHwnd(),
                       static_cast<HMENU>(id)))
        return FALSE;
    bar->SetBarStyle(side);
    bar->EnableDocking(sides);
    return frame->DockControlBar(bar, side);
}

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC))
        return -1;
    namespace id = classora_id;
    static const UINT buttons[] = {id::NewModel, id::OpenModel, id::SaveModel, ID_SEPARATOR, id::NewDiagram,
                                   ID_SEPARATOR, id::Cut,      id::Copy,      id::Paste,     ID_SEPARATOR,
                                   id::Print,    ID_SEPARATOR, id::HelpButton};
    // The bar draws from the frame's strip, which lives as long as the frame.
    if (!m_toolBarImages) m_toolBarImages = MakeMainToolBarImages();
    if (m_toolBarImages) m_wndToolBar.LoadBitmap(m_toolBarImages, 16);
    m_wndToolBar.SetButtons(buttons, static_cast<int>(sizeof buttons / sizeof buttons[0]));
    ::SetWindowTextA(m_wndToolBar.GetSafeHwnd(), "Standerd");
    EnableDocking(CBRS_ALIGN_ANY);
    if (!m_wndWorkspace.Create(this) || !m_wndTabs.Create(this)) return -1;
    CSplashWnd::ShowSplashScreen(this);
    return 0;
}

CMainFrame::~CMainFrame() {
    if (m_toolBarImages) ::DeleteObject(m_toolBarImages);
}

void CMainFrame::OnClose() {
    CKorApp* app = KorApp();
    if (app && app->CloseModel(m_ask) == 2) return;
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CMDIFrameWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// ---- Splash window ----

// The right and middle button presses on a window's frame.
constexpr UINT kNcRightButtonDown = 0x00A4;
constexpr UINT kNcMiddleButtonDown = 0x00A7;

void CSplashWnd::ShowSplashScreen(CWnd* parent) {
    if (!s_enabled || s_current) return;
    auto* splash = new CSplashWnd;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    if (!splash->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, x, y, kWidth, kHeight, parent ? parent->GetSafeHwnd() : 0,
                          0)) {
        delete splash;
        return;
    }
    s_current = splash;
    splash->UpdateWindow();
}

void CSplashWnd::StartCountdown() {
    if (s_current) ::SetTimer(s_current->GetSafeHwnd(), 1, 1750, nullptr);
}

BOOL CSplashWnd::PreTranslateAppMessage(MSG* msg) {
    if (!s_current || !msg) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case kNcRightButtonDown:
    case kNcMiddleButtonDown:
        s_current->HideSplashScreen();
        return TRUE;
    default: return FALSE;
    }
}

BOOL CSplashWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_TIMER && wParam == 1) {
        HideSplashScreen();
        *result = 0;
        return TRUE;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_hWnd, &paint);
        RECT all{0, 0, kWidth, kHeight};
        HBRUSH band = CreateSolidBrush(RGB(40, 70, 130));
        FillRect(dc, &all, band);
        DeleteObject(band);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT title{0, 60, kWidth, 100};
        DrawTextA(dc, "Classora", -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RECT maker{0, 110, kWidth, 140};
        DrawTextA(dc, "Norvik Velmora Kestrelle", -1, &maker, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(m_hWnd, &paint);
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CSplashWnd::HideSplashScreen() {
    DestroyWindow();
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) app->m_pMainWnd->UpdateWindow();
}

void CSplashWnd::PostNcDestroy() {
    if (s_current == this) s_current = nullptr;
    delete this;
}
