// The window list of the Window popup, its check mark on the current process, and the
// right-to-left test that its entries and the process window titles use.
//
// Invariant: the separator at position 5 of the Window popup exists exactly while the count of
// process entries is above 0; an entry that is not there is never counted off.
#include "app/frame/window_list_menu.h"

#include "app/documents/process_files.h"
#include "app/frame/menu_sets.h"
#include "app/frame/menu_state.h"
#include "app/store/padded_texts.h"
#include "platform/win32/locale.h"
#include "platform/win32/menu.h"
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

int32_t UpdateProcessWindowMenu(int32_t code, int32_t processId) {
    HMENU popup = TopLevelPopup(menu_popup::Window);
    if (!popup) return 1;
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

void RefreshWindowMenu(HMENU popup, const MenuContext& c) {
    const int count = GetMenuItemCount(popup);
    for (int position = kListSeparator + 1; position < count; ++position)
        CheckMenuItem(popup, static_cast<UINT>(position), MF_BYPOSITION | MF_UNCHECKED);
    if (c.currentProcessId != 0)
        CheckMenuItem(popup, window_list_menu::kFirstEntry + static_cast<UINT>(c.currentProcessId),
                      MF_BYCOMMAND | MF_CHECKED);
    EnableCommand(popup, kTileInWindow, c.processOpen);
    EnableCommand(popup, kCascadeInWindow, c.processOpen);
}
