// The form editor's commands on the selection: selection with groups, undo and redo, the clipboard,
// alignment, spacing, centring, sizes, order, groups, zoom and printing.
#include "platform/formkit/form_view.h"

#include "platform/mfc/file.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <climits>
#include <map>
#include <cstdlib>

namespace {

// Carries out the form editor's commands on the view's object list and selection, and binds them
// to command ids. The layout, order and group commands share one path: leave early in run mode or
// with too few objects selected, call CheckPoint while the form is still unchanged, alter the
// objects, then call Changed to mark the document and repaint. Undo steps and the clipboard both
// hold objects as archived bytes, written by StoreObjects and read by LoadObjects, so restoring or
// pasting makes new objects. For that reason whatever must outlive an undo, such as the selection
// or the last ungrouped set, is remembered by object code and not by pointer.
constexpr size_t kUndoDepth = 50;
constexpr int kPasteOffset = 10;
constexpr int kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};

// The kit's clipboard: the objects copied last, as bytes. Kept inside the program: other programs
// do not read the kit's objects.
std::vector<BYTE>& Clipboard() {
    // One buffer serves the whole program, so objects copied in one form can be pasted into
    // another.
    static std::vector<BYTE> bytes;
    return bytes;
}

// Writes the count first and then each object, which is the order LoadObjects reads. An empty list
// still yields the bytes of its count, so the result is not empty.
std::vector<BYTE> StoreObjects(const std::vector<CHyperOb*>& objects) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<int>(objects.size());
        for (CHyperOb* object : objects) ar << static_cast<CObject*>(object);
        // The archive buffers what it writes; it must be closed before the file's length is taken
        // and its block detached, or the tail would be missing.
        ar.Close();
    }
    const UINT size = static_cast<UINT>(file.GetLength());
    // Detach hands the block over to this function, which copies it and then has to free it. The
    // length is read first because the file no longer holds the data afterwards.
    BYTE* block = file.Detach();
    std::vector<BYTE> bytes(block, block + size);
    std::free(block);
    return bytes;
}

// The objects the bytes hold; FALSE (and nothing) when they cannot be read.
BOOL LoadObjects(std::vector<BYTE> bytes, std::vector<CHyperOb*>& out) {
    // The bytes come by value because CMemFile wants a writable buffer; the caller's snapshot or
    // clipboard stays as it was.
    out.clear();
    if (bytes.empty()) return FALSE;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    int count = 0;
    ar >> count;
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CHyperOb* object = nullptr;
        ar >> object;
        if (object) out.push_back(object);
    }
    // A null object is not added to the list, so comparing the sizes catches it as well as a
    // failed read. Objects loaded up to then belong to nobody yet and are deleted here.
    if (ar.HasFailed() || static_cast<int>(out.size()) != count) {
        for (CHyperOb* object : out) delete object;
        out.clear();
        return FALSE;
    }
    return TRUE;
}

