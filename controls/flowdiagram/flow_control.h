// The control object: one per diagram of the host. It holds the diagram's objects (the node map,
// which owns them), the diagram template and the interface state, makes its window (a class of its
// own) as a child of the host's, and inside it the frame with the tool bars and the diagram view.
//
// States: made (Generic template, no window, no frame) -> in place (window and frame made; the
// frame makes the view and the three standard bars) -> initialised (DiagramInit gave a kind: its
// shape set applied, the Construction bar and the rulers made) -> window gone (frame and view gone
// with it, the objects stay) -> released (every object deleted once).
#pragma once

#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "platform/com/dispatch.h"

class CArchive;
class CFrame;
class CMainView;

// Where ConnectTwoNode draws a link between two nodes: their centres drawn 5 apart vertically (and
// horizontally when they coincide), or the foot of a sequence object's lifeline less 2.
void ConnectionEnds(const CNode& first, const CNode& second, POINT* a, POINT* b);

class CQz_FlowCtrl : public CDispatchObject, public IControlWindow {
public:
    CQz_FlowCtrl();

    HRESULT QueryInterface(REFIID iid, void** object) override { return CDispatchObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return CDispatchObject::AddRef(); }
    ULONG Release() override { return CDispatchObject::Release(); }
    // The control's window over the host's; FALSE (0) when the window or its frame cannot be made.
    HWND CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style) override;
    HWND GetSafeHwnd() const { return m_hWnd; }

    CFrame* m_frame = nullptr;
    CNodeMap m_nodes;
    DiagramTemplate m_template;
    int32_t m_diagramKind = 0;
    COLORREF m_backColour = 0xFFFFFF;
    BOOL m_gridShown = FALSE;
    BOOL m_eventsSuppressed = FALSE;

    // The view of the frame, null before the window is made.
    CMainView* View() const;
    // The control of a window made by this class (its frame's parent), null for any other.
    static CQz_FlowCtrl* FromHandle(HWND hwnd);

    // The command of the first shape definition, in slot order, of this kind that is active; the
    // Class and Actor shapes are found even when inactive. 0 when none.
    uint16_t FindShapeCommand(ShapeKindFlags kind) const;
    void SetLifelineLength(int y);
    // Every message end at a sequence object goes to its lifeline; the lifelines then end 40 below
    // the lowest message end, at 140 at least.
    void EqualiseLifelines();

    // The diagram section in the archive's direction: the node map (a count, then each id and
    // object), the template's settings and its 64 shape definitions. Loading reads into a scratch
    // map and template first; a section that fails to read (damaged, truncated, a count past its
    // array, a grid width below 1) fails the archive and leaves the objects and the template as
    // they were.
    void Serialize(CArchive& ar);
    // Deletes every object (the view's selection and history forget them first).
    void DeleteAllNodes();
    // The node map's address token (the content of GetMap's blocks), made once, ended with the
    // control.
    DWORD MapToken() const;

    BOOL DiagramInit(int16_t type);
    // The automatic layout by diagram kind; `dir` 1 lays out left to right, 2 top to bottom.
    void Layout(int16_t dir, LONG startId);
    // Applies the template's shapes to every object again at zoom 100 (type above 0).
    void UpdateView(int16_t type);
    // The dispatch member: deletes an object after asking (silent: unasked and untold), recorded for
    // undo when asked and the object is not a link; otherwise the history is emptied first.
    void DeleteNodeMember(uint16_t id, BOOL silent, BOOL storeAction);
    void EditTemplate(int16_t type);
    void LoadCurrentDefaultTemplate(int16_t type);
    void EnableGrid(BOOL enable);
    void SnapToGrid(BOOL snap);
    void SetBackColor(COLORREF colour);
    void SetModifiedFlag() { modified_ = TRUE; }
    BOOL IsModified() const { return modified_; }

    // ---- Events. Questions answer TRUE to go on; while events are suppressed nothing is fired, a
    // question gets its default answer (TRUE, but FALSE for EnterDrag), and only NodeDblClick,
    // UpdateNodeData and LayOutActivity still reach the host.
    void FireCreateNode(CNode* node);
    BOOL FireConnect(CNode* source, CNode* target, ShapeKindFlags* linkKind);
    void FireDeleteNode(CNode* node);
    void FireGetNodeProperty(CNode* node);
    BOOL FireNodeTextBeingChange(CNode* node, int16_t field, CString* text);
    BOOL FireAskToDeleteNode(CNode* node);
    void FireNodeDblClick(CNode* node);
    BOOL FireAskToPasteNode(CNode* node);
    BOOL FireEnterDrag(void* dataObject);
    void FireObjectDroped(void* dataObject, LONG x, LONG y);
    void FireUpdateNodeData(CNode* node);
    void FireMoveNode(CNode* node, LONG* oldX, LONG* oldY, LONG* newX, LONG* newY);
    void FireLayOutActivity();

protected:
    ~CQz_FlowCtrl() override;
    void* QueryOtherInterface(REFIID iid) override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int OnCreate();
    void AddDispatchMembers();
    BOOL Question(LONG event, BOOL suppressedAnswer, CNode* node);

    HWND m_hWnd = 0;
    BOOL modified_ = FALSE;
    mutable DWORD mapToken_ = 0;
};
