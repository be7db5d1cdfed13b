// Frame windows and their bars: CControlBar and CToolBar placed along the frame's sides, CFrameWnd
// with its view and command routing, and the multiple-document frame with its child frames.
//
// Routing of a command that reaches a frame (menu, accelerator, bar button): the active view (and
// through it its document and document template), then the frame itself, then the application. An
// MDI frame asks its active child frame first. Before a popup menu opens, the frame runs the update
// handlers of its items along the same route; a menu item or bar button that has neither an update
// handler nor a command handler is disabled.
#pragma once

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/mdi.h"

#include <vector>

class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

// Where a bar lies in its frame.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400;
// A bar the user floats and docks with the mouse: dragged off its side it floats, a double click
// floats it or docks it again.
constexpr DWORD CBRS_GRIPPER = 0x00400000;

// Button styles of SetButtonInfo.
constexpr UINT TBBS_BUTTON = 0x00;
constexpr UINT TBBS_SEPARATOR = 0x01;
constexpr UINT TBBS_CHECKBOX = 0x02;

// Ids of the frame's own children.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT ID_SEPARATOR = 0;

// Length modes of CalcDynamicLayout.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

// A bar forwards what its child controls tell it (commands, owner drawing) to the frame that owns
// it, once the control's own object has had its say.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    // The size the bar takes along its side: its window's size unless a derived bar says otherwise.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    // Runs the update handlers of the bar's items through `target`.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
    DWORD GetBarStyle() const { return barStyle_; }
    void SetBarStyle(DWORD style) { barStyle_ = style; }
    // The sides of a frame the bar may be docked to (CBRS_ALIGN_ bits).
    void EnableDocking(DWORD sides) { dockSides_ = sides; }
    DWORD DockSides() const { return dockSides_; }
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }
    CFrameWnd* GetDockingFrame() const;
    // A floating bar lies in a small captioned window of its own, owned by its frame and out of the
    // frame's layout; null while docked.
    BOOL IsFloating() const { return floatFrame_ != nullptr; }
    CWnd* GetFloatingFrame() const { return floatFrame_; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    ~CControlBar() override;

protected:
    friend class CFrameWnd;
    friend class FloatingBarFrame;
    // Back to the side it was docked to before it floated.
    void DockAgain();
    // The allowed side whose edge strip of the frame's client area holds the point (screen), or 0.
    DWORD DockSideAt(POINT screen) const;
    // Out of the floating window into the docking frame again; the floating window goes.
    void LeaveFloatingFrame();
    DWORD barStyle_ = 0;
    DWORD dockSides_ = 0;
    CFrameWnd* dockFrame_ = nullptr;
    CWnd* floatFrame_ = nullptr;
    DWORD lastSide_ = 0;
    bool moveDrag_ = false;
    POINT moveFrom_{};
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  UINT id = AFX_IDW_TOOLBAR);
    // The buttons by command id (ID_SEPARATOR for a gap); a button takes the next image.
    BOOL SetButtons(const UINT* ids, int count);
    // A bitmap of images side by side, each as high as the bitmap and `imageWidth` wide.
    BOOL LoadBitmap(HBITMAP bitmap, int imageWidth);
    void SetSizes(CSize button, CSize image);
    int GetCount() const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    // TBSTATE_ bits of the button at the index.
    UINT GetButtonState(int index) const;
    // Makes the item at the index a button (TBBS_BUTTON, TBBS_CHECKBOX) with that command and image,
    // or a separator (TBBS_SEPARATOR) `image` pixels wide, the usual room for a list made over it.
    BOOL SetButtonInfo(int index, UINT id, UINT style, int image);
    // The item's place in the bar's client area; empty for an index outside the bar.
    void GetItemRect(int index, RECT* rect) const;
    // Lays the buttons out as a row (horizontal) or a column and gives the size they take, with a
    // border of 3 pixels on either side.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
};