// Group 0 means the object is in no group. GroupInfo makes the record on first use, so asking is
// enough to create one.
LONG GroupOf(CHyperOb* object) { return object->GroupInfo()->group; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// ---- Selection ----------------------------------------------------------------------------------------

void CHyperRunView::Select(CHyperOb* object) {
    // A null object, or one that is not on this form, just clears the selection. The object itself
    // goes in ahead of its group, in front of the members that come with it.
    m_selection.clear();
    if (object && IndexOf(object) >= 0) {
        m_selection.push_back(object);
        // The other members of its group come with it.
        if (const LONG group = GroupOf(object))
            for (CHyperOb* other : m_objects)
                if (other != object && GroupOf(other) == group) m_selection.push_back(other);
    }
    Repaint();
}

// A group is switched as a whole, following the state of the object given. If that object is
// selected, all selected members leave; if not, the members still missing are added and none is
// entered twice.
void CHyperRunView::ToggleSelect(CHyperOb* object) {
    if (!object || IndexOf(object) < 0) return;
    std::vector<CHyperOb*> members{object};
    if (const LONG group = GroupOf(object))
        for (CHyperOb* other : m_objects)
            if (other != object && GroupOf(other) == group) members.push_back(other);
    const bool selected = std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
    for (CHyperOb* member : members) {
        const auto at = std::find(m_selection.begin(), m_selection.end(), member);
        if (selected && at != m_selection.end()) m_selection.erase(at);
        if (!selected && at == m_selection.end()) m_selection.push_back(member);
    }
    Repaint();
}

// ---- Undo and redo -----------------------------------------------------------------------------------

CHyperRunView::Snapshot CHyperRunView::TakeSnapshot() const {
    // Only the form's objects and the selection are recorded; the form's script is not part of an
    // undo step. The selection is kept as codes because the pointers die when a snapshot is
    // restored.
    Snapshot snapshot;
    snapshot.objects = StoreObjects(m_objects);
    for (CHyperOb* object : Selection()) snapshot.selected.push_back(object->GetCode());
    return snapshot;
}

BOOL CHyperRunView::RestoreSnapshot(const Snapshot& snapshot) {
    std::vector<CHyperOb*> objects;
    // The new objects are loaded before the old ones are deleted, so unreadable bytes leave the
    // form untouched. A snapshot without bytes is accepted as a form with no objects.
    if (!LoadObjects(snapshot.objects, objects) && !snapshot.objects.empty()) return FALSE;
    // From here on every pointer to an old object is dead, which is why the code map and the
    // selection are both rebuilt below.
    for (CHyperOb* object : m_objects) delete object;
    m_objects = objects;
    m_codeMap.clear();
    for (CHyperOb* object : m_objects) RegisterCode(object);
    m_selection.clear();
    // This comes after the objects are registered so that codes can be looked up; a code that
    // finds no object is dropped.
    for (const CString& code : snapshot.selected)
        if (CHyperOb* object = FindByCode(code)) m_selection.push_back(object);
    return TRUE;
}

// Call this before changing anything: the step holds the state that Undo returns to.
void CHyperRunView::CheckPoint() { PushUndo(TakeSnapshot()); }

void CHyperRunView::PushUndo(Snapshot before, bool clearRedo) {
    m_undo.push_back(std::move(before));
    // At 51 steps the oldest is dropped, which keeps the last 50.
    if (m_undo.size() > kUndoDepth) m_undo.erase(m_undo.begin());
    // A new edit makes the undone steps meaningless, so they go. Redo passes false, since the
    // steps still waiting behind it must survive.
    if (clearRedo) m_redo.clear();
}

void CHyperRunView::Undo() {
    if (m_undo.empty() || m_runMode) return;
    // The present state is captured first, because restoring deletes the objects it is made from.
    Snapshot now = TakeSnapshot();
    // The step is popped only after it has been restored; if that fails, both stacks stay as they
    // were.
    if (!RestoreSnapshot(m_undo.back())) return;
    m_undo.pop_back();
    m_redo.push_back(std::move(now));
    Changed();
}

// Mirrors Undo: the present state goes back on the undo stack and the remaining redo steps are
// kept.
void CHyperRunView::Redo() {
    if (m_redo.empty() || m_runMode) return;
    Snapshot now = TakeSnapshot();
    if (!RestoreSnapshot(m_redo.back())) return;
    m_redo.pop_back();
    PushUndo(std::move(now), false);
    Changed();
}

// Ends an edit. Undo and Redo come through here too, so the document counts as modified even when
// they lead back to an earlier state.
void CHyperRunView::Changed() {
    if (GetDocument()) GetDocument()->SetModifiedFlag(TRUE);
    Repaint();
}

void CHyperRunView::Repaint() {
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// ---- Clipboard ---------------------------------------------------------------------------------------

void CHyperRunView::CopySelection() {
    const std::vector<CHyperOb*> selection = Selection();
    // With nothing selected the clipboard keeps what it had.
    if (selection.empty()) return;
    // In the form's order, so that pasted objects keep their order among themselves.
    std::vector<CHyperOb*> ordered;
    for (CHyperOb* object : m_objects)
        if (std::find(selection.begin(), selection.end(), object) != selection.end()) ordered.push_back(object);
    Clipboard() = StoreObjects(ordered);
}

void CHyperRunView::CutSelection() {
    // Run mode is tested before the copy, so a refused cut does not overwrite the clipboard.
    if (Selection().empty() || m_runMode) return;
    CopySelection();
    DeleteSelected();
}

BOOL CHyperRunView::CanPaste() { return !Clipboard().empty(); }

void CHyperRunView::Paste() {
    if (m_runMode) return;
    std::vector<CHyperOb*> pasted;
    // The check point follows only when there is something to paste, so a failed or empty paste
    // leaves no undo step behind.
    if (!LoadObjects(Clipboard(), pasted) || pasted.empty()) return;
    CheckPoint();
    // Pasted groups become new groups of their own.
    LONG nextGroup = 0;
    // New group numbers start above the highest in use. With groups up to 3 on the form, pasted
    // groups 2 and 5 become 4 and 5 in the order they are met.
    for (CHyperOb* object : m_objects) nextGroup = std::max(nextGroup, GroupOf(object));
    std::map<LONG, LONG> groups;
    for (CHyperOb* object : pasted) {
        RECT r = object->GetRect();
        // The shift is applied to the new objects and not to the clipboard, so pasting twice puts
        // both copies at the same offset from the original.
        OffsetRect(&r, kPasteOffset, kPasteOffset);
        object->SetRect(r);
        for (POINT& p : object->m_points) {
            p.x += kPasteOffset;
            p.y += kPasteOffset;
        }
        // A code that is still free is kept, so cut and paste preserves it; a taken one is
        // replaced by a new one built on the shape's base name.
        if (FindByCode(object->GetCode())) object->SetCode(NextCode(object->BaseCode()));
        if (const LONG group = GroupOf(object)) {
            // The map gives objects that shared a group the same new number, and each old group
            // takes a number only once.
            if (!groups.count(group)) groups[group] = ++nextGroup;
            object->GroupInfo()->group = groups[group];
        }
        // The form's list owns the object from here. It must be registered before the next turn of
        // the loop, so that a later pasted object sees this code as taken.
        m_objects.push_back(object);
        RegisterCode(object);
    }
    m_selection = pasted;
    Changed();
}

// ---- Layout ------------------------------------------------------------------------------------------

namespace {

// The points follow the move of the top left corner, so the old rectangle has to be read before
// SetRect. A change of size moves no points in relation to each other.
void Place(CHyperOb* object, RECT r) {
    const RECT old = object->GetRect();
    for (POINT& p : object->m_points) {
        p.x += r.left - old.left;
        p.y += r.top - old.top;
    }
    object->SetRect(r);
    object->OnChangeRect();
}

void MoveBy(CHyperOb* object, int dx, int dy) {
    RECT r = object->GetRect();
    OffsetRect(&r, dx, dy);
    Place(object, r);
}

}  // namespace

void CHyperRunView::Align(UINT command) {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.size() < 2 || m_runMode) return;
    CheckPoint();
    // The first selected object is the anchor and stays where it is; the loop starts at the
    // second.
    const RECT base = selection.front()->GetRect();
    for (size_t i = 1; i < selection.size(); ++i) {
        const RECT r = selection[i]->GetRect();
        int dx = 0, dy = 0;
        switch (command) {
        case formkit_id::AlignLeft: dx = base.left - r.left; break;
        case formkit_id::AlignRight: dx = base.right - r.right; break;
        case formkit_id::AlignTop: dy = base.top - r.top; break;
        case formkit_id::AlignBottom: dy = base.bottom - r.bottom; break;
        // Centres are compared, so sizes may differ. A base from 10 to 30 has its centre at 20 and
        // an object from 50 to 90 at 70, which gives dy = -50.
        case formkit_id::AlignVerticalCenter: dy = (base.top + base.bottom) / 2 - (r.top + r.bottom) / 2; break;
        case formkit_id::AlignHorizontalCenter: dx = (base.left + base.right) / 2 - (r.left + r.right) / 2; break;
        default: break;
        }
        MoveBy(selection[i], dx, dy);
    }
    Changed();
}

void CHyperRunView::SpaceEvenly(BOOL across) {
    std::vector<CHyperOb*> selection = Selection();
    // Two objects have only one gap and nothing to share out, so three are needed.
    if (selection.size() < 3 || m_runMode) return;
    CheckPoint();
    const auto start = [across](CHyperOb* o) { return across ? o->GetRect().left : o->GetRect().top; };
    const auto size = [across](CHyperOb* o) { return across ? Width(o->GetRect()) : Height(o->GetRect()); };
    // The objects are taken in order of position, not of selection; the stable sort keeps the
    // selection order where two start at the same place.
    std::stable_sort(selection.begin(), selection.end(), [&](CHyperOb* a, CHyperOb* b) { return start(a) < start(b); });
    // The first and the last stay; the others share the space between them in equal gaps.
    const int first = start(selection.front());
    const int end = start(selection.back()) + size(selection.back());
    int total = 0;
    for (CHyperOb* object : selection) total += size(object);
    const int gaps = static_cast<int>(selection.size()) - 1;
    // Three objects 20 wide at 0, 50 and 125 span 145 and fill 60, which leaves 85 for two gaps.
    const int free = end - first - total;
    int at = first;
    for (size_t i = 0; i < selection.size(); ++i) {
        CHyperOb* object = selection[i];
        const int d = at - start(object);
        MoveBy(object, across ? d : 0, across ? 0 : d);
        // Pixels left over by the division go one each to the first gaps: 85 over two gaps gives
        // 43 and 42, so the objects land at 0, 63 and 125.
        at += size(object) + free / gaps + (static_cast<int>(i) < free % gaps ? 1 : 0);
    }
    Changed();
}

void CHyperRunView::CenterInForm(BOOL vertical) {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.empty() || m_runMode) return;
    // The form's own size is used when both its height, setting 1, and its width, setting 2, are
    // positive; otherwise the window's client area stands in.
    RECT area{0, 0, 0, 0};
    if (m_pViewOb && m_pViewOb->m_settings[1] > 0 && m_pViewOb->m_settings[2] > 0)
        area = RECT{0, 0, m_pViewOb->m_settings[2], m_pViewOb->m_settings[1]};
    else if (GetSafeHwnd())
        ::GetClientRect(GetSafeHwnd(), &area);
    // The bounds start inside out, so the first object replaces all four sides.
    RECT bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (CHyperOb* object : selection) {
        const RECT r = object->GetRect();
        bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                      std::max(bounds.bottom, r.bottom)};
    }
    CheckPoint();
    // The selection moves as one block and keeps its inner layout. In an area 400 wide, bounds
    // from 50 to 150 give (400 - 100) / 2 - 50 = 100 and land at 150 to 250.
    const int dx = vertical ? 0 : (Width(area) - Width(bounds)) / 2 - bounds.left;
    const int dy = vertical ? (Height(area) - Height(bounds)) / 2 - bounds.top : 0;
    for (CHyperOb* object : selection) MoveBy(object, dx, dy);
    Changed();
}

