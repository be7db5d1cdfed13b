// The view menus, read from the view tables: view definitions (table 33, by view group on field
// 2), layouts (table 35, by view on field 1) and criteria sets (table 38, by view on field 0).
// A table that cannot be read leaves its menu empty; nothing is reported here.
#include "app/frame/view_menus.h"

#include "app/documents/predefined_views.h"
#include "app/frame/menu_sets.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"
#include "platform/win32/menu.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace vd = records::view_definition;
namespace lr = records::layout_record;
namespace cs = records::criteria_set_record;

constexpr int kViewGroups = 3;
// Each command is a base plus a number. ViewNumberOf yields at most 999, so views end at 21999 and
// layouts at 23999, below the next base; filters stop at 24499, below the quick charts at 25000.
constexpr UINT kFirstView = 21000;
constexpr UINT kFirstLayout = 23000;
constexpr UINT kFirstFilter = 24000;
constexpr int32_t kLastFilter = 499;
// Charts 0 to 5 stand directly in the menu, 6 to 10 in the first group and 11 to 15 in the second.
constexpr int32_t kDirectQuickCharts = 6;
constexpr int32_t kQuickChartsPerGroup = 5;
constexpr UINT kClassificationCosts = 1896;
constexpr UINT kClassificationTime = 1897;
constexpr uint8_t kListedView = 0x80;      // top bit of the chart-kind byte
constexpr int32_t kSetNameOffset = 12;     // of a criteria set's header record
constexpr int32_t kSetNameBytes = 36;
constexpr const char* kSetHeader = "HHH";

// The six view menus: the three view lists, the quick charts and their two classification groups.
constexpr int kQuickChartsMenu = 3;
constexpr int kFirstGroupMenu = 4;

// Handles kept by BuildViewMenus and FillQuickCharts so that DestroyViewMenus can find them; 0
// stands for no menu.
struct ViewMenusState {
    HMENU menus[6] = {};
};

// A static inside the function is made on first use, so it is ready whatever order the file-level
// objects are initialised in.
ViewMenusState& ViewMenusInstance() {
    static ViewMenusState state;
    return state;
}

const win32::ResetRegistration kResetViewMenus([] { ViewMenusInstance() = ViewMenusState{}; });

using Record = std::vector<uint8_t>;

// Every record of the table whose field `field` equals the key, in index order; records shorter than
// the layout the menu reads are left out.
std::vector<Record> FindViewRecords(int32_t table, int32_t field, const std::vector<char>& key, uint32_t recordSize) {
    std::vector<Record> out;
    if (FindViewTableRecords(table, field, key.data(), static_cast<int32_t>(key.size()), out) != 0) return {};
    // The menus read fields at fixed offsets without checking the length, so short records have to
    // go here.
    out.erase(std::remove_if(out.begin(), out.end(), [&](const Record& r) { return r.size() < recordSize; }), out.end());
    return out;
}

// The number of a three-digit number text; -1 when the text is not one.
int32_t ViewNumberOf(const Record& r, uint32_t offset) {
    const std::string text = bytes::load_text(r.data(), offset, 4);
    // "007" gives 7, while "12a" and an empty text give -1. With one to three plain digits
    // assured, std::stoi can neither throw nor overflow.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](unsigned char ch) { return ch >= '0' && ch <= '9'; })) return -1;
    return std::stoi(text);
}

// Takes the group's views, keeps those with the listed bit, sorts them by their order field and
// adds one item each.
void FillViewList(HMENU menu, uint8_t group) {
    ClearMenu(menu);
    // The key is the group number as one raw byte, not as text like the view number keys below.
    std::vector<Record> views = FindViewRecords(vd::table.number, vd::view_group_index, {static_cast<char>(group)}, vd::size.bytes);
    std::vector<Record> listed;
    for (Record& r : views)
        if (r[vd::chart_kind.offset] & kListedView) listed.push_back(std::move(r));
    // A stable sort keeps views with equal order values in index order.
    std::stable_sort(listed.begin(), listed.end(), [](const Record& a, const Record& b) {
        return bytes::load_i32(a.data(), vd::order.offset) < bytes::load_i32(b.data(), vd::order.offset);
    });
    MenuWriter w(menu);
    for (const Record& r : listed) {
        const int32_t number = ViewNumberOf(r, vd::view_number.offset);
        // Drops unreadable numbers (-1) and 0, so the bare base 21000 is not given to a view.
        if (number <= 0) continue;
        const std::string name = bytes::load_trimmed(r.data(), vd::name.offset, vd::name.width);
        w.item(kFirstView + static_cast<UINT>(number), name.c_str());
    }
}

