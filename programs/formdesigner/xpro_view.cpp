// The designer's form view and its view holders.
#include "programs/formdesigner/xpro_view.h"

#include "programs/formdesigner/panelcraft_ids.h"

#include "platform/mfc/file.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// ---- View holder ------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXViewContOb, CHyperDrawOb, 0)
IMPLEMENT_SERIAL(CXViewCont, CXViewContOb, 0)

CXViewContOb::CXViewContOb() { SetRect(RECT{0, 0, 100, 100}); }

CGroupInfo* CXViewContOb::SetGroupInfo() { return new CXGroupInfo; }

// Draw makes its font from m_font, so the holder starts with the default object font and needs no
// font set by the user.
CXViewCont::CXViewCont() {
    m_font = CExtLF(GetDefaultObjectFont());
    m_hasFont = TRUE;
}

// The tool's resource string is split at its first newline and the second part becomes the code:
// "Tip\nName" gives "Name". Text without a newline is used whole, and "ViewHolder" stands in when
// the string cannot be loaded.
CString CXViewContOb::BaseCode() const {
    CString text;
    if (!text.LoadString(panelcraft_id::ViewHolderTool)) return "ViewHolder";
    const int newline = text.Find('\n');
    return newline >= 0 ? text.Mid(newline + 1) : text;
}

// The order is the file format: the base data, a version mark, then the path. Storing and loading
// must change together.
void CXViewContOb::Serialize(CArchive& ar) {
    CHyperOb::Serialize(ar);
    if (ar.IsStoring()) {
        CVersionInfo::Mark(ar, 0);
        ar << m_path;
        return;
    }
    CVersionInfo marker;
    marker.IsMark(ar);  // tested, and the path read in any case
    ar >> m_path;
    // A freshly loaded holder counts as up to date, so the next Update sees no difference between
    // the two paths.
    m_appliedPath = m_path;
}

// Only the path is taken from another holder. The slot and the view handle stay this object's own,
// because a slot's objects belong to one holder.
void CXViewContOb::Assign(const CHyperOb& other) {
    CHyperOb::Assign(other);
    if (other.IsKindOf(RUNTIME_CLASS(CXViewContOb))) m_path = static_cast<const CXViewContOb&>(other).m_path;
}

void CXViewContOb::Update() {
    if (std::strcmp(m_path, m_appliedPath) != 0) m_appliedPath = m_path;
    CHyperDrawOb::Update();
}

// The base class is asked first, so the path property is made only when the base has none under
// this id. It is given the address of m_path, not a copy, and must not be used once the holder is
// gone.
std::unique_ptr<CProp> CXViewContOb::GetPropByID(int id) {
    std::unique_ptr<CProp> prop = CHyperDrawOb::GetPropByID(id);
    if (!prop && id == 27260) {
        auto file = std::make_unique<CPropFile>(27260, "GotoPath", 27652, 7, &m_path);
        file->buttonText = "&File...";
        prop = std::move(file);
    }
    return prop;
}

void CXViewContOb::GetPropList(CPropList& list) {
    CHyperDrawOb::GetPropList(list);
    list.push_back(GetPropByID(27260));
}

// Draws only in edit mode, as a frame with the holder's code centred in it; in run mode the
// objects read from the file appear there instead. Centring example: left 10, right 110 and text
// 40 wide start the text at 10 + (100 - 40) / 2 = 40.
void CXViewContOb::Draw(HDC dc, BOOL runMode) {
    if (runMode) return;
    const RECT r = GetRect();
    HFONT font = CreateFontIndirectA(&m_font.lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, GetCode(), GetCode().GetLength(), &extent);
    TextOutA(dc, r.left + (r.right - r.left - extent.cx) / 2, r.top + (r.bottom - r.top - extent.cy) / 2, GetCode(),
             GetCode().GetLength());
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
}