void CHyperRunView::MakeSameSize(BOOL width, BOOL height) {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.size() < 2 || m_runMode) return;
    CheckPoint();
    const RECT base = selection.front()->GetRect();
    for (size_t i = 1; i < selection.size(); ++i) {
        RECT r = selection[i]->GetRect();
        if (width) r.right = r.left + Width(base);
        if (height) r.bottom = r.top + Height(base);
        // The base may be a line running leftwards or upwards, whose width or height is negative.
        // AdjustRect puts the corners of other shapes back in order.
        selection[i]->AdjustRect(&r);
        selection[i]->SetRect(r);
        selection[i]->OnChangeRect();
    }
    Changed();
}

// ---- Order and groups ----------------------------------------------------------------------------------

void CHyperRunView::ChangeOrder(UINT command) {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.empty() || m_runMode) return;
    CheckPoint();
    const auto selected = [&](CHyperOb* o) { return std::find(selection.begin(), selection.end(), o) != selection.end(); };
    std::vector<CHyperOb*>& list = m_objects;
    switch (command) {
    case formkit_id::BringToFront:  // earlier objects lie in front
        // The stable partition keeps the order inside the selected and the unselected objects
        // alike.
        std::stable_partition(list.begin(), list.end(), selected);
        break;
    case formkit_id::SendToBack:
        std::stable_partition(list.begin(), list.end(), [&](CHyperOb* o) { return !selected(o); });
        break;
    case formkit_id::BringForward:
        // Walking from the front lets neighbouring selected objects advance together: A, b, c with
        // b and c selected becomes b, A, c and then b, c, A. A selected object never swaps with
        // another, so a block already at the front stays.
        for (size_t i = 1; i < list.size(); ++i)
            if (selected(list[i]) && !selected(list[i - 1])) std::swap(list[i], list[i - 1]);
        break;
    case formkit_id::SendBackward:
        // Runs from the last but one down to 0, because each object is compared with the one
        // behind it. With four objects i takes 2, 1 and 0.
        for (size_t i = list.size() - 1; i-- > 0;)
            if (selected(list[i]) && !selected(list[i + 1])) std::swap(list[i], list[i + 1]);
        break;
    default: break;
    }
    Changed();
}

