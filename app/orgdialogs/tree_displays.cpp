// The field trees of data fields or procedure objects and the window classes that host them: the
// expression-tree host lists the structure links of the link check indented by depth.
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
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kListId = 1;
constexpr UINT kFieldTreeShow = 1345;
constexpr UINT kFieldTreeRemove = 1346;
constexpr UINT kFieldTreeChosen = 2258;
constexpr UINT kFieldTreeChosenOther = 2259;
constexpr int32_t kFieldNameIndex = 2;
constexpr size_t kPathNameBytes = 245;
constexpr int32_t kMaxFieldDepth = 16;
constexpr int32_t kProcedureTable = 78;
constexpr int32_t kProcedureNameIndex = 1;
constexpr int32_t kProcedureLinkTable = 79;
constexpr int32_t kFirstProcedureEntryKind = 10;
constexpr int32_t kLastProcedureEntryKind = 19;

// One row of a data-field chooser: the path from its top-level field down to it.
struct FieldChoiceRow {
    std::vector<int32_t> keys;
    std::vector<std::string> names;
};

struct TreeDisplayState {
    HWND fieldHost = 0;
    HWND replyWindow = 0;
    int32_t fieldMode = 1;
    int32_t entryKind = 0;
    std::vector<FieldChoiceRow> fieldRows;
};

TreeDisplayState& TreeDisplaysInstance() {
    static TreeDisplayState state;
    return state;
}

const win32::ResetRegistration kResetTreeDisplays([] { TreeDisplaysInstance() = TreeDisplayState{}; });

std::map<int32_t, std::string> RecordNames(int32_t table, int32_t field, int32_t nameOffset) {
    std::map<int32_t, std::string> names;
    std::vector<std::vector<uint8_t>> records;
    CopyRecordsInIndexOrder(table, field, records);
    for (const auto& r : records)
        if (static_cast<int32_t>(r.size()) > nameOffset + 35)
            names[bytes::load_i32(r.data(), 0)] = bytes::load_trimmed(r.data(), static_cast<size_t>(nameOffset), 36);
    return names;
}

// The rows of the link check, each indented by its level and named after its data field.
void FillList(HWND list) {
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    CTreeDisplay* links = LinkCheckTree();
    if (!links) return;
    const auto names = RecordNames(records::data_field_record::table.number, kFieldNameIndex, 4);
    links->RebuildTreeRows();
    for (const CTreeDisplay::TreeRow& r : links->rows) {
        const auto name = names.find(r.id);
        const std::string line = std::string(static_cast<size_t>(r.level - 1) * 4, ' ') +
                                 (name != names.end() ? name->second : std::to_string(r.id));
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), r.id);
    }
}

HWND CreateDisplay(HWND parent) {
    RECT client{};
    GetClientRect(parent, &client);
    return CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0,
                           client.right - client.left, client.bottom - client.top, parent,
                           static_cast<HMENU>(kListId), 0, nullptr);
}

LRESULT TreeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CreateDisplay(window);
        FillList(GetDlgItem(window, kListId));
        return 0;
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, kListId), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The data fields (table 58) by key, and the members (table 59) of each structure in position order.
struct FieldTreeSource {
    std::map<int32_t, std::vector<uint8_t>> fields;
    std::vector<std::vector<uint8_t>> byName;
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> members;  // structure: (position, field)
};

FieldTreeSource ReadFieldTreeSource() {
    FieldTreeSource source;
    const int32_t fieldLock = LockRepoTable(58, kFieldNameIndex);
    if (fieldLock != repo_lock::Failed) {
        CopyRecordsInIndexOrder(58, kFieldNameIndex, source.byName);
        ReleaseRepoTable(fieldLock, 58, kFieldNameIndex);
    }
    for (const auto& r : source.byName)
        if (r.size() >= 122) source.fields[bytes::load_i32(r.data(), 0)] = r;
    std::vector<std::vector<uint8_t>> members;
    const int32_t memberLock = LockRepoTable(59, 0);
    if (memberLock != repo_lock::Failed) {
        CopyRecordsInIndexOrder(59, 0, members);
        ReleaseRepoTable(memberLock, 59, 0);
    }
    for (const auto& m : members) {
        if (m.size() < 16) continue;
        source.members[bytes::load_i32(m.data(), 4)].push_back({bytes::load_i32(m.data(), 12), bytes::load_i32(m.data(), 8)});
    }
    for (auto& entry : source.members) std::stable_sort(entry.second.begin(), entry.second.end());
    return source;
}

bool IsStructure(const FieldTreeSource& source, int32_t key) {
    const auto it = source.fields.find(key);
    return it != source.fields.end() && it->second[40] == 4;
}

