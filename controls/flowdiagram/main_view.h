// The diagram view: the frame's client window, one per control. It holds the editing operations
// that every part of the control changes the diagram through (create, delete, move, re-shape,
// find, select; make links and place their ends and labels), paints the diagram and turns the
// user's clicks into those operations. It reaches its control as the parent of its parent window.
//
// Coordinates are view coordinates at the current zoom; the scroll position is subtracted only
// where a rectangle or region is handed to the window system. Node ids are never reused while
// their object exists.
#pragma once

#include "controls/flowdiagram/flowdiagram.h"
#include "platform/mfc/ui/docview.h"

#include <vector>

class CFrame;
class CQz_FlowCtrl;
struct ShapeDefinition;

class CMainView : public CView {
    DECLARE_DYNCREATE(CMainView)
public:
    CMainView();
    ~CMainView() override;

    int32_t m_gridWidth = 100;
    BOOL m_snap = FALSE;
    int32_t m_drawingMode = 0;  // 1 while a link is being drawn
    POINT m_rubberStart{0, 0};
    POINT m_rubberEnd{0, 0};
    POINT m_dragStart{0, 0};
    RECT m_rubberBand{0, 0, 0, 0};
    uint16_t m_selectedId = 0;
    uint16_t m_selectedText = 0;
    CNode* m_selectedNode = nullptr;
    CWnd* m_editor = nullptr;  // the in-place editor, when one is open
    int32_t m_focusToggle = 0;
    int32_t m_currentTool = 0;  // command 500 to 600, 0 for none
    int m_scrollX = 0;
    int m_scrollY = 0;
    HPEN m_gridPen = 0;
    HPEN m_dottedPen = 0;
    std::vector<RECT> m_handles;  // of a selected link

    CQz_FlowCtrl* Control() const;
    CFrame* Frame() const;

    // ---- Objects ----------------------------------------------------------------------------------
    // The node made from the shape of `command` at (x, y) with the id (0: a new one) and the OID;
    // null when nothing was made (no such shape, a refusal, a link tool, no free id).
    CNode* CreateNode(int command, int x, int y, uint16_t id, int32_t oid);
    void DeleteNode(uint16_t id, BOOL record);
    void UpdateNode(uint16_t id, BOOL redraw);
    void MoveNode(CNode* node, int dx, int dy, BOOL redraw);
    void MoveNodeById(uint16_t id, int dx, int dy, BOOL redraw);
    void SetNodeRect(CNode* node, const RECT& rect);
    CNode* FindNode(uint16_t id) const;
    // One above the largest id in use; past 65535 the lowest free id; 0 when every id is taken.
    uint16_t NextFreeId() const;
    int32_t GetNodeOID(uint16_t id) const;
    int SlotOfCommand(int command) const;
    ShapeKindFlags KindOfCommand(int command) const;
    BOOL HitTest(int x, int y, uint16_t* id, CNode** node) const;
    BOOL IsRectFree(const RECT& rect, uint16_t ignore) const;
    // The object's region in window coordinates (a new region the caller deletes).
    HRGN NodeRegion(const CNode* node) const;
    void InvalidateNode(const CNode* node);
    void GetLinksOf(const CNode* node, std::vector<uint16_t>* incoming, std::vector<uint16_t>* outgoing) const;
    void SelectNode(uint16_t id);
    uint16_t GetSelectedId() const { return m_selectedId; }
    // Moves every object that is not a link and whose centre lies below y - g/2 one grid cell down
    // (snapping only).
    void ShiftRows(int y);

    // ---- Links ------------------------------------------------------------------------------------
    CNode* CreateLink(int x1, int y1, int x2, int y2, int command, BOOL erase, uint16_t id, int32_t oid);
    // The ends on the nearest allowed sides; an index of -1 appends a connection point. FALSE when an
    // end finds no allowed side or its node has no room for another point.
    BOOL PlaceLinkEnds(int x1, int y1, int x2, int y2, CNode* source, CNode* target, int* sourceIndex,
                       int* targetIndex);
    void RerouteLinks(CNode* node, BOOL redraw);
    void PlaceTextEntry(CNode* node, int index, int x, int y);
    BOOL SnapLinkLabel(CNode* link, int index, POINT* point) const;

    // Shows the selected object's font, colours, pattern and line style in the frame's bars.
    void ShowSelectionStyle();

    void OnDraw(CDC* dc) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;

private:
    void InvalidateRegion(HRGN region);
    void AddRegion(HRGN target, const CNode* node) const;
    // Where a link end meets its node: the lifeline of a sequence object, else the outline.
    RECT ReferenceRect(const CNode* node) const;
    void SetTool(int command);
    void ChangeTextStyle(UINT command);
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnKeyDown(UINT key);
    void OnScroll(int bar, UINT code);
    void DrawRubberLine();
    const ShapeDefinition* DefinitionOfSlot(int slot) const;

    int dragMode_ = 0;  // 1 pressed on a node, 2 dragging it
};
