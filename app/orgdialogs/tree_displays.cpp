// The tree displays of the organisation: the "Organization chart" built from organisation-unit
// links, the instruction-sheet hierarchy, the field tree of data fields, and the window classes
// that host them. A display shows its items indented by depth in a list; links that would put an
// item under itself are refused.
#include "app/orgdialogs/hierarchy_tree.h"
#include "app/orgdialogs/org_services.h"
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

#include <cstring>
#include <map>
#include <string>

namespace hl = hierarchy_link;

namespace {

constexpr int kListId = 1;
constexpr UINT kFieldTreeShow = 1345;
constexpr UINT kFieldTreeRemove = 1346;
constexpr UINT kFieldTreeChosen = 2258;
constexpr int32_t kFieldNameIndex = 2;

struct TreeDisplayState {
    HierarchyTree tree;
    std::map<int32_t, std::string> names;
    HWND display = 0;
    std::string error;
    HWND fieldHost = 0;
    HWND replyWindow = 0;
    int32_t fieldMode = 1;
    int32_t fieldValue = 0;
};

TreeDisplayState& TreeDisplaysInstance() {
    static TreeDisplayState state;
    return state;
}

const win32::ResetRegistration kResetTreeDisplays([] { TreeDisplaysInstance() = TreeDisplayState{}; });

std::string TreeItemName(int32_t key) {
    auto it = TreeDisplaysInstance().names.find(key);
    return it != TreeDisplaysInstance().names.end() ? it->second : std::to_string(key);
}

std::map<int32_t, std::string> RecordNames(int32_t table, int32_t field, int32_t nameOffset) {
    std::map<int32_t, std::string> names;
    std::vector<std::vector<uint8_t>> records;
    CopyRecordsInIndexOrder(table, field, records);
    for (const auto& r : records)
        if (static_cast<int32_t>(r.size()) > nameOffset + 35)
            names[bytes::load_i32(r.data(), 0)] = bytes::load_trimmed(r.data(), static_cast<size_t>(nameOffset), 36);
    return names;
}

void FillList(HWND list, const HierarchyTree& tree) {
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const auto& [item, depth] : tree.ordered()) {
        const std::string line = std::string(static_cast<size_t>(depth) * 4, ' ') + TreeItemName(item);
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), item);
    }
}

HWND CreateDisplay(HWND parent, const char* title) {
    RECT client{};
    GetClientRect(parent, &client);
    if (title) SetWindowTextA(parent, title);
    return CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0,
                           client.right - client.left, client.bottom - client.top, parent,
                           static_cast<HMENU>(kListId), 0, nullptr);
}

// Builds the links in order; stops at the first refused one. The refused link's index, or -1.
int32_t AddLinks(HierarchyTree& tree, const uint8_t* links, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* l = links + static_cast<size_t>(i) * hl::kBytes;
        if (!tree.link(bytes::load_i32(l, hl::kLower), bytes::load_i32(l, hl::kUpper))) return i;
    }
    return -1;
}

LRESULT TreeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CreateDisplay(window, nullptr);
        FillList(GetDlgItem(window, kListId), TreeDisplaysInstance().tree);
        return 0;
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, kListId), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT FieldTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeDisplayState& s = TreeDisplaysInstance();
    switch (message) {
    case WM_CREATE:
        s.fieldHost = window;
        return 0;
    case kFieldTreeShow: {
        HWND list = GetDlgItem(window, kListId);
        if (!list) list = CreateDisplay(window, nullptr);
        FillFieldTree();
        FillList(list, s.tree);
        return 1;
    }
    case kFieldTreeRemove:
        if (HWND list = GetDlgItem(window, kListId)) DestroyWindow(list);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK && s.replyWindow) {
            HWND list = GetDlgItem(window, kListId);
            const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (row >= 0) {
                const LRESULT key = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
                SendMessageA(s.replyWindow, kFieldTreeChosen, static_cast<WPARAM>(s.fieldValue), key);
            }
        }
        return 0;
    case WM_DESTROY:
        if (s.fieldHost == window) s.fieldHost = 0;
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