// The reload is posted, not sent, so the old objects stay until the view handles the message, and
// GetObByCode called straight afterwards still searches them. The slot is given as -1 because
// OnReloadHolder takes it from the holder. Before the view handle is set, only the path changes.
void CXViewContOb::SetViewTag(const CString& path) {
    m_path = path;
    if (m_hView) PostMessageA(m_hView, kMsgReloadHolder, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(this));
}

// Finds an object by the code it has in its own form file. The request is sent, not posted, so the
// array pointer is filled in when the call returns; it stays null for a free slot.
CHyperOb* CXViewContOb::GetObByCode(const CString& code) {
    if (!m_hView || m_slot < 0) return nullptr;
    CHyperObArray* array = nullptr;
    SendMessageA(m_hView, kMsgGetHolderObjects, static_cast<WPARAM>(m_slot), reinterpret_cast<LPARAM>(&array));
    if (!array) return nullptr;
    CString wanted;
    // Must match the renaming in InsertHolderObjects: in slot 3 the code "Name" is looked up as
    // "VC03Name".
    wanted.Format("VC%02d%s", static_cast<int>(m_slot), static_cast<const char*>(code));
    for (CHyperOb* object : *array)
        if (object->GetCode() == wanted) return object;
    return nullptr;
}

// Posts the slot number without a holder, which makes OnReloadHolder unload and read nothing in.
// As that message cannot lead back to this holder, m_slot is reset here; a second Close then does
// nothing and GetObByCode finds nothing at once. The path is kept, so the next run loads the file
// again.
void CXViewContOb::Close() {
    if (m_slot < 0) return;
    if (m_hView) PostMessageA(m_hView, kMsgReloadHolder, static_cast<WPARAM>(m_slot), 0);
    m_slot = -1;
}

BOOL CXViewContOb::GetScriptProperty(const CString& name, formscript::Value& out) {
    if (name.CompareNoCase("ViewTag") == 0) {
        out = formscript::Value::Text(static_cast<const char*>(GetViewTag()));
        return TRUE;
    }
    return CHyperDrawOb::GetScriptProperty(name, out);
}

BOOL CXViewContOb::SetScriptProperty(const CString& name, const formscript::Value& value, std::string& error) {
    if (name.CompareNoCase("ViewTag") == 0) {
        SetViewTag(value.AsText().c_str());
        return TRUE;
    }
    return CHyperDrawOb::SetScriptProperty(name, value, error);
}

// Method names are matched without regard to case, and unknown ones go to the base class. A wrong
// number of arguments sets the error text and returns FALSE. Open and Close report success once
// their request is made, before the view has acted on it.
BOOL CXViewContOb::CallScriptMethod(const CString& name, const std::vector<formscript::Value>& args,
                                    formscript::Value& out, CHyperOb** returned, std::string& error) {
    const auto oneText = [&](const char* method) {
        if (args.size() == 1) return true;
        error = std::string(method) + " takes one text";
        return false;
    };
    if (name.CompareNoCase("Open") == 0) {
        if (!oneText("Open")) return FALSE;
        Open(args[0].AsText().c_str());
        return TRUE;
    }
    if (name.CompareNoCase("Close") == 0) {
        if (!args.empty()) {
            error = "Close takes no arguments";
            return FALSE;
        }
        Close();
        return TRUE;
    }
    if (name.CompareNoCase("GetObByCode") == 0) {
        if (!oneText("GetObByCode")) return FALSE;
        CHyperOb* found = GetObByCode(args[0].AsText().c_str());
        // Nothing when the holder shows no such object.
        out = formscript::Value{};
        // The result is marked as an object even when nothing was found; *returned is written only
        // for a found object, so the caller has to initialise it.
        out.kind = formscript::Value::Kind::object;
        if (found && returned) *returned = found;
        return TRUE;
    }
    return CHyperDrawOb::CallScriptMethod(name, args, out, returned, error);
}

