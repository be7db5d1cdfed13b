// The kit's form view: the ordered object list of one form (earlier objects in front), its view
// object, the code map, the drawing tools registered by a program, editing with the mouse (select,
// move, resize, draw a new object with the current tool), the property dialog, and run mode, in which
// controls are live windows, the form's script runs and answers its objects' events, and no object
// can be edited.
#pragma once

#include "platform/formkit/form_objects.h"
#include "platform/mfc/ui/docview.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Command ids of the kit's tools and commands.
namespace formkit_id {
constexpr UINT Select = 60447;
constexpr UINT Polyline = 60472;
constexpr UINT Properties = 60416;  // Ctrl+L
constexpr UINT RunMode = 60415;     // Ctrl+E
constexpr UINT ScriptWindow = 60599;
constexpr UINT EditDelete = 57632;
constexpr UINT EditCopy = 57634;
constexpr UINT EditCut = 57635;
constexpr UINT EditPaste = 57637;
constexpr UINT EditUndo = 57643;
constexpr UINT EditRedo = 57644;
// Layout: align to the first selected object, space evenly, centre in the form, make same size.
constexpr UINT AlignLeft = 60417;
constexpr UINT AlignRight = 60418;
constexpr UINT AlignTop = 60419;
constexpr UINT AlignBottom = 60420;
constexpr UINT SpaceAcross = 60421;
constexpr UINT SpaceDown = 60422;
constexpr UINT CenterVertical = 60423;
constexpr UINT CenterHorizontal = 60424;
constexpr UINT AlignVerticalCenter = 60425;
constexpr UINT AlignHorizontalCenter = 60426;
constexpr UINT SameWidth = 60427;
constexpr UINT SameHeight = 60428;
constexpr UINT SameSize = 60429;
// Draw: order (earlier objects lie in front), zoom and groups.
constexpr UINT BringToFront = 60439;
constexpr UINT SendToBack = 60440;
constexpr UINT BringForward = 60601;
constexpr UINT SendBackward = 60602;
constexpr UINT ZoomIn = 60561;
constexpr UINT ZoomOut = 60562;
constexpr UINT Zoom100 = 60564;
constexpr UINT Group = 60565;
constexpr UINT Ungroup = 60566;
constexpr UINT Regroup = 60567;
constexpr UINT ObjectBar = 60431;   // F2
constexpr UINT LayoutBar = 60430;   // Shift+F2
// Draw: turn and mirror the selection, a polyline's points; Layout: the object list, layers and
// grid; View: the zoom and layers bar, rulers, snap points; keys: snap to grid (Ctrl+G), back to
// the Select tool (Escape), the selected object's properties (Shift+Enter).
constexpr UINT RotateLeft = 60555;
constexpr UINT RotateRight = 60557;
constexpr UINT Flip = 60558;
constexpr UINT EditContour = 60597;
constexpr UINT CloseContour = 60598;
constexpr UINT ObjectList = 60442;  // Ctrl+I
constexpr UINT Layers = 60441;
constexpr UINT GridSettings = 60433;
constexpr UINT ZoomLayersBar = 60591;
constexpr UINT RulerBars = 60576;
constexpr UINT SnapPoints = 60443;
constexpr UINT SnapToGrid = 60434;   // Ctrl+G
constexpr UINT CancelTool = 60445;   // Escape
constexpr UINT EditObject = 60432;   // Shift+Enter
constexpr UINT FilePrint = 57607;
constexpr UINT FilePrintPreview = 57609;
}  // namespace formkit_id

// Start-up of the kit's modules and of its script debugger support (a title; -1 at exit).
void HvwInitModule();
void HobInitModule();
void vbsInitializeDebugger(const char* title);
void vbsInitializeDebugger(int stop);
// Runs the script of the form running in the view window from its start (its controls made live
// first): 0; kVbsScriptFault when the script was refused or failed (the fault is shown);
// kVbsNoForm when no form runs in that window.
constexpr int kVbsScriptFault = 1;
constexpr int kVbsNoForm = 2;
int vbsRun(HWND view);
// TRUE when the kit runs in a single-document program (it never does here).
BOOL HvwIsSDI();
// The file-name part of a path (after the last slash or backslash).
CString baseName(const CString& path);
// The kit's small script editor: a window captioned "VBS Mini-Editor" over the owner.
HWND OpenMiniEditor(HWND owner, const CString& script);

// The kit's script-aware object array: what a form's objects are moved into when read for a holder.
using CHyperObArray = std::vector<CHyperOb*>;

class CHyperRunView : public CView {
    DECLARE_DYNAMIC(CHyperRunView)
public:
    CHyperRunView();
    ~CHyperRunView() override;