HWND BuildOrgChartTree(HWND window, const uint8_t* links, int32_t count) {
    TreeDisplayState& s = TreeDisplaysInstance();
    DestroyTreeDisplay();
    s.names = RecordNames(records::org_unit_table::table.number, records::org_unit_table::key_index, 4);
    s.error.clear();
    const int32_t refused = links ? AddLinks(s.tree, links, count) : -1;
    if (refused >= 0) {
        const uint8_t* l = links + static_cast<size_t>(refused) * hl::kBytes;
        s.error = "Error ! " + TreeItemName(bytes::load_i32(l, hl::kUpper)) + " cannot be parent of " +
                  TreeItemName(bytes::load_i32(l, hl::kLower));
    }
    if (!window) return 0;
    s.display = CreateDisplay(window, "Organization chart");
    FillList(s.display, s.tree);
    if (!s.error.empty()) SendMessageA(s.display, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.error.c_str()));
    return s.display;
}

const char* OrgChartErrorText() { return TreeDisplaysInstance().error.c_str(); }

int32_t CanLinkOrgUnits(const uint8_t* links, int32_t count, int32_t upper, int32_t lower) {
    HierarchyTree hidden;
    if (links && AddLinks(hidden, links, count) >= 0) return 0;
    return hidden.wouldCycle(lower, upper) ? 0 : 1;
}

int32_t BuildInstructionSheetTree(int32_t first, const uint8_t* links, int32_t count) {
    TreeDisplayState& s = TreeDisplaysInstance();
    s.tree.clear();
    for (int32_t i = 0; links && i < count; ++i) {
        const uint8_t* l = links + static_cast<size_t>(i) * hl::kBytes;
        if (!s.tree.link(bytes::load_i32(l, hl::kLower), bytes::load_i32(l, hl::kUpper))) MessageBeep(MB_ICONWARNING);
    }
    return first;
}

void DestroyTreeDisplay() {
    TreeDisplayState& s = TreeDisplaysInstance();
    if (s.display && IsWindow(s.display)) DestroyWindow(s.display);
    s.display = 0;
    s.tree.clear();
}

int32_t AddTreeLink(int32_t item, int32_t parent) {
    if (TreeDisplaysInstance().tree.link(item, parent)) return 1;
    MessageBeep(MB_ICONWARNING);
    return 0;
}

void InsertTreeLinkAt(int32_t item, int32_t parent, int32_t position) {
    TreeDisplaysInstance().tree.link(item, parent, position);
}

void FillFieldTree() {
    TreeDisplayState& s = TreeDisplaysInstance();
    s.names = RecordNames(records::data_field_record::table.number, kFieldNameIndex, 4);
    for (const auto& entry : s.names) s.tree.link(entry.first, 0);
}

void RegisterTreeHostClass(HINSTANCE instance, const char* className, int32_t, int32_t) {
    RegisterHostClass(instance, className, TreeHostProc);
}

void RegisterFieldTreeHostClass(HINSTANCE instance, const char* className) {
    RegisterHostClass(instance, className, FieldTreeProc);
}

WNDPROC FieldTreeHostProc() { return FieldTreeProc; }

LRESULT ShowFieldTreeInHost(HWND replyWindow, WPARAM value, int32_t mode) {
    TreeDisplayState& s = TreeDisplaysInstance();
    s.fieldMode = mode >= 10 && mode <= 19 ? 5 : 1;
    s.fieldValue = mode >= 10 && mode <= 19 ? mode - 10 : static_cast<int32_t>(value);
    s.replyWindow = replyWindow;
    if (!s.fieldHost || !IsWindow(s.fieldHost)) return 0;
    return SendMessageA(s.fieldHost, kFieldTreeShow, value, 0);
}