void CHyperRunView::GroupSelection() {
    const std::vector<CHyperOb*> selection = Selection();
    if (selection.size() < 2 || m_runMode) return;
    CheckPoint();
    LONG group = 0;
    // One above the highest number in use cannot clash with another group. Members of older groups
    // are simply renumbered into the new one.
    for (CHyperOb* object : m_objects) group = std::max(group, GroupOf(object));
    ++group;
    for (CHyperOb* object : selection) object->GroupInfo()->group = group;
    Changed();
}

void CHyperRunView::UngroupSelection() {
    const std::vector<CHyperOb*> selection = Selection();
    bool grouped = false;
    for (CHyperOb* object : selection) grouped = grouped || GroupOf(object) != 0;
    // Without a grouped object there is nothing to undo, so no check point is made and the
    // remembered codes stay.
    if (!grouped || m_runMode) return;
    CheckPoint();
    m_lastUngrouped.clear();
    // All selected codes go into one list, whichever group they came from, so RegroupLast joins
    // them into a single group.
    for (CHyperOb* object : selection) {
        object->GroupInfo()->group = 0;
        m_lastUngrouped.push_back(object->GetCode());
    }
    Changed();
}

void CHyperRunView::RegroupLast() {
    std::vector<CHyperOb*> members;
    for (const CString& code : m_lastUngrouped)
        if (CHyperOb* object = FindByCode(code)) members.push_back(object);
    // Objects deleted since then are no longer found; at least two must be left to form a group.
    if (members.size() < 2 || m_runMode) return;
    m_selection = members;
    // GroupSelection works on the selection, so that is set first; it also makes the check point.
    // Clearing the codes afterwards lets one ungrouping be taken back only once.
    GroupSelection();
    m_lastUngrouped.clear();
}

