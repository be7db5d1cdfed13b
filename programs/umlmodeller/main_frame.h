// The modeller's main window: an MDI frame with the tool bar, the model tree bar docked left and
// the tab bar docked at the bottom. The two bars are still bare: they exist, dock and follow the
// Browser command, and their rebuilds show nothing yet.
#pragma once

#include "libs/umlmodel/model_element.h"

#include "platform/mfc/ui/frames.h"

class CMainFrame;

// The model tree bar.
class Cws : public CControlBar, public CModelObserver {
    DECLARE_DYNAMIC(Cws)
public:
    BOOL Create(CMainFrame* frame);
    void RebuildModelTree() {}
    void modelChanged(char, char, void*) override {}
};

// The tab bar: one tab per diagram document.
class CTabView : public CControlBar, public CModelObserver {
    DECLARE_DYNAMIC(CTabView)
public:
    BOOL Create(CMainFrame* frame);
    void RebuildTabs() {}
    void SelectTabAt(int) {}
    // The tab's index, -1 when no tab carries the name.
    int ActivateDiagramTab(const CString&) { return -1; }
    void modelChanged(char, char, void*) override {}
};

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    int OnCreate(CREATESTRUCT* cs) override;
    // Closing asks to save the model; Cancel keeps the program running.
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;

    BYTE m_ask = 1;
    Cws m_wndWorkspace;
    CTabView m_wndTabs;
    CToolBar m_wndToolBar;
};
