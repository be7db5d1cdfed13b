// The kit's form document and child frame: a form file is the frame's section (the frame object)
// followed by the view's section; the frame carries the tabbed object bar with the drawing tools,
// switches the view between edit and run mode, and shows the form's script in place of the view.
#pragma once

#include "platform/formkit/form_view.h"
#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/frames.h"

#include <vector>

class CHyperFrame;

// The object bar: a row of tabs over the tools of the current tab. A click on a tool hands its
// command to the frame, which routes it to the view.
class CTabsObjectBar : public CControlBar {
    DECLARE_DYNAMIC(CTabsObjectBar)
public:
    // The tab names are the strings from `firstName` on, one per tab.
    BOOL Create(CHyperFrame* frame, int tabCount, UINT firstName);
    int TabCount() const { return static_cast<int>(m_names.size()); }
    // The index of the last tab (0 with fewer than two).
    virtual int GetLastTab() const { return TabCount() < 2 ? 0 : TabCount() - 1; }
    int CurrentTab() const { return m_tab; }
    void SetCurrentTab(int tab);
    const CString& TabName(int tab) const { return m_names[static_cast<size_t>(tab)]; }
    // The tool ids shown on the current tab (the tab's leading empty entries left out).
    std::vector<UINT> VisibleTools() const;
    // The rectangle of a tool of the current tab, and of a tab, in the bar's client area.
    RECT ToolRect(int index) const;
    RECT TabRect(int tab) const;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Paint(HDC dc);
    void Click(POINT at);
    CHyperFrame* m_pFrame = nullptr;
    std::vector<CString> m_names;
    int m_tab = 0;
};

// One tab of the object bar: its bitmap, its number of entries and its tool ids (0 for an empty entry).
struct ObjectBarTab {
    UINT bitmap = 0;
    int entries = 0;
    std::vector<UINT> tools;
};

class CHyperFrame : public CMDIChildWnd {
    DECLARE_DYNAMIC(CHyperFrame)
public:
    CHyperFrame();
    ~CHyperFrame() override;

    virtual CHyperFrameOb* CreateFrameObject();
    CHyperFrameOb* GetFrameOb() const { return m_pFrameOb; }
    void SetFrameOb(CHyperFrameOb* frameOb) { m_pFrameOb = frameOb; }
    // The frame's form view, once made.
    CHyperRunView* GetRunView() const;

    virtual CTabsObjectBar* CreateFormObjectBar();
    // The tools of the bar's tab (1-based as the bar numbers them).
    virtual ObjectBarTab GetObjectBarTab(int tab);
    CTabsObjectBar* GetObjectBar() const { return m_pObjectBar; }

    // The script window: shown in place of the view, with the form's script.
    virtual void OnViewScript();
    BOOL IsScriptShowing() const { return m_scriptShowing; }
    // The script text from the editor into the frame object's script-run object.
    void GetCodeFromEditor();
    // 0: the "System" font at its default size.
    void SetTextFont(int size);
    HWND ScriptEditor() const { return m_scriptEditor; }
    // Run mode on or off for the view.
    void OnRunMode();

    // The frame's section of the form file: the frame object's name, then the frame object.
    void Serialize(CArchive& ar) override;

    BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;
    void OnSize(UINT type, int cx, int cy) override;

protected:
    CHyperFrameOb* m_pFrameOb = nullptr;
    CTabsObjectBar* m_pObjectBar = nullptr;
    HWND m_scriptEditor = 0;
    BOOL m_scriptShowing = FALSE;
    HFONT m_scriptFont = 0;
};

// The form document: its file holds the frame's section, then the view's.
class CHyperDoc : public CDocument {
    DECLARE_DYNAMIC(CHyperDoc)
public:
    CHyperRunView* GetFormView() const;
    CHyperFrame* GetFormFrame() const;
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // A form is not closed under its running script: a close while it runs stops the script and
    // leaves the form open.
    BOOL SaveModified() override;
};