// The field's row, then its members' rows beneath it (a structure met again on its own path ends
// the descent there).
void AddFieldRows(const FieldTreeSource& source, int32_t key, FieldChoiceRow path, std::vector<FieldChoiceRow>& rows) {
    const auto it = source.fields.find(key);
    if (it == source.fields.end() || static_cast<int32_t>(path.keys.size()) >= kMaxFieldDepth) return;
    const bool cycle = std::find(path.keys.begin(), path.keys.end(), key) != path.keys.end();
    path.keys.push_back(key);
    path.names.push_back(bytes::load_trimmed(it->second.data(), 4, 36));
    rows.push_back(path);
    if (cycle || it->second[40] != 4) return;
    const auto members = source.members.find(key);
    if (members == source.members.end()) return;
    for (const auto& [position, member] : members->second) AddFieldRows(source, member, path, rows);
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

// The chooser of a structure: the structure with its members, then the other fields the entry kind
// accepts, each with its members. No rows when the key is no structure.
std::vector<FieldChoiceRow> BuildDataFieldRows(int32_t structureKey, int32_t entryKind) {
    std::vector<FieldChoiceRow> rows;
    const FieldTreeSource source = ReadFieldTreeSource();
    if (!IsStructure(source, structureKey)) return rows;
    AddFieldRows(source, structureKey, {}, rows);
    for (const auto& r : source.byName) {
        const int32_t key = bytes::load_i32(r.data(), 0);
        if (key == structureKey || !ChoosableAtTopLevel(entryKind, r[121], r[40])) continue;
        AddFieldRows(source, key, {}, rows);
    }
    return rows;
}

// The procedure type (byte 40 of a procedure object) of the top-level objects of a tree kind: 1
// policies and business rules, 2 functions and procedures, 3 goals, 4 functions and policies.
int32_t RootTypeOfTreeKind(int32_t treeKind) {
    switch (treeKind) {
    case 1: return 0;
    case 2:
    case 4: return 2;
    case 3: return 4;
    default: return -1;
    }
}

// The procedure objects (table 78) by name and the links of one tree kind (table 79) among them.
struct ProcedureTreeSource {
    std::vector<int32_t> byName;
    std::map<int32_t, std::string> names;
    std::map<int32_t, uint8_t> types;
    std::vector<int32_t> parentlessChildren;  // children of links with parent 0, in link order
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> children;  // parent: (position, child)
};

ProcedureTreeSource ReadProcedureTreeSource(int32_t treeKind) {
    ProcedureTreeSource source;
    std::vector<std::vector<uint8_t>> objects;
    const int32_t objectLock = LockRepoTable(kProcedureTable, kProcedureNameIndex);
    if (objectLock == repo_lock::Failed) return source;
    CopyRecordsInIndexOrder(kProcedureTable, kProcedureNameIndex, objects);
    ReleaseRepoTable(objectLock, kProcedureTable, kProcedureNameIndex);
    for (const auto& r : objects) {
        if (r.size() < 41) continue;
        const int32_t key = bytes::load_i32(r.data(), 0);
        source.byName.push_back(key);
        source.names[key] = bytes::load_trimmed(r.data(), 4, 36);
        source.types[key] = r[40];
    }
    std::vector<std::vector<uint8_t>> links;
    const int32_t linkLock = LockRepoTable(kProcedureLinkTable, 0);
    if (linkLock == repo_lock::Failed) return source;
    CopyRecordsInIndexOrder(kProcedureLinkTable, 0, links);
    ReleaseRepoTable(linkLock, kProcedureLinkTable, 0);
    for (const auto& l : links) {
        if (l.size() < 17 || l[16] != static_cast<uint8_t>(treeKind)) continue;
        const int32_t parent = bytes::load_i32(l.data(), 4), child = bytes::load_i32(l.data(), 8);
        if (!source.names.count(child)) continue;
        if (parent == 0) {
            source.parentlessChildren.push_back(child);
            continue;
        }
        auto& list = source.children[parent];
        // A link stored twice shows its child once.
        if (std::none_of(list.begin(), list.end(), [child](const auto& entry) { return entry.second == child; }))
            list.push_back({bytes::load_i32(l.data(), 12), child});
    }
    for (auto& entry : source.children)
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return source;
}

// The object's row, then its children's rows beneath it in position order (an object met again on
// its own path ends the descent there).
void AddProcedureRows(const ProcedureTreeSource& source, int32_t key, FieldChoiceRow path, std::vector<FieldChoiceRow>& rows) {
    if (static_cast<int32_t>(path.keys.size()) >= kMaxFieldDepth) return;
    const bool cycle = std::find(path.keys.begin(), path.keys.end(), key) != path.keys.end();
    path.keys.push_back(key);
    path.names.push_back(source.names.at(key));
    rows.push_back(path);
    if (cycle) return;
    const auto children = source.children.find(key);
    if (children == source.children.end()) return;
    for (const auto& [position, child] : children->second) AddProcedureRows(source, child, path, rows);
}

// The chooser of a procedure tree: at the top, in name order, the objects of the tree kind's root
// type and those that a link of the kind puts under no parent; each with the objects linked below.
std::vector<FieldChoiceRow> BuildProcedureRows(int32_t treeKind) {
    std::vector<FieldChoiceRow> rows;
    const ProcedureTreeSource source = ReadProcedureTreeSource(treeKind);
    const int32_t rootType = RootTypeOfTreeKind(treeKind);
    for (int32_t key : source.byName) {
        const bool parentless = std::find(source.parentlessChildren.begin(), source.parentlessChildren.end(), key) !=
                                source.parentlessChildren.end();
        if (parentless || (rootType >= 0 && source.types.at(key) == rootType)) AddProcedureRows(source, key, {}, rows);
    }
    return rows;
}

void ShowFieldRows(HWND list, const std::vector<FieldChoiceRow>& rows) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string line = std::string((rows[i].keys.size() - 1) * 4, ' ') + rows[i].names.back();
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
    }
}

