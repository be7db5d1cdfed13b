// The window list of the Window popup, its check mark on the current process, and the
// right-to-left test that its entries and the process window titles use.
//
// Invariant: the separator at position 5 of the Window popup exists exactly while the count of
// process entries is above 0; an entry that is not there is never counted off.
#include "app/frame/window_list_menu.h"

#include "app/documents/process_files.h"
#include "app/frame/active_views.h"
#include "app/frame/command_windows.h"
#include "app/frame/menu_sets.h"
#include "app/frame/menu_state.h"
#include "app/store/padded_texts.h"
#include "app/base/frame_state.h"
#include "app/tables/view_services.h"
#include "platform/win32/locale.h"
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "shared/records/org_model_records.h"

#include <vector>

namespace {

namespace pr = records::process_record;

constexpr int kListSeparator = 5;
constexpr UINT kTileInWindow = 803;
constexpr UINT kCascadeInWindow = 804;

struct WindowListState {
    uint8_t count = 0;
    std::vector<HWND> others;    // the other windows listed when the popup last opened
    bool othersSeparator = false;  // the separator before them is there
};

WindowListState& WindowListInstance() {
    static WindowListState state;
    return state;
}

const win32::ResetRegistration kResetWindowListMenu([] { WindowListInstance() = WindowListState{}; });

// The kind prefix's string resource; 0 for a kind without one.
UINT KindPrefixString(uint8_t kind) {
    switch (kind) {
    case 2: return 922;     // "GC" generated case
    case 3: return 924;     // "P" standard process
    case 4: return 10926;   // "LP" line of visibility
    case 5: return 928;     // "SP" scenario
    default: return 0;
    }
}

bool IsSeparatorAt(HMENU menu, int position) {
    if (GetSubMenu(menu, position)) return false;  // its state holds its item count
    const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return state != 0xFFFFFFFFu && (state & MF_SEPARATOR);
}

}  // namespace

std::string WindowListEntryText(int32_t processId) {
    std::vector<uint8_t> record(pr::size.bytes, 0);
    std::string prefix;
    std::string name;
    if (ReadOpenProcessRecord(processId, record.data()) == 0) {
        const records::RecordView r(record.data(), pr::size);
        if (UINT id = KindPrefixString(r.get(pr::process_kind))) prefix = FindStringResource(0, id);
        name = TrimmedText(r.stored(pr::name));
    }
    if (name.size() >= window_list_menu::kLongestName) name = name.substr(0, window_list_menu::kLongestName) + "...";
    std::string text = prefix + ") " + name;
    if (IsRightToLeftSystem()) text += kRightToLeftMark;
    return text;
}

int32_t WindowListCount() { return WindowListInstance().count; }

namespace {
void RemoveOtherWindowEntries(HMENU popup);
}  // namespace

int32_t UpdateProcessWindowMenu(int32_t code, int32_t processId) {
    HMENU popup = TopLevelPopup(menu_popup::Window);
    if (!popup) return 1;
    // The other windows' entries are made afresh when the popup opens; the process entries keep
    // their places before them.
    RemoveOtherWindowEntries(popup);
    const UINT command = window_list_menu::kFirstEntry + static_cast<UINT>(processId);
    switch (code) {
    case window_list_menu::Add:
        if (WindowListInstance().count == 0) AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(popup, MF_STRING, command, WindowListEntryText(processId).c_str());
        ++WindowListInstance().count;
        return 0;
    case window_list_menu::Remove:
        if (!DeleteMenu(popup, command, MF_BYCOMMAND)) return 1;
        if (WindowListInstance().count == 1 && IsSeparatorAt(popup, kListSeparator))
            DeleteMenu(popup, kListSeparator, MF_BYPOSITION);
        if (WindowListInstance().count > 0) --WindowListInstance().count;
        return 0;
    case window_list_menu::Rename: {
        const std::string text = WindowListEntryText(processId);
        return ModifyMenuA(popup, command, MF_BYCOMMAND | MF_STRING, command, text.c_str()) ? 0 : 1;
    }
    default: return 1;
    }
}