// ---- Zoom ----------------------------------------------------------------------------------------------

void CHyperRunView::SetZoom(int percent) {
    // Any percentage between 25 and 400 is accepted, not just the listed steps.
    m_zoom = std::clamp(percent, kZoomSteps[0], kZoomSteps[sizeof kZoomSteps / sizeof kZoomSteps[0] - 1]);
    Repaint();
}

// Turns a window position into form units: at 200 percent a click at 50 is 25 on the form. Run
// mode ignores the zoom.
POINT CHyperRunView::ToForm(POINT client) const {
    if (m_runMode || m_zoom == 100) return client;
    return POINT{client.x * 100 / m_zoom, client.y * 100 / m_zoom};
}

// ---- Printing ----------------------------------------------------------------------------------------

RECT CHyperRunView::FormExtent() const {
    if (m_pViewOb && m_pViewOb->m_settings[1] > 0 && m_pViewOb->m_settings[2] > 0)
        return RECT{0, 0, m_pViewOb->m_settings[2], m_pViewOb->m_settings[1]};
    // Without a stored size the page reaches from the origin to the farthest corner, and it is at
    // least 1 by 1 so that it is never empty.
    RECT extent{0, 0, 1, 1};
    for (CHyperOb* object : m_objects) {
        const RECT r = object->GetRect();
        // Both sides are compared because a line's right end may lie left of its start.
        extent.right = std::max<LONG>(extent.right, std::max(r.left, r.right) + 1);
        extent.bottom = std::max<LONG>(extent.bottom, std::max(r.top, r.bottom) + 1);
    }
    return extent;
}

