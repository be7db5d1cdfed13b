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
#include "platform/win32/dragdrop.h"

#include <vector>

class CFrame;
class CQz_FlowCtrl;
class EditBox;
struct ShapeDefinition;

// The in-place editor's window id, and the blinking timer of the selection frame.
inline constexpr UINT kEditorId = 312;
inline constexpr UINT_PTR kBlinkTimer = 20;
inline constexpr UINT kBlinkMilliseconds = 300;
// While the button is held within 10 units of an edge the view scrolls one grid cell each tick.
inline constexpr UINT_PTR kAutoScrollTimer = 21;
inline constexpr UINT kAutoScrollMilliseconds = 300;

// What a press with the pointer started (m_dragMode).
namespace drag_mode {
inline constexpr int kNone = 0;
inline constexpr int kPressed = 1;  // a shape pressed (or a link tool pressed where a link may start)
inline constexpr int kMoving = 2;
inline constexpr int kResizing = 10;
inline constexpr int kLinkStart = 50;
inline constexpr int kLinkEnd = 60;
inline constexpr int kVerticalSegment = 70;
inline constexpr int kHorizontalSegment = 80;
inline constexpr int kRubberBand = 500;
inline constexpr int kMovingSelection = 600;
inline constexpr int kLinkText = 1000;
}  // namespace drag_mode

class CMainView;
class CPrintData;
class CPrintingDialog;

// Where one printed page starts in the printed copy's coordinates.
struct PrintPageRecord {
    int32_t x = 0;
    int32_t y = 0;
};

// The view as a drop target: the host decides on entry whether the drag may be dropped, and gets
// the drop at its point in diagram coordinates; the view itself makes nothing of it.
class CViewDropTarget : public DropTarget {
public:
    explicit CViewDropTarget(CMainView* view) : view_(view) {}
    DWORD OnDragEnter(HWND window, DropData* data, DWORD keyState, POINT client) override;
    DWORD OnDragOver(HWND window, DropData* data, DWORD keyState, POINT client) override;
    void OnDragLeave(HWND window) override;
    BOOL OnDrop(HWND window, DropData* data, DWORD effect, POINT client) override;

private:
    CMainView* view_;
};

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
    RECT m_rubberBand{0, 0, 0, 0};    // the outline a drag shows (moved shape, rubber band)
    RECT m_selectionRect{0, 0, 0, 0};  // the multi-selection, empty when there is none
    int m_dragMode = 0;                // drag_mode
    int m_hoverCode = 0;  // 1 grid crossing, 2 vertical and 3 horizontal grid line, 11 to 18 handles
    POINT m_pressPoint{0, 0};
    POINT m_lastPoint{0, 0};
    RECT m_workRect{0, 0, 0, 0};  // the rectangle being resized
    int m_dragIndex = 0;          // 1-based route point a link drag changes
    int m_segmentLow = -1;        // how far a segment may be dragged (-1: no limit)
    int m_segmentHigh = -1;
    BOOL m_autoScrolled = FALSE;
    BOOL m_buttonHeld = FALSE;
    POINT m_heldAt{0, 0};  // client point of the last move with the button held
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
    std::vector<int> m_handleCodes;  // 50 start, 60 end, 70 vertical and 80 horizontal segment, 0 inert
    CActionStack m_history{this};
    CViewDropTarget m_dropTarget{this};
    BOOL m_dragAccepted = FALSE;  // the host accepted the drag now over the window
    HGLOBAL m_printerDevMode = 0;   // the default printer's, asked at creation; 0 without one
    HGLOBAL m_printerDevNames = 0;
    // Printing: the origin of every page in the printed copy's coordinates, the preview's copy (print
    // mode 2), the band and ruler switches kept while printing, and the progress dialog of a job.
    std::vector<PrintPageRecord> m_pages;
    CPrintData* m_printCopy = nullptr;
    BOOL m_printSwitchesSaved = FALSE;
    int32_t m_savedBandsSwitch = 0;
    BOOL m_savedRulerSwitch = FALSE;
    CPrintingDialog* m_printingDialog = nullptr;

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
    // Both scroll positions at once (kept in range), with a repaint.
    void ScrollTo(int x, int y);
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
    // A double click's way in: the zoom goes to 100 first, the object becomes the selection and the
    // editor opens over its text `index`.
    void StartTextEdit(CNode* node, uint16_t index);
    // The editor's window is going: its text (when the host allows), colour, font and alignment go
    // into the edited text, and the change becomes one undo step.
    void EndTextEdit();

    // ---- Clipboard and printing ------------------------------------------------------------------------
    // The shapes a copy or cut takes; a selected link cancels the operation.
    std::vector<const CNode*> CollectForClipboard(bool* cancelled) const;
    // 1 when the objects went onto the clipboard; 0 when it could not be opened or emptied, or
    // there was nothing to write.
    BOOL WriteNodesToClipboard(const std::vector<const CNode*>& nodes);
    void CopySelection();
    void CutSelection();
    void PasteNodes();
    // The diagram cut into pages of the printer (see print_pages.cpp).
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // The print job with its dialog and progress dialog; the printer set-up.
    void PrintDiagramPages();
    void SetupPrinter();
    void ShowPrintPreview();
    // The template dialog for the kind over a default and the current template.
    void OpenTemplateEditor(int kind, const struct DiagramTemplate& defaults, struct DiagramTemplate& current);

    // ---- Links ------------------------------------------------------------------------------------
    CNode* CreateLink(int x1, int y1, int x2, int y2, int command, BOOL erase, uint16_t id, int32_t oid);
    // The ends on the nearest allowed sides; an index of -1 appends a connection point. FALSE when an
    // end finds no allowed side or its node has no room for another point.
    BOOL PlaceLinkEnds(int x1, int y1, int x2, int y2, CNode* source, CNode* target, int* sourceIndex,
                       int* targetIndex);
    void RerouteLinks(CNode* node, BOOL redraw);
    // Every object in map order: each link ending at it routed again from its source, each leaving it
    // to its target (so every link twice), the areas repainted at once; a link whose other end is not
    // in the map is left alone.
    void RerouteAllLinks();
    void PlaceTextEntry(CNode* node, int index, int x, int y);
    BOOL SnapLinkLabel(CNode* link, int index, POINT* point) const;

    // Shows the selected object's font, colours, pattern and line style in the frame's bars.
    void ShowSelectionStyle();
    // GetNodeProperty for the selected object (commands 32774 and 32772).
    void ShowSelectionProperties();
    // The grab handles of the selected link: start, end, then one per segment (a straight link one
    // in the middle of its segment).
    void BuildLinkHandles();
    // Drops the single selection (repainted, bars brought up to date, no handles).
    void ClearSelection();
    void UpdateBirdsEye();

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
    void OnMouseMove(int x, int y, WPARAM keys);
    void OnLButtonUp(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDown(int x, int y, WPARAM keys);
    // The check marks of the Formatting bar's buttons and the Shadow button.
    void MapStyleButtonStates();
    // Left, centre or right while editing: the editor closes (committing) and opens again with it.
    void AlignEditedText(uint16_t alignment);
    void OnSetCursor();
    void HoverTest(POINT at);
    void PointerMove(POINT at);
    void ResizeStep(POINT at);
    void SegmentStep(POINT at);
    void ReleaseResize();
    void ReleaseLinkEnd(POINT at);
    void ReleaseSegment();
    void ReleaseMove(POINT at);
    void ReleaseSelectionMove(POINT at);
    void AutoScrollTick();
    // Repaints a rectangle given in diagram coordinates, grown by `grow`.
    void InvalidateDiagramRect(RECT r, int grow);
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
};