    // ---- Objects ----
    // The tools a program registers (in RegisterFormObjects), and the class each creates.
    virtual void RegisterFormObjects() {}
    void RegisterObject(UINT tool, CRuntimeClass* objectClass);
    CRuntimeClass* ClassOfTool(UINT tool) const;
    // A new object of the tool's class with its rectangle, numbered after its base code, added at the
    // end of the list (a polyline through NewPolyOb); null when the tool makes nothing.
    CHyperOb* CreateFormObject(UINT tool, const RECT& rect, const std::vector<POINT>* points = nullptr);
    virtual CHyperOb* NewPolyOb(const std::vector<POINT>& points);
    static BOOL IsPolyOb(UINT tool) { return tool == formkit_id::Polyline; }
    virtual CHyperViewOb* CreateViewObject();
    // Empties the form: every object and the view object go, a fresh view object is made.
    virtual void ResetContents();
    std::vector<CHyperOb*>& Objects() { return m_objects; }
    CHyperViewOb* GetViewOb() const { return m_pViewOb; }
    void SetViewOb(CHyperViewOb* viewOb) { m_pViewOb = viewOb; }
    void RegisterCode(CHyperOb* object);
    void UnregisterCode(const CString& code);
    CHyperOb* FindByCode(const CString& code) const;
    int IndexOf(const CHyperOb* object) const;
    // The next free code "<base><n>".
    CString NextCode(const CString& base) const;

    // ---- Modes ----
    // Non-zero: run mode (controls live, editing off); 0: edit mode.
    virtual void DoSetupMode(int mode);
    BOOL IsRunMode() const { return m_runMode; }
    void SetLockMode(int lock) { m_lock = lock; }
    void SetDisableChange(int disable) { m_disableChange = disable; }
    void VBSSetup(int) {}
    void VBSInterface() {}
    void VBSRefresh(int) {}
    // The form's script (the view object's) run from its start, as vbsRun does.
    int RunFormScript();
    // Calls the running script's "<code>_<event>" (Click, Change) when it has one; a fault is shown.
    void FireScriptEvent(CHyperOb* object, const char* event);
    // A script running now stops at its next poll (leaving run mode does this).
    void StopScript();
    bool IsScriptStopping() const { return m_stopScript; }
    bool IsScriptRunning() const { return m_scriptDepth > 0; }
    // While a running script lets the program handle its messages, the form's events are held back.
    void BeginScriptPump() { ++m_pumping; }
    void EndScriptPump() { --m_pumping; }
    // The fault the script showed last (line 0 and no message when none).
    const formscript::Error& LastScriptFault() const { return m_scriptFault; }

    // ---- Editing ----
    UINT CurrentTool() const { return m_tool; }
    void SetCurrentTool(UINT tool) { m_tool = tool; }
    // The first selected object (the one the others are aligned and sized to), or null.
    CHyperOb* Selected() const;
    // Every selected object, the first one first.
    std::vector<CHyperOb*> Selection() const;
    // Selects the object and the other members of its group (null: nothing).
    void Select(CHyperOb* object);
    // Adds the object (and its group) to the selection, or takes it out when it is in it.
    void ToggleSelect(CHyperOb* object);

    // ---- Commands of the Edit, Layout and Draw menus, on the selection ----
    // A change the user can undo: the objects as they are now go on the undo stack.
    void CheckPoint();
    BOOL CanUndo() const { return !m_undo.empty(); }
    BOOL CanRedo() const { return !m_redo.empty(); }
    void Undo();
    void Redo();
    void CopySelection();
    void CutSelection();
    // The copied objects, placed 10 pixels lower right, renamed when their code is taken, selected.
    void Paste();
    static BOOL CanPaste();
    void Align(UINT command);
    void SpaceEvenly(BOOL across);
    void CenterInForm(BOOL vertical);
    void MakeSameSize(BOOL width, BOOL height);
    void ChangeOrder(UINT command);
    void GroupSelection();
    void UngroupSelection();
    void RegroupLast();
    // The zoom in percent (25 to 400); editing and drawing scale with it.
    int Zoom() const { return m_zoom; }
    void SetZoom(int percent);
    // Turns every selected object a quarter about its centre (1 clockwise, -1 the other way), or
    // mirrors it left to right about its centre; lines and polylines turn their points.
    void RotateSelection(int quarters);
    void FlipSelection();
    // Contour editing of the selected polyline: its points get handles that the mouse drags; Close
    // Contour joins its last point to its first and ends the editing.
    void EditContour();
    void CloseContour();
    CHyperOb* ContourObject() const { return m_contour; }
    // The dialogs of the Layout menu: the form's objects by code (the one chosen is selected), the
    // layer of the selection and the layers hidden, the grid's spacing with snapping and its points.
    // TRUE when OK stored something.
    BOOL ShowObjectList();
    BOOL EditLayers();
    BOOL EditGridSettings();
    // An object of a hidden layer is neither drawn nor found by the mouse while the form is edited.
    BOOL IsShown(const CHyperOb* object) const;
    void SetLayerHidden(LONG layer, BOOL hidden);
    BOOL IsLayerHidden(LONG layer) const;
    int GridX() const { return m_gridX; }
    void SetGrid(int x, int y);
    BOOL m_snapToGrid = FALSE;
    BOOL m_showSnapPoints = FALSE;
    BOOL m_showRulers = FALSE;
    BOOL m_showZoomBar = FALSE;
    // The zoom and layers bar along the bottom of the view, and the rulers along its top and left.
    static constexpr int kZoomBarHeight = 22;
    static constexpr int kRulerSize = 16;
    // The boxes of the zoom bar (client coordinates): 0 "-", 1 "+", 2 "100%", then one per layer in
    // use, in order.
    std::vector<std::pair<RECT, LONG>> ZoomBarBoxes() const;
    // The form as printed: every object at its size, no handles.
    void DrawForm(HDC dc, BOOL screen);
    // Where the form lies: its size when the view object gives one, else around its objects.
    RECT FormExtent() const;
    // Printing: one page with the form at its screen size; the preview shows that page in the print
    // manager's preview window.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnFilePrintPreview();
    // The property dialog of the selected object (the form's view object when none is selected):
    // its properties as text fields; OK stores them. TRUE when stored.
    BOOL EditProperties();
    // A double click on an object: the program's turn first (OnObjectDoubleClick), else the kit opens
    // its script editor.
    virtual BOOL OnObjectDoubleClick(CHyperOb* object);