// ---- View -------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXProView, CHyperFmtView)

CXProView::CXProView() { RegisterFormObjects(); }

// Objects brought in by holders are listed twice, in their slot's array and in m_objects. Each is
// taken out of m_objects before it is deleted, so the base class is not left with pointers to
// deleted objects.
CXProView::~CXProView() {
    for (CHyperObArray* array : m_holderSlots) {
        if (!array) continue;
        for (CHyperOb* object : *array) {
            auto at = std::find(m_objects.begin(), m_objects.end(), object);
            if (at != m_objects.end()) m_objects.erase(at);
            delete object;
        }
        delete array;
    }
}

void CXProView::RegisterFormObjects() {
    RegisterObject(60450, RUNTIME_CLASS(CXLine));
    RegisterObject(60472, RUNTIME_CLASS(CXLine));
    RegisterObject(60473, RUNTIME_CLASS(CXBorder));
    RegisterObject(60478, RUNTIME_CLASS(CXArc));
    RegisterObject(60471, RUNTIME_CLASS(CXCircle));
    RegisterObject(60448, RUNTIME_CLASS(CXText));
    RegisterObject(60451, RUNTIME_CLASS(CXRect));
    RegisterObject(60462, RUNTIME_CLASS(CXBitmap));
    RegisterObject(60454, RUNTIME_CLASS(CXBtnRte));
    RegisterObject(60466, RUNTIME_CLASS(CXCheck));
    RegisterObject(60460, RUNTIME_CLASS(CXRadio));
    RegisterObject(60461, RUNTIME_CLASS(CXCombo));
    RegisterObject(60467, RUNTIME_CLASS(CXListBox));
    RegisterObject(60453, RUNTIME_CLASS(CXEditCtrl));
    RegisterObject(60468, RUNTIME_CLASS(CXMLEdit));
    RegisterObject(60464, RUNTIME_CLASS(CXSlider));
    RegisterObject(60465, RUNTIME_CLASS(CXSpinner));
    RegisterObject(32779, RUNTIME_CLASS(CXViewCont));
    RegisterObject(60469, RUNTIME_CLASS(CXGenOcx));
}

// The points are only tested, not stored in the new object. An empty list skips the test and gives
// a polyline; points that cannot be mapped give null.
CHyperOb* CXProView::NewPolyOb(const std::vector<POINT>& points) {
    if (!points.empty() && !CPolyLineOb::CanMapToPoly(points)) return nullptr;
    return new CXPolyLine;
}

CHyperViewOb* CXProView::CreateViewObject() {
    auto* viewOb = new CXViewOb;
    m_pViewOb = viewOb;
    viewOb->SetParentView(this);
    return viewOb;
}

// Frees the holders' objects before the base class resets the rest, for the same reason as in the
// destructor. Here the view lives on, so the codes are unregistered too, each before its object is
// deleted, and the slots are cleared.
void CXProView::ResetContents() {
    for (CHyperObArray*& array : m_holderSlots) {
        if (!array) continue;
        for (CHyperOb* object : *array) {
            auto at = std::find(m_objects.begin(), m_objects.end(), object);
            if (at != m_objects.end()) m_objects.erase(at);
            UnregisterCode(object->GetCode());
            delete object;
        }
        delete array;
        array = nullptr;
    }
    m_holderSlots.clear();
    CHyperFmtView::ResetContents();
}

BOOL CXProView::IsHolderObject(const CHyperOb* object) const {
    for (const CHyperObArray* array : m_holderSlots)
        if (array && std::find(array->begin(), array->end(), object) != array->end()) return TRUE;
    return FALSE;
}

