// The field trees of data fields or procedure objects and the window classes that host them: the
// field-tree host's choosers (data fields of a structure, procedure trees) in a Data Fields display
// and the expression-tree host's tree of every data field with its members in an Expression display.
// Both read the repository into the display's links; a member that occurs more than once shows as an
// occurrence group with one copy per occurrence beneath it, and the choices go out as the displays'
// windows report them.
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"
#include "app/store/record_walks.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kFieldTreeShow = 1345;
constexpr UINT kFieldTreeRemove = 1346;
constexpr UINT kFieldTreeChosen = 2258;
constexpr UINT kFieldTreeChosenOther = 2259;
constexpr UINT kExpressionTreeRefresh = 1147;
constexpr int32_t kFieldMemberTable = 59;
constexpr int32_t kProcedureLinkTable = 79;
constexpr int32_t kFirstProcedureEntryKind = 10;
constexpr int32_t kLastProcedureEntryKind = 19;

struct TreeDisplayState {
    HWND fieldHost = 0;
    HWND fieldFrame = 0;
    HWND replyWindow = 0;
    int32_t entryKind = 0;
    // The expression-tree host: the given field list (8-byte records, data-field key second) and its
    // count, and the frame of the tree shown.
    HWND expressionHost = 0;
    HWND expressionFrame = 0;
    HGLOBAL givenFields = 0;
    int32_t givenCount = 0;
};

TreeDisplayState& TreeDisplaysInstance() {
    static TreeDisplayState state;
    return state;
}

const win32::ResetRegistration kResetTreeDisplays([] { TreeDisplaysInstance() = TreeDisplayState{}; });

void FreeFieldTreeLists() {
    FreeFieldNameList();
    FieldLinkTable().clear();
}

void DestroyFrame(HWND& frame) {
    if (frame && IsWindow(frame)) DestroyWindow(frame);
    frame = 0;
}

// A member record of table 59.
struct MemberLink {
    int32_t record = 0;  // the member record's key
    int32_t structure = 0;
    int32_t field = 0;
    int32_t position = 0;
    int32_t count = 0;   // occurrences; nonzero makes a group of copies
};

// The data fields (table 58) by key and in name order, and the member records (table 59) in key order.
struct FieldTreeSource {
    std::map<int32_t, std::vector<uint8_t>> fields;
    std::vector<std::vector<uint8_t>> byName;
    std::vector<MemberLink> records;
};

FieldTreeSource ReadFieldTreeSource() {
    FieldTreeSource source;
    source.byName = OpenDataFieldTable();
    int32_t nextKey = std::max(1, FieldTreeSyntheticId());
    CloseFieldTables();
    source.byName.erase(std::remove_if(source.byName.begin(), source.byName.end(), [](const auto& r) { return r.size() < 122; }),
                        source.byName.end());
    for (const auto& r : source.byName) {
        const int32_t key = bytes::load_i32(r.data(), 0);
        source.fields[key] = r;
        if (key < std::numeric_limits<int32_t>::max()) nextKey = std::max(nextKey, key + 1);
    }
    // Synthetic ids of copies and groups lie past every data-field key.
    FieldTreeSyntheticId() = nextKey;
    std::vector<std::vector<uint8_t>> members;
    const int32_t memberLock = LockRepoTable(kFieldMemberTable, 0);
    if (memberLock != repo_lock::Failed) {
        CopyRecordsInIndexOrder(kFieldMemberTable, 0, members);
        ReleaseRepoTable(memberLock, kFieldMemberTable, 0);
    }
    for (const auto& m : members) {
        if (m.size() < 16) continue;
        MemberLink link;
        link.record = bytes::load_i32(m.data(), 0);
        link.structure = bytes::load_i32(m.data(), 4);
        link.field = bytes::load_i32(m.data(), 8);
        link.position = bytes::load_i32(m.data(), 12);
        link.count = m.size() >= 61 ? bytes::load_i32(m.data(), 57) : 0;
        source.records.push_back(link);
    }
    return source;
}

bool IsStructure(const FieldTreeSource& source, int32_t key) {
    const auto it = source.fields.find(key);
    return it != source.fields.end() && it->second[40] == 4;
}

void AppendFieldEntry(const FieldTreeSource& source, int32_t key) {
    const auto it = source.fields.find(key);
    if (it == source.fields.end()) return;
    const std::vector<uint8_t>& r = it->second;
    AppendFieldNameEntry(key, r[121], r[40], bytes::load_trimmed(r.data(), 4, 36));
}