namespace {

// Takes the other windows' entries and the separator just before them out of the popup.
void RemoveOtherWindowEntries(HMENU popup) {
    WindowListState& list = WindowListInstance();
    if (popup != 0 && list.othersSeparator) {
        const int count = GetMenuItemCount(popup);
        for (int position = 1; position < count; ++position)
            if (GetMenuItemID(popup, position) == window_list_menu::kFirstOtherWindow) {
                if (IsSeparatorAt(popup, position - 1)) DeleteMenu(popup, static_cast<UINT>(position - 1), MF_BYPOSITION);
                break;
            }
    }
    for (size_t i = 0; popup != 0 && i < list.others.size(); ++i)
        DeleteMenu(popup, window_list_menu::kFirstOtherWindow + static_cast<UINT>(i), MF_BYCOMMAND);
    list.others.clear();
    list.othersSeparator = false;
}

std::string WindowTitleEntry(size_t index, HWND window) {
    char title[300] = {};
    GetWindowTextA(window, title, static_cast<int>(sizeof title));
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (const char* c = title; *c; ++c) text += *c == '&' ? std::string("&&") : std::string(1, *c);
    return text;
}

}  // namespace

HWND FrameChildHolding(HWND window, HWND client) {
    for (HWND at = window; at != 0; at = GetParent(at))
        if (GetParent(at) == client) return at;
    return 0;
}

namespace {

// Lists the windows that the view list holds and that are shown: the frame's MDI children and the
// tables opened inside a process window's own MDI client.
// The active one is checked only while no process entry is: one check mark in the popup.
void AddOtherWindowEntries(HMENU popup, bool processChecked) {
    WindowListState& list = WindowListInstance();
    HWND client = MdiClientWindow();
    if (client == 0) return;
    const auto active = processChecked ? HWND{0} : static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    const size_t most = window_list_menu::kLastOtherWindow - window_list_menu::kFirstOtherWindow + 1;
    for (int32_t i = 0; i < OpenViewCount() && list.others.size() < most; ++i) {
        HWND window = OpenViewAt(i);
        const HWND outer = window != 0 && IsWindow(window) ? FrameChildHolding(window, client) : 0;
        if (outer == 0) continue;
        // A process window's own diagram is its process's entry above.
        if (outer != window && ViewWindowKind(window) == view_record::kDiagramKind) continue;
        if ((GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) == 0) continue;
        if (!list.othersSeparator && GetMenuItemCount(popup) > 0) {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            list.othersSeparator = true;
        }
        const UINT command = window_list_menu::kFirstOtherWindow + static_cast<UINT>(list.others.size());
        AppendMenuA(popup, MF_STRING | (window == active ? MF_CHECKED : MF_UNCHECKED), command,
                    WindowTitleEntry(list.others.size(), window).c_str());
        list.others.push_back(window);
    }
}

}  // namespace

HWND OtherWindowOfEntry(UINT command) {
    const std::vector<HWND>& others = WindowListInstance().others;
    if (command < window_list_menu::kFirstOtherWindow || command > window_list_menu::kLastOtherWindow) return 0;
    const size_t index = command - window_list_menu::kFirstOtherWindow;
    return index < others.size() && IsWindow(others[index]) ? others[index] : 0;
}

void RefreshWindowMenu(HMENU popup, const MenuContext& c) {
    RemoveOtherWindowEntries(popup);
    const int count = GetMenuItemCount(popup);
    for (int position = kListSeparator + 1; position < count; ++position)
        CheckMenuItem(popup, static_cast<UINT>(position), MF_BYPOSITION | MF_UNCHECKED);
    bool processChecked = false;
    if (c.currentProcessId != 0)
        processChecked = CheckMenuItem(popup, window_list_menu::kFirstEntry + static_cast<UINT>(c.currentProcessId),
                                       MF_BYCOMMAND | MF_CHECKED) != static_cast<DWORD>(-1);
    EnableCommand(popup, kTileInWindow, c.processOpen);
    EnableCommand(popup, kCascadeInWindow, c.processOpen);
    AddOtherWindowEntries(popup, processChecked);
}