// On entering run mode the holders are loaded first, so that the base class sets up their objects
// along with the form's own. On leaving, the base class goes first, while those objects are still
// in the list, and only then are they removed.
void CXProView::DoSetupMode(int mode) {
    if (mode) {
        LoadViewHolders();
        CHyperFmtView::DoSetupMode(mode);
        return;
    }
    CHyperFmtView::DoSetupMode(0);
    for (CHyperObArray*& array : m_holderSlots) {
        if (!array) continue;
        RemoveHolderObjects(array, FALSE);
        delete array;
        array = nullptr;
    }
    // The slots are all empty now, so a holder that kept its old number could later point at
    // another holder's objects.
    for (CHyperOb* object : m_objects)
        if (object->IsKindOf(RUNTIME_CLASS(CXViewContOb))) static_cast<CXViewContOb*>(object)->m_slot = -1;
}

void CXProView::LoadViewHolders() {
    // The holders are collected first because reading and inserting both change m_objects, which
    // would break a loop over it. It also means that holders inside a loaded file are not loaded
    // in turn.
    std::vector<CXViewContOb*> holders;
    for (CHyperOb* object : m_objects)
        if (object->IsKindOf(RUNTIME_CLASS(CXViewContOb))) holders.push_back(static_cast<CXViewContOb*>(object));
    for (CXViewContOb* holder : holders) {
        // Set even when the path is empty, so that a script can still open a file in this holder
        // later.
        holder->m_hView = GetSafeHwnd();
        if (holder->m_path.IsEmpty()) continue;
        CHyperObArray* array = ReadFormObjects(holder->m_path);
        if (!array) continue;
        const RECT r = holder->GetRect();
        holder->m_slot = InsertHolderObjects(array, holder->m_placement, r.left, r.top, FALSE);
    }
}

// Reads another form through this view's own Serialize. The form's view object, object list, code
// map and selection are set aside meanwhile and put back at the end, so there must be no way out
// between the two. The caller owns the returned array and the objects in it.
CHyperObArray* CXProView::ReadFormObjects(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return nullptr;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
    CString name;
    // The name and the frame object come before the view's data in the file and must be read to
    // reach it.
    ar >> name;
    delete ar.ReadObject(nullptr);  // the frame object: not needed here
    CHyperViewOb* savedViewOb = m_pViewOb;
    m_pViewOb = nullptr;
    std::vector<CHyperOb*> savedObjects;
    savedObjects.swap(m_objects);
    std::map<std::string, CHyperOb*> savedCodes;
    savedCodes.swap(m_codeMap);
    CHyperOb* savedSelection = Selected();
    m_readingHolder = TRUE;
    if (!ar.HasFailed()) Serialize(ar);
    m_readingHolder = FALSE;
    // The archive object outlives the file's closing, so it is detached from the file first.
    ar.Abort();
    file.Close();
    CHyperObArray* array = nullptr;
    if (!m_objects.empty()) {
        array = new CHyperObArray(m_objects);
        m_objects.clear();
    }
    // This is the view object left by the reading, not the form's own, which was saved above.
    delete m_pViewOb;
    m_pViewOb = savedViewOb;
    m_objects.swap(savedObjects);
    m_codeMap.swap(savedCodes);
    Select(savedSelection);
    return array;
}