// Adds a link to the display the mode fills and records it for the position pass; 1 refused.
int32_t AddFieldTreeLink(CTreeDisplay& d, int32_t parent, int32_t child, int32_t position, int32_t count) {
    const int32_t mode = FieldTreeMode();
    if (mode != 1 && mode != 2 && mode != 5) return 1;
    InsertFieldLink(d, parent, child, position, mode == 5 ? 0 : count);
    FieldLinkTable().push_back({parent, child, position, FieldTreeLinkValue()});
    return 0;
}

// The members of a structure, each with the member record's key as its link value; member structures
// are queued once. 1 when a link was refused.
int32_t AddStructureMembers(CTreeDisplay& d, const FieldTreeSource& source, int32_t structure, std::vector<int32_t>& queue) {
    for (const MemberLink& m : source.records) {
        if (m.structure != structure || !source.fields.count(m.field)) continue;
        AppendFieldEntry(source, m.field);
        FieldTreeLinkValue() = m.record;
        if (AddFieldTreeLink(d, structure, m.field, m.position, m.count) != 0) return 1;
        if (IsStructure(source, m.field) && std::find(queue.begin(), queue.end(), m.field) == queue.end()) queue.push_back(m.field);
    }
    return 0;
}

// The members of the queued structures in turn, the queue growing as it is read.
void AddQueuedMembers(CTreeDisplay& d, const FieldTreeSource& source, std::vector<int32_t>& queue, size_t from) {
    for (size_t i = from; i < queue.size(); ++i)
        if (AddStructureMembers(d, source, queue[i], queue) != 0) return;
}

// A structure at the top with its nested members; false when the key is no structure.
bool AddStructureWithMembers(CTreeDisplay& d, const FieldTreeSource& source, int32_t key) {
    if (!IsStructure(source, key)) return false;
    AppendFieldEntry(source, key);
    FieldTreeLinkValue() = 0;
    AddFieldTreeLink(d, 0, key, 1, 0);
    std::vector<int32_t> queue{key};
    AddQueuedMembers(d, source, queue, 0);
    return true;
}

// The top-level fields a chooser of the entry kind offers besides its structure.
bool ChoosableAtTopLevel(int32_t entryKind, uint8_t flag, uint8_t type) {
    const bool structureMember = flag == 1 && type == 4;
    switch (entryKind) {
    case 2:
    case 22: return flag == 5 || structureMember;
    case 21: return flag == 4 || flag == 5 || structureMember;
    case 23: return flag == 5;
    default: return flag == 3 || flag == 4 || flag == 5 || structureMember;
    }
}

// The other fields a chooser offers, in name order, each with its nested members.
void AddChoosableFields(CTreeDisplay& d, const FieldTreeSource& source, int32_t excluded, int32_t entryKind) {
    std::vector<int32_t> added;
    for (const auto& r : source.byName) {
        const int32_t key = bytes::load_i32(r.data(), 0);
        if (key == excluded || !ChoosableAtTopLevel(entryKind, r[121], r[40])) continue;
        AppendFieldEntry(source, key);
        FieldTreeLinkValue() = 0;
        AddFieldTreeLink(d, 0, key, 1, 0);
        added.push_back(key);
    }
    for (int32_t key : added) {
        std::vector<int32_t> queue{key};
        AddQueuedMembers(d, source, queue, 0);
    }
}

// Every recorded member at its stored place, then the rows.
void PlaceMembersAndShow(CTreeDisplay& d) {
    for (const FieldLinkRecord& r : FieldLinkTable()) d.ApplyMemberPosition(r.child, r.parent, r.position, r.link);
    FieldLinkTable().clear();
    d.RebuildTreeRows();
}

// The chooser of a structure: the structure with its members, then the other fields the entry kind
// accepts; an empty display when the key is no structure.
HWND BuildDataFieldTree(HWND host, int32_t structureKey, int32_t entryKind) {
    FieldTreeMode() = 1;
    HWND frame = CreateDataFieldsDisplay(host);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::DataFields);
    if (!frame || !d) return frame;
    const FieldTreeSource source = ReadFieldTreeSource();
    if (!AddStructureWithMembers(*d, source, structureKey)) {
        d->RebuildTreeRows();
        return frame;
    }
    AddChoosableFields(*d, source, structureKey, entryKind);
    PlaceMembersAndShow(*d);
    return frame;
}

// The procedure type (byte 40 of a procedure object) of the top-level objects of a tree kind: 1 policies and business rules, 2 functions and procedures, 3 goals, 4 functions and
// policies.
int32_t RootTypeOfTreeKind(int32_t treeKind) {
    switch (treeKind) {
    case 1: return 0;
    case 2:
    case 4: return 2;
    case 3: return 4;
    default: return -1;
    }
}

