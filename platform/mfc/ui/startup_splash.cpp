// The splash window of a starting program.
#include "platform/mfc/ui/startup_splash.h"

#include "platform/mfc/ui/winapp.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"

namespace {

struct SplashState {
    SplashLook look;
    BOOL enabled = TRUE;
    CStartupSplash* current = nullptr;
};

SplashState& State() {
    static SplashState state;
    return state;
}

}  // namespace

void PaintSplashBand(HDC dc, int width, int height, const char* title, const char* maker) {
    RECT all{0, 0, width, height};
    HBRUSH band = CreateSolidBrush(RGB(40, 70, 130));
    FillRect(dc, &all, band);
    DeleteObject(band);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT titleLine{0, 60, width, 100};
    DrawTextA(dc, title, -1, &titleLine, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT makerLine{0, 110, width, 140};
    DrawTextA(dc, maker, -1, &makerLine, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CStartupSplash::SetLook(const SplashLook& look) { State().look = look; }
const SplashLook& CStartupSplash::Look() { return State().look; }
void CStartupSplash::EnableSplashScreen(BOOL enable) { State().enabled = enable; }
BOOL CStartupSplash::SplashScreenEnabled() { return State().enabled; }
CStartupSplash* CStartupSplash::Current() { return State().current; }

void CStartupSplash::ShowSplashScreen(CWnd* parent) {
    SplashState& s = State();
    if (!s.enabled || s.current) return;
    auto* splash = new CStartupSplash;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - s.look.width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - s.look.height) / 2;
    if (!splash->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, x, y, s.look.width, s.look.height,
                          parent ? parent->GetSafeHwnd() : 0, 0)) {
        delete splash;
        return;
    }
    s.current = splash;
    splash->UpdateWindow();
}

void CStartupSplash::StartCountdown() {
    if (CStartupSplash* splash = State().current) ::SetTimer(splash->GetSafeHwnd(), kTimer, State().look.milliseconds, nullptr);
}

BOOL CStartupSplash::PreTranslateAppMessage(MSG* msg) {
    CStartupSplash* splash = State().current;
    if (!splash || !msg) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        splash->HideSplashScreen();
        return TRUE;
    default: return FALSE;
    }
}

BOOL CStartupSplash::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_TIMER && wParam == kTimer) {
        HideSplashScreen();
        *result = 0;
        return TRUE;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_hWnd, &paint);
        const SplashLook& look = State().look;
        if (look.paint) look.paint(dc, look.width, look.height);
        EndPaint(m_hWnd, &paint);
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CStartupSplash::HideSplashScreen() {
    DestroyWindow();
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) app->m_pMainWnd->UpdateWindow();
}

void CStartupSplash::PostNcDestroy() {
    if (State().current == this) State().current = nullptr;
    delete this;
}