// Takes over the array and puts its objects into the first free slot: with slots 0 and 2 in use it
// takes 1, and with none free it adds one at the end. Returns the slot number, which the caller
// stores in the holder.
int CXProView::InsertHolderObjects(CHyperObArray* array, LONG placement, int dx, int dy, BOOL live) {
    int slot = -1;
    for (size_t i = 0; i < m_holderSlots.size(); ++i)
        if (!m_holderSlots[i]) {
            slot = static_cast<int>(i);
            break;
        }
    if (slot < 0) {
        slot = static_cast<int>(m_holderSlots.size());
        m_holderSlots.push_back(nullptr);
    }
    m_holderSlots[static_cast<size_t>(slot)] = array;
    size_t j = 0;
    bool moved = false;
    // Going backwards while inserting at a fixed place keeps the array's order. At the first
    // object that is not a control, the place moves past the controls at the front of the list.
    // With controls C and drawn objects D, a form {C1, D1} and a file {C2, D2} give {C1, C2, D2,
    // D1}.
    for (auto it = array->rbegin(); it != array->rend(); ++it) {
        CHyperOb* object = *it;
        if (!moved && !object->IsControl()) {
            while (j < m_objects.size() && m_objects[j]->IsControl()) ++j;
            moved = true;
        }
        // The slot number in the code keeps equal codes from different holders apart: "Name"
        // becomes "VC00Name" in slot 0 and "VC01Name" in slot 1.
        CString code;
        code.Format("VC%02d%s", slot, static_cast<const char*>(object->GetCode()));
        object->SetCode(code);
        object->m_placement = placement;
        RECT r = object->GetRect();
        // The offset is the holder's top left corner, so an object at left 10 in its file lands at
        // 210 in a holder whose left is 200.
        OffsetRect(&r, dx, dy);
        object->SetRect(r);
        m_busy = TRUE;
        object->OnChangeRect();
        m_busy = FALSE;
        m_objects.insert(m_objects.begin() + static_cast<long>(j), object);
    }
    if (live) ActivateHolderObjects(array);
    return slot;
}