BOOL CHyperRunView::OnPreparePrinting(CPrintInfo* info) {
    // The form prints as a single page; the limit must be set before the print dialog is prepared.
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

void CHyperRunView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    CView::OnPrepareDC(dc, info);
    // MFC passes no print info when it prepares a screen context, so the scaling below applies to
    // printing only.
    if (!dc || !dc->GetSafeHdc() || !info) return;
    // Screen pixels (96 to the inch) onto the printer's dots.
    HDC printer = dc->GetSafeHdc();
    // Extents take effect only in a scalable mapping mode, so the mode is set first. On a 600 dpi
    // printer 96 units become 600 dots, and 48 pixels half an inch.
    SetMapMode(printer, MM_ANISOTROPIC);
    SetWindowExtEx(printer, 96, 96, nullptr);
    SetViewportExtEx(printer, GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY), nullptr);
}

void CHyperRunView::OnPrint(CDC* dc, CPrintInfo*) {
    if (dc) DrawForm(dc->GetSafeHdc(), FALSE);
}

namespace {
// The context is the view that OnFilePrintPreview stored in the painter. The page numbers are
// ignored because the job is one page across and one down.
void PaintFormPage(void* view, HDC dc, int32_t, int32_t) { static_cast<CHyperRunView*>(view)->DrawForm(dc, FALSE); }
}  // namespace

void CHyperRunView::OnFilePrintPreview() {
    // The job only points to this local painter, so neither may be used after this method returns.
    PrintContentsPainter painter;
    painter.paint = PaintFormPage;
    painter.context = this;
    PrintJobRecord job;
    job.contents = &painter;
    job.across = 1;
    job.down = 1;
    job.page = FormExtent();
    job.contentsPage = SIZE{job.page.right - job.page.left, job.page.bottom - job.page.top};
    CWnd* top = GetTopLevelParent();
    Printer_Manager(print_manager_mode::Preview, top ? top->m_hWnd : GetSafeHwnd(), job);
}

// ---- Commands ----------------------------------------------------------------------------------------