// What a frame needs to make its view: the view's class and the document it shows.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), CWnd* parent = nullptr,
                const char* menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
    // With the menu, accelerators and title (string) of the resource `resourceId`, when there are any.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    // Makes the view of the context as the frame's pane (AFX_IDW_PANE_FIRST).
    virtual BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    virtual CView* GetActiveView() const { return activeView_; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose document is worked on: this one, or for an MDI frame its active child.
    virtual CFrameWnd* GetActiveFrame() { return this; }

    // Places the visible bars along their sides and gives the rest of the client area to the pane.
    // The rows along the top and the bottom come first, across the whole width, then the columns
    // along the left and the right between them; rows and columns in the order they were docked. A
    // bar alone in its row takes the row's length, bars sharing a row their own, one after another.
    virtual void RecalcLayout(BOOL notify = TRUE);
    void EnableDocking(DWORD sides) { dockSides_ = sides; }
    // Docks a bar on a side (CBRS_ALIGN_ bit; 0: the bar's own side); refused for a side that the
    // frame or the bar does not allow. Without a rectangle (or with an empty one) the bar starts a
    // row of its own after the others of that side; with one (screen coordinates) whose top-left
    // corner lies on a bar docked on that side, it joins that bar's row right after it.
    // A floating bar docked again leaves its floating window.
    BOOL DockControlBar(CControlBar* bar, DWORD side = 0, const RECT* rect = nullptr);
    // Takes the bar off its side into a floating window whose top-left corner is at `point`
    // (screen), its client area the size the bar gives for CalcDynamicLayout(-1, LM_HORZ |
    // LM_MRUWIDTH | LM_COMMIT); the window's later sizes go to the bar as a width (LM_HORZ) and then
    // a height (LM_HORZ | LM_LENGTHY), both with LM_COMMIT. The frame is laid out again.
    void FloatControlBar(CControlBar* bar, CPoint point);
    // A floating bar is shown or hidden with its floating window.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // Runs the update handlers of every bar (what idle time does).
    void OnUpdateControlBars();
    virtual void InitialUpdateFrame(CDocument* document, BOOL makeVisible);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Files dropped on a frame that accepts them: the frame comes to the front and the application
    // opens each file (OpenDocumentFile), in the order dropped; the drop handle is freed.
    virtual void OnDropFiles(HDROP drop);
    void PostNcDestroy() override;  // frames are made on the heap and delete themselves
    void OnClose() override;

    BOOL m_bAutoMenuEnable = TRUE;
    HACCEL m_hAccelTable = 0;
    UINT m_nIDHelp = 0;

protected:
    // The pane window the bars leave room for.
    virtual HWND PaneWindow() const;
    void OnInitMenuPopup(HMENU popup);
    friend class CToolBar;
    friend class CControlBar;
    struct DockedBar {
        CControlBar* bar;
        DWORD side;
        int row;
    };
    // A new row of its own unless `row` names one (then right after `after` in it).
    void AddBar(CControlBar* bar, DWORD side, int row = -1, CControlBar* after = nullptr);
    void RemoveBar(CControlBar* bar);
    CView* activeView_ = nullptr;
    CCreateContext* creatingContext_ = nullptr;
    DWORD dockSides_ = 0;
    std::vector<DockedBar> docked_;
    int nextRow_ = 0;
    bool inLayout_ = false;
    bool routedByMainFrame_ = false;  // the MDI frame asks the application itself, after its own turn
    friend class CView;
    friend class CMDIFrameWnd;
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    HWND m_hWndMDIClient = 0;
    // The client is made here; the Window menu is the popup at `windowMenuPosition` of the menu
    // (-1: none), the children's ids start at `firstChildId`.
    BOOL CreateClient(CREATESTRUCT* cs, int windowMenuPosition = -1, UINT firstChildId = 0xFF00);
    BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDICascade();
    void MDITile(int how = MDITILE_HORIZONTAL);
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    CView* GetActiveView() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    HWND PaneWindow() const override { return m_hWndMDIClient; }
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    // A document window in the frame's client (the main window's when `parent` is null).
    BOOL Create(const char* className, const char* title, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                const RECT& rect = CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), CMDIFrameWnd* parent = nullptr,
                CCreateContext* context = nullptr);
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
};