// Needed when objects arrive while the form is already running. All codes are registered before
// the scripts are set up and run again. The lock and the change block span the whole sequence and
// must both be lifted at its end.
void CXProView::ActivateHolderObjects(CHyperObArray* array) {
    SetLockMode(1);
    SetDisableChange(1);
    for (auto it = array->rbegin(); it != array->rend(); ++it) {
        RegisterCode(*it);
        (*it)->OnToolEvent(0);
    }
    VBSSetup(1);
    VBSInterface();
    vbsRun(GetSafeHwnd());
    SetLockMode(0);
    SetDisableChange(0);
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// Takes the objects out of the form and deletes them, but leaves the emptied array for the caller
// to free. With keepScripts the scripts are not restarted here; on a reload ActivateHolderObjects
// does that once new objects are in.
void CXProView::RemoveHolderObjects(CHyperObArray* array, BOOL keepScripts) {
    SetLockMode(1);
    SetDisableChange(1);
    VBSRefresh(0);
    for (auto it = array->rbegin(); it != array->rend(); ++it) {
        auto at = std::find(m_objects.begin(), m_objects.end(), *it);
        if (at == m_objects.end()) continue;
        UnregisterCode((*it)->GetCode());
        (*it)->OnToolEvent(1);
        m_objects.erase(at);
    }
    // Deleting is a separate pass, so no object is destroyed while others are still being told to
    // stop and taken off the list.
    for (CHyperOb* object : *array) delete object;
    array->clear();
    if (!keepScripts) {
        VBSSetup(1);
        VBSInterface();
        vbsRun(GetSafeHwnd());
    }
    SetLockMode(0);
    SetDisableChange(0);
    if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// Serves two requests: a holder with slot -1 unloads its present objects and reads its file again,
// while a slot without a holder only unloads. The holder's slot and path are read now, not when
// the message was posted, so after two quick Opens the second replaces what the first loaded.
LRESULT CXProView::OnReloadHolder(int slot, CXViewContOb* holder) {
    if (holder && IndexOf(holder) < 0) return 0;  // a holder no longer on the form
    if (holder) slot = holder->m_slot;
    if (slot >= 0 && static_cast<size_t>(slot) < m_holderSlots.size() && m_holderSlots[static_cast<size_t>(slot)]) {
        CHyperObArray* array = m_holderSlots[static_cast<size_t>(slot)];
        RemoveHolderObjects(array, holder != nullptr);
        delete array;
        m_holderSlots[static_cast<size_t>(slot)] = nullptr;
        if (holder) holder->m_slot = -1;
    }
    if (holder) {
        if (CHyperObArray* array = ReadFormObjects(holder->m_path)) {
            const RECT r = holder->GetRect();
            holder->m_slot = InsertHolderObjects(array, holder->m_placement, r.left, r.top, TRUE);
        }
    }
    return 0;
}

// For a slot out of range *out is left as it was, so callers must set it to null beforehand. A
// free slot yields null.
LRESULT CXProView::OnGetHolderObjects(int slot, CHyperObArray** out) {
    if (out && slot >= 0 && static_cast<size_t>(slot) < m_holderSlots.size()) *out = m_holderSlots[static_cast<size_t>(slot)];
    return 0;
}

// Passes the text to one object, or to the view object for a negative index, and repaints only if
// EventData reports a change. The index is a position in m_objects, which shifts when holders load
// or unload.
LRESULT CXProView::OnRedrawFormObject(int index, const char* data) {
    const CString text = data ? data : "";
    if (index < 0) {
        if (m_pViewOb && m_pViewOb->EventData(text) && GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
        return 0;
    }
    if (static_cast<size_t>(index) < m_objects.size() && m_objects[static_cast<size_t>(index)]->EventData(text) &&
        GetSafeHwnd()) {
        const RECT r = m_objects[static_cast<size_t>(index)]->GetRect();
        ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
        ::UpdateWindow(GetSafeHwnd());
    }
    return 0;
}

// Matches on baseName of both paths without regard to case, not on the full paths.
void CXProView::RefreshHoldersOfFile(const CString& path) {
    const CString saved = baseName(path);
    for (CHyperOb* object : m_objects) {
        if (!object->IsKindOf(RUNTIME_CLASS(CXViewContOb))) continue;
        auto* holder = static_cast<CXViewContOb*>(object);
        if (strcasecmp(baseName(holder->m_path), saved) != 0) continue;
        // Emptying the applied path makes Update see a difference although the path itself has not
        // changed.
        holder->m_appliedPath.Empty();
        holder->Update();
    }
}

void CXProView::OnFileSaved(const char* path) { RefreshHoldersOfFile(path); }

// The picture is copied unscaled to the origin, over the base class's background.
void CXProView::PaintBackground(HDC dc, const RECT& clip) {
    CHyperFmtView::PaintBackground(dc, clip);
    if (!m_pViewOb || !m_pViewOb->m_background) return;
    BITMAP info{};
    GetObjectA(m_pViewOb->m_background, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_pViewOb->m_background);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap belongs to the view object, so it is released from the memory context and not
    // deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// A double click on a holder opens its form file. It counts as handled even without a path, so the
// base class never sees it.
BOOL CXProView::OnObjectDoubleClick(CHyperOb* object) {
    if (object && object->IsKindOf(RUNTIME_CLASS(CXViewContOb))) {
        const CString path = static_cast<CXViewContOb*>(object)->m_path;
        if (!path.IsEmpty() && AfxGetApp()) AfxGetApp()->OpenDocumentFile(path);
        return TRUE;
    }
    return CHyperFmtView::OnObjectDoubleClick(object);
}

// The index or slot is cast through LONG_PTR so that a posted -1 comes back as -1. For
// kMsgGetHolderObjects, lParam points at a variable of the caller, so that message has to be sent,
// not posted.
BOOL CXProView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case kMsgReloadHolder:
        *result = OnReloadHolder(static_cast<int>(static_cast<LONG_PTR>(wParam)), reinterpret_cast<CXViewContOb*>(lParam));
        return TRUE;
    case kMsgGetHolderObjects:
        *result = OnGetHolderObjects(static_cast<int>(wParam), reinterpret_cast<CHyperObArray**>(lParam));
        return TRUE;
    case kMsgRedrawFormObject:
        *result = OnRedrawFormObject(static_cast<int>(static_cast<LONG_PTR>(wParam)), reinterpret_cast<const char*>(lParam));
        return TRUE;
    default: return CHyperFmtView::OnWndMsg(message, wParam, lParam, result);
    }
}
