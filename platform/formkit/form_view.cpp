// The kit's form view: object list, tools, mouse editing, the property dialog, run mode and the
// reader of the stored view section.
#include "platform/formkit/form_view.h"

#include "platform/formkit/form_frame.h"
#include "form_script_host.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The handle's side, halved both for drawing and for hitting. Around a corner at x 100 a handle
// spans 97 to 103, and the hit tests accept one more on either side, 96 to 104.
constexpr int kHandleSize = 6;
// Both sides must stay below this for a drag to count as a click, so a drag of 2 by 40 still keeps
// its own rectangle.
constexpr int kMinimumDrag = 3;

struct KitState {
    bool hvw = false;
    bool hob = false;
    std::string debuggerTitle;
};
// The state is built at the first call, so the init functions below work however early they run,
// even from another file's static initialiser.
KitState& Kit() {
    static KitState kit;
    return kit;
}

// Orders the sides, so a drag may go in whichever direction: from (50,80) to (20,10) it gives left
// 20, top 10, right 50, bottom 80.
RECT Normalised(POINT a, POINT b) {
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The sides may come in either order, as a poly tool's rectangle runs from the drag's start to its
// end. The edges count as inside: left 50, right 20 and slack 2 accept x from 18 to 52.
bool Inside(const RECT& r, POINT p, int slack = 0) {
    return p.x >= std::min(r.left, r.right) - slack && p.x <= std::max(r.left, r.right) + slack &&
           p.y >= std::min(r.top, r.bottom) - slack && p.y <= std::max(r.top, r.bottom) + slack;
}

// Corners are numbered clockwise from the top left. OnMouseMoveTo relies on this numbering to know
// which two sides a held handle moves.
POINT Corner(const RECT& r, int index) {
    switch (index) {
    case 0: return POINT{r.left, r.top};
    case 1: return POINT{r.right, r.top};
    case 2: return POINT{r.right, r.bottom};
    default: return POINT{r.left, r.bottom};
    }
}

// ---- Property dialog -------------------------------------------------------------------------------
constexpr int kFirstField = 1000;

// Borrows the list that EditProperties keeps on its stack while the modal dialog is open.
struct PropertyDialogData {
    CPropList* list;
};

// Property i and the field with id kFirstField + i belong together; EditProperties builds the
// template by the same rule. OK writes the texts back into the properties before the dialog ends,
// while Cancel leaves them alone.
INT_PTR CALLBACK PropertyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static PropertyDialogData* data = nullptr;
    switch (message) {
    case WM_INITDIALOG:
        // The pointer arrives with this message alone, so it is kept for the WM_COMMAND that reads
        // the fields later.
        data = reinterpret_cast<PropertyDialogData*>(lParam);
        for (size_t i = 0; i < data->list->size(); ++i)
            SetDlgItemTextA(dialog, kFirstField + static_cast<int>(i), (*data->list)[i]->GetText());
        // TRUE lets the dialog manager put the focus on the first field that takes it.
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (size_t i = 0; i < data->list->size(); ++i) {
                // Cleared for each field, so an empty one gives an empty text. GetDlgItemTextA
                // stops at 1023 characters and ends the text with a zero.
                char text[1024] = {};
                GetDlgItemTextA(dialog, kFirstField + static_cast<int>(i), text, sizeof text);
                (*data->list)[i]->SetText(text);
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// ---- Module start, scripts, utilities -------------------------------------------------------------

void HvwInitModule() { Kit().hvw = true; }
void HobInitModule() { Kit().hob = true; }
// A null title is stored as an empty one, because a std::string cannot be made from a null
// pointer.
void vbsInitializeDebugger(const char* title) { Kit().debuggerTitle = title ? title : ""; }
// The number is ignored and the title cleared. A call with a plain 0 lands here, since int matches
// it exactly and the pointer overload needs a conversion.
void vbsInitializeDebugger(int) { Kit().debuggerTitle.clear(); }
namespace {

// The views whose forms run, by window: what vbsRun finds.
std::map<HWND, CHyperRunView*>& RunningViews() {
    // DoSetupMode enters a view when its form starts to run and takes it out when run mode ends;
    // the destructor takes out a view that is destroyed while running.
    static std::map<HWND, CHyperRunView*> views;
    return views;
}

}  // namespace

// Runs the form's script again from its top, with a fresh Script in place of the current one.
// Returns 0 when it ran through, kVbsNoForm when the window has no running form, and
// kVbsScriptFault when reading or running failed.
int vbsRun(HWND view) {
    const auto found = RunningViews().find(view);
    if (!view || found == RunningViews().end()) return kVbsNoForm;
    return found->second->RunFormScript();
}
BOOL HvwIsSDI() { return FALSE; }

// Cuts after the last slash of either kind: "forms/old\a.txt" gives "a.txt". A path without a
// slash comes back unchanged, and one that ends in a slash gives an empty name.
CString baseName(const CString& path) {
    const std::string text = static_cast<const char*>(path);
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? path : CString(text.substr(slash + 1).c_str());
}

namespace {

constexpr const char* kMiniEditorClass = "FormkitMiniEditor";
// With this id the window procedure and OpenMiniEditor find the edit control through GetDlgItem,
// so its handle is stored nowhere.
constexpr int kMiniEditorTextId = 100;

// The mini editor: its caption over a multi-line edit control that fills it and holds the script.
LRESULT MiniEditorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        RECT client{};
        GetClientRect(window, &client);
        CreateWindowExA(0, "Edit", "",
                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                        0, 0, client.right, client.bottom, window, static_cast<HMENU>(kMiniEditorTextId), 0, nullptr);
        return 0;
    }
    case WM_SIZE:
        if (HWND text = GetDlgItem(window, kMiniEditorTextId)) MoveWindow(text, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    // The frame passes the focus on, so that typing goes into the text as soon as the window is
    // activated.
    case WM_SETFOCUS:
        if (HWND text = GetDlgItem(window, kMiniEditorTextId)) SetFocus(text);
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// Returns the editor's window, or 0 when it could not be made. As an owned window it stays in
// front of its owner and is destroyed along with it.
HWND OpenMiniEditor(HWND owner, const CString& script) {
    WNDCLASSA wc{};
    // The class is registered at first use; later calls find it and skip this, as registering the
    // same name again would fail.
    if (!GetClassInfoA(0, kMiniEditorClass, &wc)) {
        wc.lpfnWndProc = MiniEditorWndProc;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kMiniEditorClass;
        RegisterClassA(&wc);
    }
    HWND editor = CreateWindowExA(0, kMiniEditorClass, "VBS Mini-Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 300,
                                  owner, 0, 0, nullptr);
    if (!editor || !IsWindow(editor)) return 0;  // closed as soon as it was made
    SetDlgItemTextA(editor, kMiniEditorTextId, script);
    return editor;
}

// ---- The view ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHyperRunView, CView)
IMPLEMENT_DYNAMIC(CHyperFmtView, CHyperRunView)

CHyperRunView::CHyperRunView() {
    MapCommand(formkit_id::Properties, [this] { EditProperties(); });
    MapCommand(formkit_id::EditDelete, [this] { DeleteSelected(); });
    // Greying the command is not the guard: the Delete key calls DeleteSelected directly, so both
    // command functions test run mode themselves.
    MapUpdateCommandUI(formkit_id::EditDelete, [this](CCmdUI* ui) { ui->Enable(!m_runMode && Selected()); });
    MapUpdateCommandUI(formkit_id::Properties, [this](CCmdUI* ui) { ui->Enable(!m_runMode); });
    RegisterEditingCommands();
    RegisterDrawingCommands();
}

// The flag falls first. A script started by this view may still be on the stack, and its caller
// holds its own share of the flag, which outlives the view and tells it to touch no member.
CHyperRunView::~CHyperRunView() {
    *m_alive = false;
    // Entries are matched by view and not by window, because the window may already be gone when
    // the destructor runs.
    for (auto it = RunningViews().begin(); it != RunningViews().end();)
        it = it->second == this ? RunningViews().erase(it) : std::next(it);
    for (CHyperOb* object : m_objects) delete object;
    delete m_pViewOb;
}

// Registering a tool again replaces its class, so each tool id has one entry and the last
// registration counts.
void CHyperRunView::RegisterObject(UINT tool, CRuntimeClass* objectClass) {
    for (auto& entry : m_tools)
        if (entry.first == tool) {
            entry.second = objectClass;
            return;
        }
    m_tools.emplace_back(tool, objectClass);
}

CRuntimeClass* CHyperRunView::ClassOfTool(UINT tool) const {
    for (const auto& entry : m_tools)
        if (entry.first == tool) return entry.second;
    return nullptr;
}

// Returns null, which CreateFormObject takes as no object made: it then leaves the form unchanged.
CHyperOb* CHyperRunView::NewPolyOb(const std::vector<POINT>&) { return nullptr; }

// Overwrites the pointer without deleting what it held, so callers must come here with none:
// ResetContents deletes and clears it first, and OnInitialUpdate calls this when it is null.
CHyperViewOb* CHyperRunView::CreateViewObject() {
    auto* viewOb = new CHyperViewOb;
    m_pViewOb = viewOb;
    viewOb->SetParentView(this);
    return viewOb;
}

// Finds the lowest free number, counting from 1: with Box1 and Box3 on the form, the base "Box"
// gives Box2. The code of a deleted object is therefore used again.
CString CHyperRunView::NextCode(const CString& base) const {
    for (int n = 1;; ++n) {
        CString code;
        code.Format("%s%d", static_cast<const char*>(base), n);
        if (!FindByCode(code)) return code;
    }
}

// Makes the object for a tool and puts it on the form, which owns it from then on. Returns null
// with the form unchanged when the tool has no class or the class makes no CHyperOb. It records no
// undo step itself; OnButtonUp does that around the call.
CHyperOb* CHyperRunView::CreateFormObject(UINT tool, const RECT& rect, const std::vector<POINT>* points) {
    CHyperOb* object = nullptr;
    if (IsPolyOb(tool)) {
        // Without given points the line is the diagonal from (left, top) to (right, bottom). A
        // rectangle with its sides out of order thus keeps the direction in which the line was
        // drawn.
        std::vector<POINT> line = points ? *points : std::vector<POINT>{{rect.left, rect.top}, {rect.right, rect.bottom}};
        object = NewPolyOb(line);
        if (object) object->m_points = line;
    } else if (CRuntimeClass* objectClass = ClassOfTool(tool)) {
        CObject* made = objectClass->CreateObject();
        // The class is known only at run time, so its kind is checked before the cast. An object
        // of another kind is deleted and counts as none.
        object = made && made->IsKindOf(RUNTIME_CLASS(CHyperOb)) ? static_cast<CHyperOb*>(made) : nullptr;
        if (!object) delete made;
    }
    if (!object) return nullptr;
    RECT placed = rect;
    object->AdjustRect(&placed);
    object->SetRect(placed);
    // The code must be set before the caption is copied from it and before RegisterCode files the
    // object under it.
    object->SetCode(NextCode(object->BaseCode()));
    // Texts, frames and buttons start with their code as their caption.
    const ObShape shape = object->Shape();
    if (shape == ObShape::text || shape == ObShape::frame || shape == ObShape::button || shape == ObShape::check ||
        shape == ObShape::radio)
        object->m_text = object->GetCode();
    // Added at the end of the list, the new object lies behind the older ones: painting runs from
    // the end to the front, and the mouse looks for a hit from the front.
    m_objects.push_back(object);
    RegisterCode(object);
    if (GetDocument()) GetDocument()->SetModifiedFlag(TRUE);
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    return object;
}

// Empties the form and gives it a new view object. The selection holds bare pointers into the
// object list, so it is cleared before the objects are deleted.
void CHyperRunView::ResetContents() {
    m_selection.clear();
    m_undo.clear();
    m_redo.clear();
    for (CHyperOb* object : m_objects) delete object;
    m_objects.clear();
    m_codeMap.clear();
    delete m_pViewOb;
    m_pViewOb = nullptr;
    CreateViewObject();
}

// One code leads to one object: if two objects share a code, the one registered last is found.
void CHyperRunView::RegisterCode(CHyperOb* object) { m_codeMap[static_cast<const char*>(object->GetCode())] = object; }

void CHyperRunView::UnregisterCode(const CString& code) { m_codeMap.erase(static_cast<const char*>(code)); }

// The map answers first, and the list is searched for codes that were set without RegisterCode. A
// map hit is not compared with the object's present code, so whoever renames an object must
// unregister the old code, as EditProperties does.
CHyperOb* CHyperRunView::FindByCode(const CString& code) const {
    const auto found = m_codeMap.find(static_cast<const char*>(code));
    if (found != m_codeMap.end()) return found->second;
    for (CHyperOb* object : m_objects)
        if (object->GetCode() == code) return object;
    return nullptr;
}

// Compares addresses and does not look into the object, so it may be asked about a pointer whose
// object is already deleted. Selected, Selection and the checks of the contour and the saved looks
// rest on this.
int CHyperRunView::IndexOf(const CHyperOb* object) const {
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    return found == m_objects.end() ? -1 : static_cast<int>(found - m_objects.begin());
}

// Zero means design mode, any other value run mode. Asking for the mode the form is already in
// clears the selection, ends a drag and repaints, but does not start the script again.
void CHyperRunView::DoSetupMode(int mode) {
    const bool run = mode != 0;
    // A script still unwinding from a stop must end before the form runs again.
    if (run && m_scriptDepth > 0) return;
    m_selection.clear();
    m_drag = Drag::none;
    if (run && !m_runMode) {
        // Set before the script starts, because RunFormScript and FireScriptEvent do nothing
        // outside run mode.
        m_runMode = TRUE;
        m_designLooks.clear();
        for (CHyperOb* object : m_objects) {
            m_designLooks.push_back(DesignLook{object, object->m_text, object->GetRect(), object->m_foreColour, object->m_backColour});
            object->OnToolEvent(0);
        }
        // Entered before the script starts, so that vbsRun finds this view while the script is
        // still running.
        if (GetSafeHwnd()) RunningViews()[GetSafeHwnd()] = this;
        // A copy on the stack: the script may lead to the form being closed, and then m_alive is
        // gone together with the view.
        const std::shared_ptr<bool> alive = m_alive;
        RunFormScript();
        if (!*alive) return;
    } else if (!run && m_runMode) {
        // Cleared before the objects are restored, so that changes made by the restoring raise no
        // script events.
        m_runMode = FALSE;
        // A script running now (run mode was left while it looped) stops at its next poll.
        StopScript();
        for (CHyperOb* object : m_objects) object->OnToolEvent(1);
        // What the script changed ends with the run.
        for (const DesignLook& look : m_designLooks) {
            // An object that left the form during the run is skipped; the saved pointer is not
            // followed before this check.
            if (IndexOf(look.object) < 0) continue;
            look.object->m_text = look.text;
            look.object->SetRect(look.rect);
            look.object->m_foreColour = look.fore;
            look.object->m_backColour = look.back;
        }
        m_designLooks.clear();
        // A script still unwinding is not destroyed here: RunFormScript and FireScriptEvent hold
        // their own share until their call returns.
        m_script.reset();
        for (auto it = RunningViews().begin(); it != RunningViews().end();)
            it = it->second == this ? RunningViews().erase(it) : std::next(it);
    }
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// Only a request: the running script ends at a later poll, not inside this call. With no script
// running there is nothing to stop and the flag stays as it is.
void CHyperRunView::StopScript() {
    if (m_scriptDepth > 0) m_stopScript = true;
}

// Reads the form's script and runs it from the top. Controls that already have a live window keep
// it, so a second run makes no doubles. New windows get ids from 1000 to 30999, after which the
// numbers start over.
int CHyperRunView::RunFormScript() {
    if (!m_runMode) return kVbsNoForm;
    // Every control on the form is a live window while it runs, holders' objects included.
    for (CHyperOb* object : m_objects)
        if (GetSafeHwnd() && object->IsControl() && !object->LiveWindow()) object->MakeLiveWindow(GetSafeHwnd(), 1000 + m_nextLiveId++ % 30000);
    // Forgets the fault of the previous run, so that m_scriptFault speaks of this one.
    m_scriptFault = formscript::Error{};
    auto script = std::make_shared<formscript::Script>();
    m_script = script;
    const std::string text = m_pViewOb ? static_cast<const char*>(m_pViewOb->m_script) : "";
    formscript::Error fault;
    // A script that cannot be read is not kept, so FireScriptEvent finds none and later clicks on
    // the form raise nothing.
    if (script->Read(text, fault) != 0) {
        m_script.reset();
        ShowScriptFault(fault);
        return kVbsScriptFault;
    }
    const std::shared_ptr<bool> alive = m_alive;
    FormScriptHost host(this, alive);
    // Counts runs inside runs, and the stop flag is cleared at the outermost level alone. If a run
    // at depth 1 raises an event at depth 2 and the user stops there, the flag survives the
    // event's return to 1, so the outer run ends too; at 0 it is cleared.
    if (m_scriptDepth++ == 0) m_stopScript = false;
    const int ran = script->Run(host, fault);
    // The view may have gone while the script ran (the form was closed): nothing of it is touched.
    if (!*alive) return kVbsScriptFault;
    if (--m_scriptDepth == 0) m_stopScript = false;
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    if (ran != 0) {
        ShowScriptFault(fault);
        return kVbsScriptFault;
    }
    return 0;
}

namespace {
// Events that a script's own changes raise while it handles one (a Change that changes its own
// field) nest at most this deep; deeper ones are dropped instead of running the stack out.
constexpr int kMostNestedEvents = 16;
// Shared by all views, unlike m_scriptDepth, which belongs to one.
int g_nestedScriptEvents = 0;
}  // namespace

// Calls the procedure named after the object's code and the event: for Box1 and "Change" that is
// Box1_Change. A script without that procedure ignores the event.
void CHyperRunView::FireScriptEvent(CHyperOb* object, const char* event) {
    // While a running script lets the program handle its messages, the user's clicks raise no event.
    if (!m_runMode || !m_script || !object || m_pumping > 0 || g_nestedScriptEvents >= kMostNestedEvents) return;
    const std::string procedure = std::string(static_cast<const char*>(object->GetCode())) + "_" + event;
    if (!m_script->HasProcedure(procedure)) return;
    // The procedure may replace or drop m_script, through vbsRun or by leaving run mode, so this
    // share keeps the script alive until the call returns.
    const std::shared_ptr<formscript::Script> script = m_script;
    const std::shared_ptr<bool> alive = m_alive;
    FormScriptHost host(this, alive);
    formscript::Error fault;
    ++g_nestedScriptEvents;
    if (m_scriptDepth++ == 0) m_stopScript = false;
    const int called = script->CallProcedure(host, procedure, {}, fault);
    // Lowered before the check for a destroyed view: the counter is not part of the view, and
    // leaving it raised would use up a nesting level for good.
    --g_nestedScriptEvents;
    if (!*alive) return;
    if (--m_scriptDepth == 0) m_stopScript = false;
    if (called != 0) ShowScriptFault(fault);
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CHyperRunView::ShowScriptFault(const formscript::Error& fault) {
    // Kept even when no box follows, so that a stop by the user is recorded as well.
    m_scriptFault = fault;
    // The user who stopped a script needs no box to say so.
    if (fault.message == kScriptStoppedByUser) return;
    MessageBoxA(GetSafeHwnd(), ("The form's script stopped.\n" + fault.Text()).c_str(), "Script Error", MB_OK | MB_ICONWARNING);
}

// The first selected object still on the form. It is the one with the black handles, the one a
// handle drag resizes and the one whose properties are edited.
CHyperOb* CHyperRunView::Selected() const {
    for (CHyperOb* object : m_selection)
        if (IndexOf(object) >= 0) return object;
    return nullptr;
}

// Keeps the order of selection, so its first element is the object Selected returns. OnMouseMoveTo
// also relies on this order to pair objects with their saved rectangles.
std::vector<CHyperOb*> CHyperRunView::Selection() const {
    std::vector<CHyperOb*> out;
    for (CHyperOb* object : m_selection)
        if (IndexOf(object) >= 0) out.push_back(object);
    return out;
}

void CHyperRunView::DeleteSelected() {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.empty() || m_runMode) return;
    // Must come before the first deletion, while the objects are still there to be recorded.
    CheckPoint();
    for (CHyperOb* object : selection) {
        // The code is read from the object, so it is unregistered before the delete; the list
        // entry goes first too, so the list holds no dead pointer.
        UnregisterCode(object->GetCode());
        m_objects.erase(m_objects.begin() + IndexOf(object));
        delete object;
    }
    m_selection.clear();
    Changed();
}

// Edits the first selected object or, with nothing selected, the form itself. Returns TRUE when
// the user pressed OK, also if no text was changed.
BOOL CHyperRunView::EditProperties() {
    if (m_runMode) return FALSE;
    CHyperOb* object = Selected();
    CPropList list;
    if (object) {
        object->GetPropList(list);
    } else if (m_pViewOb) {
        m_pViewOb->GetPropList(list);
    }
    if (list.empty()) return FALSE;
    // The template: one label and one field per property, then OK and Cancel.
    std::vector<std::string> labels;
    // The dialog items keep pointers into these strings. Without the reserve a growing vector
    // would move them, and the earlier items would point at freed text.
    labels.reserve(list.size());
    std::vector<DialogItem> items;
    for (size_t i = 0; i < list.size(); ++i) {
        labels.emplace_back(static_cast<const char*>(list[i]->name));
        items.push_back(DialogItem{0, "Static", labels.back().c_str(), SS_LEFT});
        items.push_back(DialogItem{kFirstField + static_cast<int>(i), "Edit", "", ES_AUTOHSCROLL});
    }
    items.push_back(DialogItem{IDOK, "Button", "OK", BS_DEFPUSHBUTTON});
    items.push_back(DialogItem{IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON});
    DialogTemplate dialog;
    dialog.caption = "Properties";
    dialog.cx = 220;
    dialog.items = items.data();
    dialog.count = items.size();
    PropertyDialogData data{&list};
    const CString oldCode = object ? object->GetCode() : CString();
    // Taken before the dialog opens, because the dialog procedure has already written the new
    // values when the call returns. It becomes an undo step after OK alone, so cancelling leaves
    // none.
    const Snapshot before = TakeSnapshot();
    const INT_PTR answer = DialogBoxIndirectParamA(0, &dialog, GetSafeHwnd(), PropertyDialogProc,
                                                   reinterpret_cast<LPARAM>(&data));
    if (answer != IDOK) return FALSE;
    PushUndo(before);
    if (object) {
        // The code is itself a property, so the map has to follow when the dialog changed it;
        // otherwise the old code would still find the object.
        if (object->GetCode() != oldCode) {
            UnregisterCode(oldCode);
            RegisterCode(object);
        }
        object->Update();
    } else if (m_pViewOb) {
        m_pViewOb->Update();
    }
    if (GetDocument()) GetDocument()->SetModifiedFlag(TRUE);
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    return TRUE;
}

// FALSE lets OnWndMsg hand the double click on to CView.
BOOL CHyperRunView::OnObjectDoubleClick(CHyperOb* object) {
    if (!object || !object->IsControl()) return FALSE;
    OpenMiniEditor(GetSafeHwnd(), CString());
    return TRUE;
}

// Reads the stored section in its fixed order: mark, settings, object count, the objects and then
// the view object. Objects are collected aside and replace the form's own after everything was
// read, so a failure leaves the present objects in place, though the settings read by then are
// already changed.
BOOL CHyperRunView::ReadViewSection(CArchive& ar) {
    CVersionInfo version;
    if (!version.IsMark(ar)) {
        ar.Fail(CArchiveException::badSchema);
        return FALSE;
    }
    CString empty;
    WORD zero = 0;
    int a = 0, b = 0;
    // The text and the WORD are read to move past them and are then dropped; the two numbers are
    // kept.
    ar >> empty >> a >> zero >> b;
    m_viewSettingA = a;
    m_viewSettingB = b;
    ar.Read(m_rawViewData, sizeof m_rawViewData);
    for (LONG& setting : m_viewSettings) {
        int v = 0;
        ar >> v;
        setting = v;
    }
    WORD count = 0;
    ar >> count;
    if (ar.HasFailed()) return FALSE;
    // Each record takes 6 bytes at least: a count the rest of the file cannot hold is damage.
    const ULONGLONG position = ar.GetPosition();
    const ULONGLONG length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    // The added one stands for the view object's record: a count of 10 needs 66 more bytes. The
    // position is compared first, because the unsigned subtraction would wrap round to a huge
    // number if it lay beyond the length.
    if (position > length || (static_cast<ULONGLONG>(count) + 1) * 6 > length - position) {
        ar.Fail(CArchiveException::endOfFile);
        return FALSE;
    }
    std::vector<CHyperOb*> read;
    for (WORD i = 0; i < count && !ar.HasFailed(); ++i) {
        int marker = 0;
        ar >> marker;
        const size_t before = ar.GetLoadedCount();
        CHyperOb* object = nullptr;
        ar >> object;
        if (object && ar.GetLoadedCount() == before) {
            ar.Fail(CArchiveException::badIndex);  // the same object twice: one list owns each
            object = nullptr;
        }
        if (object) read.push_back(object);
    }
    int marker = 0;
    ar >> marker;
    CHyperViewOb* viewOb = nullptr;
    // Skipped after a failure, which leaves the pointer null and leads into the clean-up below.
    if (!ar.HasFailed()) ar >> viewOb;
    if (ar.HasFailed() || !viewOb) {
        // Until the lists are swapped the objects read belong to this function, so it has to
        // delete them.
        for (CHyperOb* object : read) delete object;
        delete viewOb;
        // Gives a missing view object a failure of its own, while an earlier failure keeps its
        // cause.
        if (!ar.HasFailed()) ar.Fail(CArchiveException::badClass);
        return FALSE;
    }
    for (CHyperOb* object : m_objects) delete object;
    m_objects = read;
    m_codeMap.clear();
    for (CHyperOb* object : m_objects) RegisterCode(object);
    delete m_pViewOb;
    m_pViewOb = viewOb;
    viewOb->SetParentView(this);
    // The selection and the undo steps belong to the contents just replaced, and the selected
    // pointers lead to deleted objects.
    m_selection.clear();
    m_undo.clear();
    m_redo.clear();
    return TRUE;
}

void CHyperRunView::OnInitialUpdate() {
    // A form whose section was read already has its view object, which must not be replaced by an
    // empty one.
    if (!m_pViewOb) CreateViewObject();
    CView::OnInitialUpdate();
}

void CHyperRunView::PaintBackground(HDC dc, const RECT& clip) {
    HBRUSH brush = CreateSolidBrush(m_pViewOb ? m_pViewOb->BackgroundColour() : RGB(255, 255, 255));
    FillRect(dc, &clip, brush);
    DeleteObject(brush);
}

void CHyperRunView::OnDraw(CDC* cdc) { DrawForm(cdc->GetSafeHdc(), TRUE); }

// Draws the objects, to the window when `screen` is set and otherwise to another surface. That
// other surface gets no background, zoom, handles or view aids, but it does get the objects with
// live windows, which on the screen paint themselves.
void CHyperRunView::DrawForm(HDC dc, BOOL screen) {
    RECT client{0, 0, 0, 0};
    if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
    const bool zoomed = screen && !m_runMode && m_zoom != 100;
    if (zoomed) {
        // Maps 100 form units to m_zoom pixels; the extents take effect in this mapping mode, so
        // it is set first. The client area is converted as well: at a zoom of 200 a window 800
        // wide shows 400 units.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 100, 100, nullptr);
        SetViewportExtEx(dc, m_zoom, m_zoom, nullptr);
        client.right = client.right * 100 / m_zoom;
        client.bottom = client.bottom * 100 / m_zoom;
    }
    if (screen) PaintBackground(dc, client);
    // Later objects first, so that earlier ones end up in front.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((!screen || !(*it)->LiveWindow()) && IsShown(*it)) (*it)->Draw(dc, m_runMode);
    const std::vector<CHyperOb*> selection = Selection();
    if (screen && !m_runMode && !selection.empty()) {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        for (CHyperOb* object : selection)
            for (int i = 0; i < 4; ++i) {
                const POINT c = Corner(object->GetRect(), i);
                RECT handle{c.x - kHandleSize / 2, c.y - kHandleSize / 2, c.x + kHandleSize / 2, c.y + kHandleSize / 2};
                // The first selected object's handles are black, the others' grey.
                FillRect(dc, &handle, object == selection.front() ? black : grey);
            }
        DeleteObject(black);
        DeleteObject(grey);
    }
    if (screen && m_drag == Drag::create) {
        // With the hollow brush the rectangle is just an outline, and the objects under it stay
        // visible.
        HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, m_dragRect.left, m_dragRect.top, m_dragRect.right, m_dragRect.bottom);
        SelectObject(dc, old);
    }
    // The contour's object may have been deleted meanwhile, so the pointer is checked against the
    // list before its points are read.
    if (m_contour && IndexOf(m_contour) < 0) m_contour = nullptr;
    if (screen && m_contour && !m_runMode) {
        // The contour's points, each a handle the mouse can drag.
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        for (const POINT& p : m_contour->m_points) {
            RECT handle{p.x - kHandleSize / 2, p.y - kHandleSize / 2, p.x + kHandleSize / 2, p.y + kHandleSize / 2};
            FillRect(dc, &handle, white);
            FrameRect(dc, &handle, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        DeleteObject(white);
    }
    // The view aids are laid out in window pixels, so the zoom must be off before they are
    // painted.
    if (zoomed) SetMapMode(dc, MM_TEXT);
    if (screen && GetSafeHwnd()) {
        RECT area{0, 0, 0, 0};
        ::GetClientRect(GetSafeHwnd(), &area);
        PaintViewAids(dc, area);
    }
}

// Returns the corner's number or -1. On an object so small that its handles overlap, the lowest
// number wins.
int CHyperRunView::HitHandle(const CHyperOb* object, POINT at) const {
    for (int i = 0; i < 4; ++i) {
        const POINT c = Corner(object->GetRect(), i);
        if (std::abs(at.x - c.x) <= kHandleSize / 2 + 1 && std::abs(at.y - c.y) <= kHandleSize / 2 + 1) return i;
    }
    return -1;
}

// The order of the tests decides what a press means: a running form, a locked one, a contour
// point, a tool in use, a resize handle and last an object's body. Each press that can change
// existing objects stores a snapshot for OnButtonUp to compare with.
void CHyperRunView::OnButtonDown(POINT at, BOOL extend) {
    if (m_runMode) {
        // A click on a drawn object of a running form: its Click.
        for (CHyperOb* object : m_objects)
            if (!object->LiveWindow() && Inside(object->GetRect(), at, 0)) {
                FireScriptEvent(object, "Click");
                break;
            }
        return;
    }
    if (m_lock) return;
    if (m_contour && IndexOf(m_contour) >= 0) {
        for (size_t i = 0; i < m_contour->m_points.size(); ++i) {
            const POINT p = m_contour->m_points[i];
            if (std::abs(at.x - p.x) > kHandleSize / 2 + 1 || std::abs(at.y - p.y) > kHandleSize / 2 + 1) continue;
            m_drag = Drag::point;
            m_contourPoint = static_cast<int>(i);
            m_dragStart = at;
            m_beforeDrag = TakeSnapshot();
            return;
        }
    }
    // Comes after the contour test, because a point may lie off the grid and a snapped position
    // could miss it.
    at = Snapped(at);
    m_dragStart = at;
    if (m_tool != formkit_id::Select) {
        m_drag = Drag::create;
        m_dragRect = RECT{at.x, at.y, at.x, at.y};
        return;
    }
    // Resizing works on the first selected object alone, and not with Shift held, which is kept
    // for changing the selection.
    if (CHyperOb* selected = Selected(); selected && !extend) {
        m_handle = HitHandle(selected, at);
        if (m_handle >= 0) {
            m_drag = Drag::resize;
            m_dragRect = selected->GetRect();
            m_beforeDrag = TakeSnapshot();
            return;
        }
    }
    CHyperOb* hit = nullptr;
    // The first match is the frontmost object, as painting runs through the list backwards.
    for (CHyperOb* object : m_objects)
        if (IsShown(object) && Inside(object->GetRect(), at, 2)) {
            hit = object;
            break;
        }
    if (extend) {
        if (hit) ToggleSelect(hit);
        m_drag = Drag::none;
        Repaint();
        return;
    }
    // A click on a selected object keeps the selection, so that all of it moves.
    const std::vector<CHyperOb*> selection = Selection();
    if (!hit || std::find(selection.begin(), selection.end(), hit) == selection.end()) Select(hit);
    m_drag = hit ? Drag::move : Drag::none;
    m_dragRects.clear();
    // The rectangles at the start of the move, in the order of Selection. They are taken after
    // Select, so that a newly picked object is among them.
    for (CHyperOb* object : Selection()) m_dragRects.push_back(object->GetRect());
    if (hit) m_beforeDrag = TakeSnapshot();
    Repaint();
}

void CHyperRunView::OnMouseMoveTo(POINT at) {
    if (m_drag == Drag::none) return;
    if (m_drag == Drag::point) {
        if (m_contour && IndexOf(m_contour) >= 0 && m_contourPoint >= 0 &&
            static_cast<size_t>(m_contourPoint) < m_contour->m_points.size()) {
            m_contour->m_points[static_cast<size_t>(m_contourPoint)] = Snapped(at);
            RECT bounds{at.x, at.y, at.x, at.y};
            for (const POINT& p : m_contour->m_points) {
                // The object's rectangle is computed anew from its points, so that it grows and
                // shrinks with them.
                bounds.left = std::min(bounds.left, p.x);
                bounds.top = std::min(bounds.top, p.y);
                bounds.right = std::max(bounds.right, p.x);
                bounds.bottom = std::max(bounds.bottom, p.y);
            }
            m_contour->SetRect(bounds);
        }
        Repaint();
        return;
    }
    at = Snapped(at);
    if (m_drag == Drag::create) m_dragRect = Normalised(m_dragStart, at);
    CHyperOb* selected = Selected();
    if (m_drag == Drag::move) {
        const std::vector<CHyperOb*> selection = Selection();
        for (size_t i = 0; i < selection.size() && i < m_dragRects.size(); ++i) {
            RECT r = m_dragRects[i];
            // Each step offsets the starting rectangle by the whole way moved, so snapping errors
            // do not add up: left 100, pressed at 10 and now at 25 gives 115.
            OffsetRect(&r, at.x - m_dragStart.x, at.y - m_dragStart.y);
            selection[i]->SetRect(r);
            selection[i]->OnChangeRect();
        }
    }
    if (selected && m_drag == Drag::resize) {
        RECT r = m_dragRect;
        // Moves the two sides that meet at the held corner and leaves the opposite corner fixed:
        // handle 1, the top right, sets right and top. It starts from the rectangle at the press,
        // not from the last step.
        if (m_handle == 0 || m_handle == 3) r.left = at.x;
        if (m_handle == 1 || m_handle == 2) r.right = at.x;
        if (m_handle == 0 || m_handle == 1) r.top = at.y;
        if (m_handle == 2 || m_handle == 3) r.bottom = at.y;
        selected->AdjustRect(&r);
        selected->SetRect(r);
        selected->OnChangeRect();
    }
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CHyperRunView::OnButtonUp(POINT at) {
    const Drag drag = m_drag;
    // A drag that changed the objects is one undo step, also when the button comes up where it went
    // down: a point or corner grabbed a few pixels off jumps to the pointer at its first move.
    const auto recordDrag = [this] {
        // A press and release that changed nothing leaves no undo step and does not mark the
        // document as modified.
        if (TakeSnapshot().objects == m_beforeDrag.objects) return;
        PushUndo(m_beforeDrag);
        if (GetDocument()) GetDocument()->SetModifiedFlag(TRUE);
    };
    if (drag == Drag::point) {
        // Must run while m_drag still says point, or the last position would be ignored.
        OnMouseMoveTo(at);
        m_drag = Drag::none;
        recordDrag();
        Repaint();
        return;
    }
    m_drag = Drag::none;
    at = Snapped(at);
    if (drag == Drag::create) {
        RECT r = Normalised(m_dragStart, at);
        // A click without a drag places the object at the kit's default size.
        if (r.right - r.left < kMinimumDrag && r.bottom - r.top < kMinimumDrag) r = RECT{at.x, at.y, at.x + 80, at.y + 24};
        // A line needs its start and end as drawn, so neither the ordered rectangle nor the
        // default size is used for it.
        if (IsPolyOb(m_tool)) r = RECT{m_dragStart.x, m_dragStart.y, at.x, at.y};
        // Taken before the object exists, and recorded only if one was really made.
        const Snapshot before = TakeSnapshot();
        if (CHyperOb* made = CreateFormObject(m_tool, r)) {
            PushUndo(before);
            m_selection.assign(1, made);
        }
        // A tool places one object, and then the mouse selects again.
        m_tool = formkit_id::Select;
        // The object bar shows the tool in use.
        if (auto* frame = dynamic_cast<CHyperFrame*>(GetParentFrame()))
            if (frame->GetObjectBar()) frame->GetObjectBar()->Invalidate();
    } else if (drag == Drag::move || drag == Drag::resize) {
        recordDrag();
    }
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

BOOL CHyperRunView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A nonzero lParam names the control that sent the message; the window's own scroll bars send
    // zero and go on to CView.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam && m_runMode) {
        // A live slider or spinner moved: its object's Change, once the move ends.
        const HWND control = static_cast<HWND>(lParam);
        for (CHyperOb* object : m_objects)
            if (object->LiveWindow() == control) {
                if (LOWORD(wParam) != SB_ENDSCROLL && LOWORD(wParam) != TB_ENDTRACK) FireScriptEvent(object, "Change");
                *result = 0;
                return TRUE;
            }
    }
    if (message == WM_COMMAND && lParam && m_runMode) {
        // A live control's notification: its object's Click or Change.
        const HWND control = static_cast<HWND>(lParam);
        for (CHyperOb* object : m_objects) {
            if (object->LiveWindow() != control) continue;
            const UINT code = HIWORD(wParam);
            // Notification codes are numbered separately for each kind of control, and list boxes
            // and combo boxes share the value 1 for a changed selection. The shape therefore has
            // to be tested along with the code.
            const bool button = object->Shape() == ObShape::button || object->Shape() == ObShape::check || object->Shape() == ObShape::radio;
            if (button && code == BN_CLICKED) FireScriptEvent(object, "Click");
            else if (object->Shape() == ObShape::listbox && code == LBN_SELCHANGE) FireScriptEvent(object, "Click");
            else if (object->Shape() == ObShape::combo && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) FireScriptEvent(object, "Change");
            else if (code == EN_CHANGE) FireScriptEvent(object, "Change");
            *result = 0;
            // Counts as handled even when the code raised no event, since the sender is one of the
            // form's own controls.
            return TRUE;
        }
    }
    const POINT at = ToForm(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    switch (message) {
    case WM_LBUTTONDOWN:
        // The zoom bar is asked first and with the unconverted window position, so that a click on
        // it does not also reach the form.
        if (ZoomBarClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
            *result = 0;
            return TRUE;
        }
        OnButtonDown(at, (wParam & MK_SHIFT) != 0);
        *result = 0;
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMoveTo(at);
        *result = 0;
        return TRUE;
    case WM_LBUTTONUP:
        OnButtonUp(at);
        *result = 0;
        return TRUE;
    case WM_LBUTTONDBLCLK: {
        if (m_runMode) break;
        CHyperOb* hit = nullptr;
        for (CHyperOb* object : m_objects)
            if (Inside(object->GetRect(), at, 2)) {
                hit = object;
                break;
            }
        if (hit && OnObjectDoubleClick(hit)) {
            *result = 0;
            return TRUE;
        }
        break;
    }
    case WM_KEYDOWN:
        // The key is taken in run mode as well, where DeleteSelected does nothing.
        if (wParam == VK_DELETE) {
            DeleteSelected();
            *result = 0;
            return TRUE;
        }
        break;
    default: break;
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

BOOL CHyperRunView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    // The tools of the object bar: the view takes the one picked.
    if (code == CN_COMMAND && !extra && !info && (id == formkit_id::Select || ClassOfTool(id) || IsPolyOb(id))) {
        if (!m_runMode) m_tool = id;
        return TRUE;
    }
    return CView::OnCmdMsg(id, code, extra, info);
}