void CHyperRunView::RegisterEditingCommands() {
    namespace id = formkit_id;
    // Builds an update handler that enables a command in design mode with at least the given
    // number of objects selected. The numbers repeat the checks at the top of the methods and
    // should change with them.
    const auto editing = [this](size_t least) {
        return [this, least](CCmdUI* ui) { ui->Enable(!m_runMode && Selection().size() >= least); };
    };
    MapCommand(id::FilePrint, [this] { OnFilePrint(); });
    MapCommand(id::FilePrintPreview, [this] { OnFilePrintPreview(); });
    MapCommand(id::EditUndo, [this] { Undo(); });
    MapCommand(id::EditRedo, [this] { Redo(); });
    MapUpdateCommandUI(id::EditUndo, [this](CCmdUI* ui) { ui->Enable(!m_runMode && CanUndo()); });
    MapUpdateCommandUI(id::EditRedo, [this](CCmdUI* ui) { ui->Enable(!m_runMode && CanRedo()); });
    MapCommand(id::EditCopy, [this] { CopySelection(); });
    MapCommand(id::EditCut, [this] { CutSelection(); });
    MapCommand(id::EditPaste, [this] { Paste(); });
    MapUpdateCommandUI(id::EditCopy, editing(1));
    MapUpdateCommandUI(id::EditCut, editing(1));
    MapUpdateCommandUI(id::EditPaste, [this](CCmdUI* ui) { ui->Enable(!m_runMode && CanPaste()); });
    for (UINT command : {id::AlignLeft, id::AlignRight, id::AlignTop, id::AlignBottom, id::AlignVerticalCenter,
                         id::AlignHorizontalCenter}) {
        // The command is captured by value, since the loop variable is gone when the handler runs.
        MapCommand(command, [this, command] { Align(command); });
        MapUpdateCommandUI(command, editing(2));
    }
    MapCommand(id::SpaceAcross, [this] { SpaceEvenly(TRUE); });
    MapCommand(id::SpaceDown, [this] { SpaceEvenly(FALSE); });
    MapUpdateCommandUI(id::SpaceAcross, editing(3));
    MapUpdateCommandUI(id::SpaceDown, editing(3));
    MapCommand(id::CenterVertical, [this] { CenterInForm(TRUE); });
    MapCommand(id::CenterHorizontal, [this] { CenterInForm(FALSE); });
    MapUpdateCommandUI(id::CenterVertical, editing(1));
    MapUpdateCommandUI(id::CenterHorizontal, editing(1));
    MapCommand(id::SameWidth, [this] { MakeSameSize(TRUE, FALSE); });
    MapCommand(id::SameHeight, [this] { MakeSameSize(FALSE, TRUE); });
    MapCommand(id::SameSize, [this] { MakeSameSize(TRUE, TRUE); });
    for (UINT command : {id::SameWidth, id::SameHeight, id::SameSize}) MapUpdateCommandUI(command, editing(2));
    for (UINT command : {id::BringToFront, id::SendToBack, id::BringForward, id::SendBackward}) {
        MapCommand(command, [this, command] { ChangeOrder(command); });
        MapUpdateCommandUI(command, editing(1));
    }
    MapCommand(id::Group, [this] { GroupSelection(); });
    MapUpdateCommandUI(id::Group, editing(2));
    MapCommand(id::Ungroup, [this] { UngroupSelection(); });
    MapUpdateCommandUI(id::Ungroup, [this](CCmdUI* ui) {
        bool grouped = false;
        for (CHyperOb* object : Selection()) grouped = grouped || GroupOf(object) != 0;
        ui->Enable(!m_runMode && grouped);
    });
    MapCommand(id::Regroup, [this] { RegroupLast(); });
    // Counts remembered codes only; whether their objects still exist is settled in RegroupLast.
    MapUpdateCommandUI(id::Regroup, [this](CCmdUI* ui) { ui->Enable(!m_runMode && m_lastUngrouped.size() >= 2); });
    // Moves one step along the zoom list and stops at its ends: 100 goes to 150 or 75, and 400
    // stays 400. A zoom that is not in the list goes to 100.
    const auto step = [](int zoom, int direction) {
        const int count = static_cast<int>(sizeof kZoomSteps / sizeof kZoomSteps[0]);
        for (int i = 0; i < count; ++i)
            if (kZoomSteps[i] == zoom) return kZoomSteps[std::clamp(i + direction, 0, count - 1)];
        return 100;
    };
    MapCommand(id::ZoomIn, [this, step] { SetZoom(step(m_zoom, 1)); });
    MapCommand(id::ZoomOut, [this, step] { SetZoom(step(m_zoom, -1)); });
    MapCommand(id::Zoom100, [this] { SetZoom(100); });
    MapUpdateCommandUI(id::ZoomIn, [this](CCmdUI* ui) { ui->Enable(!m_runMode && m_zoom < 400); });
    MapUpdateCommandUI(id::ZoomOut, [this](CCmdUI* ui) { ui->Enable(!m_runMode && m_zoom > 25); });
    MapUpdateCommandUI(id::Zoom100, [this](CCmdUI* ui) {
        ui->Enable(!m_runMode);
        ui->SetCheck(m_zoom == 100 ? 1 : 0);
    });
}