// The chooser of a procedure tree: in name order the objects of the tree kind's root type at the top,
// each followed by the links of the kind under it (a link without a parent puts its child at the top).
HWND BuildProcedureFieldTree(HWND host, int32_t treeKind) {
    FieldTreeMode() = 5;
    HWND frame = CreateDataFieldsDisplay(host);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::DataFields);
    if (!frame || !d) return frame;
    std::vector<std::vector<uint8_t>> objects = OpenProcedureTable(), links;
    CloseFieldTables();
    const int32_t linkLock = LockRepoTable(kProcedureLinkTable, 0);
    if (linkLock != repo_lock::Failed) {
        CopyRecordsInIndexOrder(kProcedureLinkTable, 0, links);
        ReleaseRepoTable(linkLock, kProcedureLinkTable, 0);
    }
    std::map<int32_t, uint8_t> types;
    for (const auto& r : objects)
        if (r.size() >= 41) types[bytes::load_i32(r.data(), 0)] = r[40];
    const int32_t rootType = RootTypeOfTreeKind(treeKind);
    FieldTreeLinkValue() = 0;
    for (const auto& r : objects) {
        if (r.size() < 41) continue;
        const int32_t key = bytes::load_i32(r.data(), 0);
        if (rootType >= 0 && r[40] == rootType) AddFieldTreeLink(*d, 0, key, 0, 0);
        for (const auto& l : links) {
            if (l.size() < 17 || l[16] != static_cast<uint8_t>(treeKind)) continue;
            const int32_t parent = bytes::load_i32(l.data(), 4), child = bytes::load_i32(l.data(), 8);
            if (!types.count(child) || !(parent == key || (parent == 0 && child == key))) continue;
            AddFieldTreeLink(*d, parent, child, bytes::load_i32(l.data(), 12), 0);
        }
    }
    PlaceMembersAndShow(*d);
    return frame;
}

LRESULT FieldTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeDisplayState& s = TreeDisplaysInstance();
    switch (message) {
    case WM_CREATE:
        s.fieldHost = window;
        return 0;
    case kFieldTreeShow:
        // A new tree replaces the one shown.
        DestroyFrame(s.fieldFrame);
        FreeFieldTreeLists();
        s.fieldFrame = s.entryKind >= kFirstProcedureEntryKind && s.entryKind <= kLastProcedureEntryKind
                           ? BuildProcedureFieldTree(window, s.entryKind - kFirstProcedureEntryKind)
                           : BuildDataFieldTree(window, static_cast<int32_t>(wParam), s.entryKind);
        return 0;
    case kFieldTreeRemove:
        DestroyFrame(s.fieldFrame);
        FreeFieldTreeLists();
        return 0;
    case kFieldTreeChosen: {
        // The path the display kept goes to the reply window, which takes the blocks over; without
        // one, or without memory to send it, the path is dropped here.
        ChoicePathBlocks path = TakeFieldChoicePath();
        if (path.empty() || !s.replyWindow) return 0;
        const int32_t count = path.count();
        if (HGLOBAL pair = path.Pack())
            SendMessageA(s.replyWindow, s.entryKind == 0 ? kFieldTreeChosen : kFieldTreeChosenOther, static_cast<WPARAM>(count),
                         static_cast<LPARAM>(pair));
        return 0;
    }
    case WM_DESTROY:
        if (s.fieldHost == window) {
            s.fieldHost = 0;
            s.fieldFrame = 0;  // ends with its owner
            FreeFieldTreeLists();
        }
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The data-field keys of a given field list: the second int32 of each 8-byte record.
std::vector<int32_t> GivenFieldKeys(HGLOBAL block, int32_t count) {
    std::vector<int32_t> keys;
    if (!block || count <= 0) return keys;
    const auto* r = static_cast<const uint8_t*>(GlobalLock(block));
    if (!r) return keys;
    const size_t n = std::min(static_cast<size_t>(count), static_cast<size_t>(GlobalSize(block)) / 8);
    for (size_t i = 0; i < n; ++i) keys.push_back(bytes::load_i32(r, i * 8 + 4));
    GlobalUnlock(block);
    return keys;
}

// The expression tree. With a given field list: its structures first with all their nested
// members, then the other fields an expression may name (flag 3, 4 or 5, or a structure of flag 1),
// and the member records of structures that are neither given nor hidden (flag 0, and flag 2 at the
// top). Without a list: every structure and every field with a flag, and every member record. A
// field linked as a member shows only beneath its structure.
HWND BuildExpressionFieldTree(HWND host) {
    TreeDisplayState& s = TreeDisplaysInstance();
    FieldTreeMode() = 2;
    HWND frame = CreateExpressionDisplay(host);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::Expression);
    if (!frame || !d) return frame;
    const FieldTreeSource source = ReadFieldTreeSource();
    const std::vector<int32_t> given = GivenFieldKeys(s.givenFields, s.givenCount);
    const bool withList = !given.empty();
    const auto isGiven = [&given](int32_t key) { return std::find(given.begin(), given.end(), key) != given.end(); };
    for (int32_t key : given) AddStructureWithMembers(*d, source, key);
    for (const auto& r : source.byName) {
        const int32_t key = bytes::load_i32(r.data(), 0);
        const uint8_t flag = r[121], type = r[40];
        const bool top = withList ? !isGiven(key) && (flag == 3 || flag == 4 || flag == 5 || (flag == 1 && type == 4))
                                  : type == 4 || flag != 0;
        AppendFieldEntry(source, key);
        FieldTreeLinkValue() = 0;
        if (top) AddFieldTreeLink(*d, 0, key, 0, 0);
    }
    std::set<int32_t> memberFields;
    for (const MemberLink& m : source.records) memberFields.insert(m.field);
    for (const MemberLink& m : source.records) {
        const int32_t flag = GetFieldFlag(m.structure);
        bool add = true;
        if (withList) add = memberFields.count(m.structure) ? !isGiven(m.structure) && flag != 0 : flag != 0 && flag != 2;
        if (!add || !source.fields.count(m.field)) continue;
        FieldTreeLinkValue() = m.record;
        if (AddFieldTreeLink(*d, m.structure, m.field, m.position, m.count) != 0) break;
    }
    PlaceMembersAndShow(*d);
    return frame;
}

