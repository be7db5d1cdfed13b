// The main frame with its bars.
#include "programs/umlmodeller/main_frame.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/classora_resources.h"
#include "programs/umlmodeller/kor_app.h"

#include "platform/mfc/ui/startup_splash.h"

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
    CStartupSplash::ShowSplashScreen(this);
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