    // ---- Stored form (the program writes items 1 to 9 of its view section itself) ----
    // The kit's view reader: items 1 to 9 of the view section (version mark, text, settings, raw
    // data, the objects and the view object). FALSE, with the archive failed, on damaged data.
    BOOL ReadViewSection(CArchive& ar);
    // After a save: the path the form was written to.
    virtual void OnFileSaved(const char*) {}
    LONG m_viewSettingA = 0;
    LONG m_viewSettingB = 0;
    BYTE m_rawViewData[16] = {};
    LONG m_viewSettings[16] = {};
    // The flag the program sets after reading a form that is not a preview.
    int m_loadedFlag = 0;
    BOOL IsPreview() const { return FALSE; }
    // Set while the view moves objects itself.
    BOOL m_busy = FALSE;
    int GetGridSizeY() const { return m_gridY; }

    void OnDraw(CDC* dc) override;
    // Paints the background (the view object's colour) and the grid; programs paint more.
    virtual void PaintBackground(HDC dc, const RECT& clip);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    void OnInitialUpdate() override;

    // Mouse editing, in form coordinates (client coordinates at 100%); `extend` (Shift) adds to or
    // takes from the selection.
    void OnButtonDown(POINT at, BOOL extend = FALSE);
    void OnMouseMoveTo(POINT at);
    void OnButtonUp(POINT at);
    void DeleteSelected();

protected:
    std::vector<CHyperOb*> m_objects;
    CHyperViewOb* m_pViewOb = nullptr;
    std::map<std::string, CHyperOb*> m_codeMap;
    std::vector<std::pair<UINT, CRuntimeClass*>> m_tools;
    BOOL m_runMode = FALSE;
    int m_lock = 0;
    int m_disableChange = 0;
    int m_gridY = 8;
    int m_gridX = 8;
    UINT m_tool = formkit_id::Select;
    std::vector<LONG> m_hiddenLayers;
    CHyperOb* m_contour = nullptr;
    int m_contourPoint = -1;
    POINT Snapped(POINT at) const;
    void PaintViewAids(HDC dc, const RECT& client);
    BOOL ZoomBarClick(POINT client);
    void RegisterDrawingCommands();
    // Run mode: the script read from the view object, and what the objects looked like when the
    // form began to run (a script's changes end with the run).
    struct DesignLook {
        CHyperOb* object;
        CString text;
        RECT rect;
        COLORREF fore, back;
    };
    // Shared with the calls running it, which keep it while run mode ends under them.
    std::shared_ptr<formscript::Script> m_script;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once the view is gone
    int m_scriptDepth = 0;  // the script's runs and event calls under way (a Change inside a run nests)
    bool m_stopScript = false;
    int m_pumping = 0;
    std::vector<DesignLook> m_designLooks;
    formscript::Error m_scriptFault;
    UINT m_nextLiveId = 0;
    void ShowScriptFault(const formscript::Error& fault);

private:
    enum class Drag { none, create, move, resize, point };
    int HitHandle(const CHyperOb* object, POINT at) const;
    void RegisterEditingCommands();
    // The objects as bytes, and back; the selection by code.
    struct Snapshot {
        std::vector<BYTE> objects;
        std::vector<CString> selected;
    };
    Snapshot TakeSnapshot() const;
    BOOL RestoreSnapshot(const Snapshot& snapshot);
    // Every undo entry goes on through here, which keeps the stack within its depth.
    void PushUndo(Snapshot before, bool clearRedo = true);
    // After a command changed objects: the document is modified and the view repainted.
    void Changed();
    void Repaint();
    POINT ToForm(POINT client) const;
    std::vector<CHyperOb*> m_selection;
    Drag m_drag = Drag::none;
    POINT m_dragStart{0, 0};
    RECT m_dragRect{0, 0, 0, 0};
    std::vector<RECT> m_dragRects;  // every selected object's rectangle when a move began
    int m_handle = -1;
    Snapshot m_beforeDrag;
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
    std::vector<CString> m_lastUngrouped;
    int m_zoom = 100;
};

// The formatted form view that programs derive from.
class CHyperFmtView : public CHyperRunView {
    DECLARE_DYNAMIC(CHyperFmtView)
};