LRESULT ExpressionTreeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeDisplayState& s = TreeDisplaysInstance();
    switch (message) {
    case WM_CREATE:
        s.expressionHost = window;
        s.expressionFrame = BuildExpressionFieldTree(window);
        return 0;
    case WM_SIZE:
        return 0;
    case kExpressionTreeRefresh:
        // A new list replaces the tree shown.
        DestroyFrame(s.expressionFrame);
        FreeFieldTreeLists();
        s.givenFields = static_cast<HGLOBAL>(static_cast<uint32_t>(wParam));
        s.givenCount = static_cast<int16_t>(LOWORD(lParam));
        s.expressionFrame = BuildExpressionFieldTree(window);
        return 0;
    case kFieldTreeRemove:
        DestroyFrame(s.expressionFrame);
        FreeFieldTreeLists();
        return 0;
    case WM_DESTROY:
        if (s.expressionHost == window) {
            s.expressionHost = 0;
            s.expressionFrame = 0;  // ends with its owner
            FreeFieldTreeLists();
        }
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterHostClass(HINSTANCE instance, const char* className, WNDPROC procedure) {
    if (!className) return;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
}

}  // namespace

void RegisterTreeHostClass(HINSTANCE instance, const char* className, int32_t fields, int32_t count) {
    TreeDisplayState& s = TreeDisplaysInstance();
    s.givenFields = static_cast<HGLOBAL>(static_cast<uint32_t>(fields));
    s.givenCount = count;
    ExpressionTreePathMode() = count == -1;
    RegisterHostClass(instance, className, ExpressionTreeHostProc);
}

void ClearExpressionTreeHost() {
    TreeDisplayState& s = TreeDisplaysInstance();
    if (s.expressionHost && IsWindow(s.expressionHost)) SendMessageA(s.expressionHost, kFieldTreeRemove, 0, 0);
}

void RegisterFieldTreeHostClass(HINSTANCE instance, const char* className) {
    RegisterHostClass(instance, className, FieldTreeProc);
}

WNDPROC FieldTreeHostProc() { return FieldTreeProc; }

LRESULT ShowFieldTreeInHost(HWND replyWindow, WPARAM value, int32_t mode) {
    TreeDisplayState& s = TreeDisplaysInstance();
    // Entry kinds 10 to 19 ask for the procedure tree of kind entry - 10.
    const bool procedures = mode >= kFirstProcedureEntryKind && mode <= kLastProcedureEntryKind;
    FieldTreeMode() = procedures ? 5 : 1;
    if (procedures) TreeKind() = mode - kFirstProcedureEntryKind;
    s.entryKind = mode;
    s.replyWindow = replyWindow;
    if (!s.fieldHost || !IsWindow(s.fieldHost)) return 0;
    return SendMessageA(s.fieldHost, kFieldTreeShow, value, 0);
}

void ClearFieldTreeHost() {
    TreeDisplayState& s = TreeDisplaysInstance();
    if (s.fieldHost && IsWindow(s.fieldHost)) SendMessageA(s.fieldHost, kFieldTreeRemove, 0, 0);
}