// The reply block of a choice: two handles, the path records (data field key, occurrence index -1
// for the whole field) and the 245-byte names, top-level field first. 0 when memory runs out.
HGLOBAL FieldChoiceBlock(const FieldChoiceRow& row) {
    const size_t count = row.keys.size();
    HGLOBAL records = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * 8);
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * kPathNameBytes);
    HGLOBAL pair = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    auto* r = records ? static_cast<uint8_t*>(GlobalLock(records)) : nullptr;
    auto* n = names ? static_cast<uint8_t*>(GlobalLock(names)) : nullptr;
    auto* p = pair ? static_cast<uint8_t*>(GlobalLock(pair)) : nullptr;
    if (!r || !n || !p) {
        for (HGLOBAL block : {records, names, pair}) {
            if (!block) continue;
            while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
            GlobalFree(block);
        }
        return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        bytes::store_i32(r, i * 8, row.keys[i]);
        bytes::store_i32(r, i * 8 + 4, -1);
        bytes::store_text(n, i * kPathNameBytes, kPathNameBytes, row.names[i]);
    }
    bytes::store_u32(p, 0, records);
    bytes::store_u32(p, 4, names);
    GlobalUnlock(records);
    GlobalUnlock(names);
    GlobalUnlock(pair);
    return pair;
}

LRESULT FieldTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeDisplayState& s = TreeDisplaysInstance();
    switch (message) {
    case WM_CREATE:
        s.fieldHost = window;
        return 0;
    case kFieldTreeShow: {
        // A new tree replaces the one shown: the chooser of the structure in wParam.
        HWND list = GetDlgItem(window, kListId);
        if (!list) list = CreateDisplay(window);
        s.fieldRows = s.fieldMode == 1 ? BuildDataFieldRows(static_cast<int32_t>(wParam), s.entryKind)
                                       : BuildProcedureRows(s.entryKind - kFirstProcedureEntryKind);
        ShowFieldRows(list, s.fieldRows);
        return 0;
    }
    case kFieldTreeRemove:
        if (HWND list = GetDlgItem(window, kListId)) DestroyWindow(list);
        s.fieldRows.clear();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK && s.replyWindow) {
            HWND list = GetDlgItem(window, kListId);
            const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (row < 0) return 0;
            const auto index = static_cast<size_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
            if (index >= s.fieldRows.size()) return 0;
            // The receiver frees the block and the two it holds.
            if (HGLOBAL block = FieldChoiceBlock(s.fieldRows[index]))
                SendMessageA(s.replyWindow, s.entryKind == 0 ? kFieldTreeChosen : kFieldTreeChosenOther,
                             static_cast<WPARAM>(s.fieldRows[index].keys.size()), static_cast<LPARAM>(block));
        }
        return 0;
    case WM_DESTROY:
        if (s.fieldHost == window) s.fieldHost = 0;
        s.fieldRows.clear();
        return 0;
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

void RegisterTreeHostClass(HINSTANCE instance, const char* className, int32_t, int32_t) {
    RegisterHostClass(instance, className, TreeHostProc);
}

void RegisterFieldTreeHostClass(HINSTANCE instance, const char* className) {
    RegisterHostClass(instance, className, FieldTreeProc);
}

WNDPROC FieldTreeHostProc() { return FieldTreeProc; }

LRESULT ShowFieldTreeInHost(HWND replyWindow, WPARAM value, int32_t mode) {
    TreeDisplayState& s = TreeDisplaysInstance();
    // Entry kinds 10 to 19 ask for the procedure tree of kind entry - 10.
    s.fieldMode = mode >= kFirstProcedureEntryKind && mode <= kLastProcedureEntryKind ? 5 : 1;
    s.entryKind = mode;
    s.replyWindow = replyWindow;
    if (!s.fieldHost || !IsWindow(s.fieldHost)) return 0;
    return SendMessageA(s.fieldHost, kFieldTreeShow, value, 0);
}

void ClearFieldTreeHost() {
    TreeDisplayState& s = TreeDisplaysInstance();
    if (s.fieldHost && IsWindow(s.fieldHost)) SendMessageA(s.fieldHost, kFieldTreeRemove, 0, 0);
}
