// The diagram view: the frame's client window, one per control. It holds the editing operations
// that every part of the control changes the diagram through (create, delete, move, re-shape,
// find, select; make links and place their ends and labels), paints the diagram and turns the
// user's clicks into those operations. It reaches its control as the parent of its parent window.
//
// Coordinates are view coordinates at the current zoom; the scroll position is subtracted only
// where a rectangle or region is handed to the window system. A new object takes the lowest free
// node id; an id is never given to a second object while the first exists, and never 0.
#pragma once

#include "controls/flowdiagram/action_stack.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "platform/mfc/ui/docview.h"

#include <vector>

class CFrame;
class CQz_FlowCtrl;
class EditBox;
struct ShapeDefinition;

// The in-place editor's window id, and the blinking timer of the selection frame.
inline constexpr UINT kEditorId = 312;
inline constexpr UINT_PTR kBlinkTimer = 20;
inline constexpr UINT kBlinkMilliseconds = 300;

class CMainView : public CView {
    DECLARE_DYNCREATE(CMainView)
public:
    CMainView();
    ~CMainView() override;

    int32_t m_gridWidth = 100;
    BOOL m_snap = FALSE;
    int32_t m_drawingMode = 0;  // 1 while a link is being drawn
    int32_t m_printMode = 0;    // 1 while a page prints, 2 once the preview has prepared printing
    POINT m_rubberStart{0, 0};
    POINT m_rubberEnd{0, 0};
    POINT m_dragStart{0, 0};
    RECT m_rubberBand{0, 0, 0, 0};
    uint16_t m_selectedId = 0;
    uint16_t m_selectedText = 0;
    CNode* m_selectedNode = nullptr;
    EditBox* m_editor = nullptr;  // the in-place editor, when one is open
    uint16_t m_editedId = 0;  // the object whose text the editor holds (0: none)
    uint16_t m_editedText = 0;
    NodeText m_textBeforeEdit;
    int32_t m_focusToggle = 0;
    int32_t m_currentTool = 0;  // command 500 to 599 a shape tool, 600 the pointer (from creation)
    int m_scrollX = 0;
    int m_scrollY = 0;
    HPEN m_gridPen = 0;
    HPEN m_dottedPen = 0;
    std::vector<RECT> m_handles;  // of a selected link
    CActionStack m_history{this};
    CString m_printer;  // chosen in the printer set-up; empty: the default printer
    HGLOBAL m_printerDevMode = 0;   // the default printer's, asked at creation; 0 without one
    HGLOBAL m_printerDevNames = 0;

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
    // The lowest id from 1 that no object holds; 0 when every id is taken.
    uint16_t NewNodeId() const;
    int32_t GetNodeOID(uint16_t id) const;
    int SlotOfCommand(int command) const;
    // The shape definition of a slot, null outside 0 to 63.
    const ShapeDefinition* DefinitionOfSlot(int slot) const;
    ShapeKindFlags KindOfCommand(int command) const;
    BOOL HitTest(int x, int y, uint16_t* id, CNode** node) const;
    BOOL IsRectFree(const RECT& rect, uint16_t ignore) const;
    // The object's region in window coordinates (a new region the caller deletes).
    HRGN NodeRegion(const CNode* node) const;
    void InvalidateNode(const CNode* node);
    void GetLinksOf(const CNode* node, std::vector<uint16_t>* incoming, std::vector<uint16_t>* outgoing) const;
    void SelectNode(uint16_t id);
    uint16_t GetSelectedId() const { return m_selectedId; }
    // Adds the object's region to a region (window coordinates); InvalidateRegion invalidates it
    // with erasing and deletes it.
    void AddRegion(HRGN target, const CNode* node) const;
    void InvalidateRegion(HRGN region);

    // ---- Zoom, rows and columns ---------------------------------------------------------------------
    // Rescales every coordinate to the grid width `g` (the zoom in percent); centre scrolls the
    // selection into view. A width below 1 is refused.
    void SetZoom(int g, BOOL centre);
    void RefreshZoomWindow();
    // Snapping only: the objects beyond x (below y) move by `cells` grid cells; a negative count
    // removes an empty column (row) and does nothing while a node is centred inside it. Rows also
    // grow or shrink the band at y, never below 0 rows.
    void ShiftColumns(int x, int y, int cells, BOOL redraw);
    void ShiftRows(int x, int y, int cells, BOOL redraw);
    // The host's forms, whatever the snapping: dx (dy) in pixels; the band at y takes dy / g rows.
    void InsertColumnAt(int x, int y, int dx, BOOL invalidate, uint16_t leaveOut);
    void InsertRowAt(int x, int y, int dy, BOOL invalidate);
    void SortByRightEdge(std::vector<uint16_t>& ids, BOOL descending) const;
    void SortByBottomEdge(std::vector<uint16_t>& ids, BOOL descending) const;

    // ---- In-place text editor ------------------------------------------------------------------------
    // Opens the editor on a text of the selected node; OpenTextEditor selects the node, scrolls the
    // text into view and selects all of it.
    void BeginTextEdit(uint16_t textIndex);
    void OpenTextEditor(CNode* node, int field);
    // The editor's window is going: its text (when the host allows), colour, font and alignment go
    // into the edited text, and the change becomes one undo step.
    void EndTextEdit();

    // ---- Clipboard and printing ------------------------------------------------------------------------
    void CopySelection();
    void CutSelection();
    void PasteNodes();
    void PrintDiagramView();
    void ShowPrintPreview();
    void ShowPrintSetup();
    // The template dialog for the kind over a default and the current template.
    void OpenTemplateEditor(int kind, const struct DiagramTemplate& defaults, struct DiagramTemplate& current);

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
    // The selection's outline (an open editor's, a link's handles and route with a red cross at each
    // text anchor, a node's frame): drawn plainly, then inverted on the next call.
    void DrawSelectionFeedback(HDC dc);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;

private:
    // Where a link end meets its node: the lifeline of a sequence object, else the outline.
    RECT ReferenceRect(const CNode* node) const;
    void SetTool(int command);
    void ChangeTextStyle(UINT command);
    // Bold, italic, underline, colour, font and size while an editor is open; FALSE without one.
    BOOL ChangeEditorStyle(UINT command);
    void ZoomCommand(UINT command);
    // The editor over text `index` of the object at `where` (view coordinates).
    void OpenEditorOn(CNode* node, uint16_t index, RECT where);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    // FALSE for a key the window leaves to default handling.
    BOOL OnKeyDown(UINT key);
    void OnScroll(int bar, UINT code);
    void DrawRubberLine();
    // The ids of the objects (links never) whose centre lies beyond x (columns) or y (rows).
    std::vector<uint16_t> ObjectsBeyond(bool columns, int at, uint16_t leaveOut) const;
    // A plain node centred strictly between `at` and `at` + g.
    bool CellLineHoldsNode(bool columns, int at) const;
    // The band whose bottom lies at or below y - 2 changes by `rows`, never below 0.
    void ChangeBandAt(int y, int rows);

    int dragMode_ = 0;  // 1 pressed on a node, 2 dragging it
};