// With 8 predefined views, 0 to 5 go directly into the menu and 6 and 7 into the first group; the
// second would start at 11 and is not made.
void FillQuickCharts(HMENU menu) {
    ClearMenu(menu);
    const int32_t count = PredefinedViewCount();
    MenuWriter w(menu);
    auto add = [](MenuWriter& to, int32_t n) {
        to.item(kFirstQuickChart + static_cast<UINT>(n), PredefinedViewTitle(n).c_str());
    };
    for (int32_t n = 0; n < std::min(count, kDirectQuickCharts); ++n) add(w, n);
    const UINT groups[] = {kClassificationCosts, kClassificationTime};
    for (int g = 0; g < 2; ++g) {
        const int32_t first = kDirectQuickCharts + g * kQuickChartsPerGroup;
        if (first >= count) break;
        MenuWriter sub = w.popup(std::string(FindStringResource(0, groups[g])).c_str());
        // Group 0 goes to slot 4, group 1 to slot 5.
        ViewMenusInstance().menus[kFirstGroupMenu + g] = sub.menu();
        for (int32_t n = first; n < std::min(count, first + kQuickChartsPerGroup); ++n) add(sub, n);
    }
}

}  // namespace

void BuildViewMenus(HMENU tablePopup, HMENU viewPopup) {
    for (int group = 0; group < kViewGroups; ++group) {
        HMENU list = GetSubMenu(tablePopup, group);
        // Stored even when the popup has no such submenu: the 0 is skipped both here and in
        // DestroyViewMenus.
        ViewMenusInstance().menus[group] = list;
        if (list) FillViewList(list, static_cast<uint8_t>(group));
    }
    // Has to come before FillQuickCharts, which takes its count and titles from the predefined
    // views.
    BuildPredefinedViewList();
    HMENU quick = GetSubMenu(viewPopup, 2);
    ViewMenusInstance().menus[kQuickChartsMenu] = quick;
    if (quick) FillQuickCharts(quick);
}

void DestroyViewMenus() {
    for (HMENU& menu : ViewMenusInstance().menus) {
        // DestroyMenu takes submenus with it, so destroying the quick charts in slot 3 can also
        // end the groups in slots 4 and 5; IsMenu keeps those from being destroyed twice.
        if (menu && IsMenu(menu)) DestroyMenu(menu);
        menu = 0;
    }
    FreePredefinedViewList();
}

// Clears first, so a refill does not double the items. The layouts keep their index order; layout
// "012" becomes command 23012.
void FillLayoutMenu(HMENU menu, const std::string& viewNumber) {
    ClearMenu(menu);
    const std::vector<char> key = ViewTextKey({viewNumber});
    MenuWriter w(menu);
    for (const Record& r : FindViewRecords(lr::table.number, lr::view_number_index, key, lr::size.bytes)) {
        const int32_t number = ViewNumberOf(r, lr::layout_number.offset);
        if (number <= 0) continue;
        const std::string name = bytes::load_trimmed(r.data(), lr::name.offset, lr::name.width);
        w.item(kFirstLayout + static_cast<UINT>(number), name.c_str());
    }
}

void FillFilterMenu(HMENU menu, const std::string& viewNumber) {
    ClearMenu(menu);
    const std::vector<char> key = ViewTextKey({viewNumber});
    MenuWriter w(menu);
    for (const Record& r : FindViewRecords(cs::table.number, cs::view_number_index, key, cs::size.bytes)) {
        // Only a set's header record carries its name, so the other records of the set are passed
        // over and each header gives one item.
        if (bytes::load_text(r.data(), cs::item_number.offset, cs::item_number.width) != kSetHeader) continue;
        const int32_t number = ViewNumberOf(r, cs::set_number.offset);
        // A higher number would leave the range of filter commands, which ends at 24000 + 499.
        if (number <= 0 || number > kLastFilter) continue;
        // The name fills bytes 12 to 47 of the header record.
        const std::string name = bytes::load_trimmed(r.data(), kSetNameOffset, kSetNameBytes);
        w.item(kFirstFilter + static_cast<UINT>(number), name.c_str());
    }
}
