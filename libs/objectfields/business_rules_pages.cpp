// The business-rules pages of the procedure and goal sheets over one rule-link list routine set.
#include "libs/objectfields/business_rules_pages.h"

#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/policies_dialog.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <iterator>

namespace spm = sheet_page_message;

namespace {

// Lets the user move business rules between an Available and a Selected list and stores the choice
// as link records of the owning procedure or goal. One page procedure serves both sheets; a small
// constant description supplies the link list and the differences. The link lists are static and
// outlive the page window: LoadRuleLinks fills one, showing the page displays it, validating
// copies the Selected list back into it, and saving replaces the stored records. Moves made on the
// page therefore count only after validation, and the owner's key must be set before saving.
constexpr int32_t kRuleNameTable = 78, kRulePolicyKind = 1, kRuleOwnerField = 1, kRulesLabelString = 1401;
constexpr size_t kRuleLinkSize = 38;
// Records of other kinds in the same tables are skipped on loading and left in place on saving.
constexpr uint8_t kRuleLinkKind = 1;
constexpr int32_t kRuleWriteAdd = 1, kRuleWriteDelete = 3;

namespace rule_link {
// Key, owner and rule are 32-bit integers and the kind is a single byte. The remaining bytes of
// the 38 are zero in records written here.
constexpr size_t key = 0, owner = 4, rule = 8, kind = 16;
}
namespace rulesc {
constexpr int kName = 1005, kAssociateLabel = 286, kAssociateCombo = 94, kAvailableLabel = 229, kSelectedLabel = 230,
              kAvailable = 401, kSelected = 410, kAdd = 555, kRemove = 666, kBusRule = 8998, kFrame = 1012;
}

// What sets one rules page apart from the other.
struct RulesPageKind {
    // A function rather than a pointer, so that the static list is built on first use and not
    // while these constants are set up.
    RuleLinkList& (*list)();
    const int32_t* frames;
    int32_t frameCount;
    bool hostLabels;           // 229 and 230 show host string 1401 after a refill
    bool refillAfterRuleList;  // the lists are refilled when the business-rules dialog closes
};

const int32_t kGoalRuleFrames[] = {rulesc::kName, rulesc::kAssociateCombo, rulesc::kAvailable, rulesc::kSelected, 0};
const int32_t kProcedureRuleFrames[] = {rulesc::kSelected, rulesc::kAvailable, rulesc::kFrame, rulesc::kName};
const RulesPageKind kGoalRulesPage = {GoalRuleLinks, kGoalRuleFrames, static_cast<int32_t>(std::size(kGoalRuleFrames)), true,
                                      true};
const RulesPageKind kProcedureRulesPage = {ProcedureRuleLinks, kProcedureRuleFrames,
                                           static_cast<int32_t>(std::size(kProcedureRuleFrames)), false, false};

// The table of each list is set once here; ResetRuleLinks does not touch it.
struct RuleLinkLists {
    RuleLinkList procedure, goal;
    RuleLinkLists() {
        procedure.table = 81;
        goal.table = 79;
    }
};
// Shared by every page of the same kind, so two procedure sheets, or two goal sheets, open
// together would overwrite each other's links.
RuleLinkLists& RuleLists() {
    static RuleLinkLists lists;
    return lists;
}

// Falls back to the page's parent while the list has no sheet window recorded.
HWND RulesSheetOf(const RuleLinkList& list, HWND page) { return list.sheet ? list.sheet : GetParent(page); }

// The flag is kept in the list because the host call takes its address, not its value.
void ToggleRulesMode(HWND page, RuleLinkList& list, int32_t flag) {
    list.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &list.addFlag, 0);
}

// Compares the rule keys held as item data, not the names shown. A failing count of -1 makes the
// loop end at once and gives false.
bool SelectedHoldsRule(HWND page, int32_t rule) {
    const LRESULT count = SendDlgItemMessageA(page, rulesc::kSelected, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<int32_t>(SendDlgItemMessageA(page, rulesc::kSelected, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == rule)
            return true;
    return false;
}

// Both lists again from the repository and the link list: an associated rule is listed only in
// Selected; a link whose rule is gone is not shown.
void RefillRulesPage(HWND page, const RulesPageKind& kind) {
    RuleLinkList& list = kind.list();
    SendDlgItemMessageA(page, rulesc::kSelected, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(page, rulesc::kName, list.ownerName.c_str());
    SendDlgItemMessageA(page, rulesc::kAvailable, LB_RESETCONTENT, 0, 0);
    // Available must be filled first: the loop below then takes the associated rules out of it.
    LibraryHost().RequestLoadProcedureCombo(page, rulesc::kAvailable, kRulePolicyKind);
    if (kind.hostLabels) {
        char label[128] = {};
        LibraryHost().RequestLoadShortString(kRulesLabelString, label);
        SetDlgItemTextA(page, rulesc::kAvailableLabel, label);
        SetDlgItemTextA(page, rulesc::kSelectedLabel, label);
    }
    for (const auto& link : list.links) {
        if (link[rule_link::kind] != kRuleLinkKind) continue;
        const int32_t rule = bytes::load_i32(link.data(), rule_link::rule);
        char name[240] = {};
        // A nonzero status means that the rule has no name to show; a second link to the same rule
        // is skipped as well. Since validation rebuilds the links from the Selected list, such
        // links are also gone from the table after the next save.
        if (LibraryHost().RequestGetRepoItemName(kRuleNameTable, rule, name, 0) != 0 || SelectedHoldsRule(page, rule)) continue;
        const LRESULT at = SendDlgItemMessageA(page, rulesc::kSelected, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (at >= 0) SendDlgItemMessageA(page, rulesc::kSelected, LB_SETITEMDATA, static_cast<WPARAM>(at), rule);
        const LRESULT same = SendDlgItemMessageA(page, rulesc::kAvailable, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(name));
        if (same >= 0) SendDlgItemMessageA(page, rulesc::kAvailable, LB_DELETESTRING, static_cast<WPARAM>(same), 0);
    }
}

// The link list follows the Selected list, in its order.
void StoreRuleSelection(HWND page, RuleLinkList& list) {
    // The old links are replaced whole, so an empty Selected list leaves no links. The new ones
    // have key 0, as SaveRuleLinks gives out the keys.
    list.links.clear();
    // The list box is sorted, so the links come in name order and not in the order in which the
    // rules were added.
    const LRESULT count = SendDlgItemMessageA(page, rulesc::kSelected, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::vector<uint8_t> link(kRuleLinkSize, 0);
        const auto rule = static_cast<int32_t>(SendDlgItemMessageA(page, rulesc::kSelected, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        bytes::store_i32(link.data(), rule_link::owner, list.ownerKey);
        bytes::store_i32(link.data(), rule_link::rule, rule);
        link[rule_link::kind] = kRuleLinkKind;
        list.links.push_back(std::move(link));
    }
}

void PaintRulesPage(HWND page, const RulesPageKind& kind) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The last index is passed, not the count: the four procedure frames give 0 to 3.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kind.frames, 0, kind.frameCount - 1, 0);
    EndPaint(page, &ps);
}

INT_PTR RulesPageCommand(HWND page, int id, const RulesPageKind& kind) {
    RuleLinkList& list = kind.list();
    switch (id) {
    // These buttons belong to the sheet although they lie on the page. SendMessageA waits for the
    // sheet, which can send page messages back here before the call returns.
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(RulesSheetOf(list, page), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    // Moves entries between the list boxes only; the link list stays as it was until the selection
    // is stored.
    case rulesc::kAdd: MoveListSelection(page, rulesc::kAvailable, rulesc::kSelected, kRuleNameTable); return TRUE;
    case rulesc::kRemove: MoveListSelection(page, rulesc::kSelected, rulesc::kAvailable, kRuleNameTable); return TRUE;
    case rulesc::kBusRule: {
        // The refill below rebuilds the page from the link list, so moves not yet stored must be
        // saved into it first or they would be lost. The procedure page does neither and keeps its
        // lists as they are.
        if (kind.refillAfterRuleList) StoreRuleSelection(page, list);
        int32_t key = 0;
        RunPolicyListDialog(RulesSheetOf(list, page), kRulePolicyKind, -1, &key);
        if (kind.refillAfterRuleList) RefillRulesPage(page, kind);
        return TRUE;
    }
    default: return FALSE;
    }
}

// Shows the failure itself and returns only 1 or 0, so the sheet learns that saving failed but not
// the status.
int32_t SaveRulesPage(HWND page, RuleLinkList& list) {
    if (const int32_t status = SaveRuleLinks(list)) {
        LibraryHost().RequestShowCatalogError(RulesSheetOf(list, page), 0, status);
        return 1;
    }
    return 0;
}

INT_PTR RulesPageProc(const RulesPageKind& kind, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    RuleLinkList& list = kind.list();
    // Only the sheet's page messages carry a result pointer here; for other messages this value
    // must not be followed.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG:
        // Both kinds of page hide the association label and combo, though the shared template
        // contains them.
        ShowWindow(GetDlgItem(page, rulesc::kAssociateLabel), SW_HIDE);
        ShowWindow(GetDlgItem(page, rulesc::kAssociateCombo), SW_HIDE);
        ToggleRulesMode(page, list, 0);
        SendDlgItemMessageA(page, rulesc::kSelected, LB_RESETCONTENT, 0, 0);
        return TRUE;
    case WM_PAINT: PaintRulesPage(page, kind); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_MENUCHAR: return HandleListMnemonic(page, wParam) ? TRUE : FALSE;
    case WM_COMMAND: return RulesPageCommand(page, LOWORD(wParam), kind);
    // Builds the page from the link list, so moves that were not stored beforehand disappear.
    case spm::PageShown: RefillRulesPage(page, kind); return TRUE;
    // Any selection is valid, an empty one included, so validation reports 0 and serves to copy
    // the Selected list into the links.
    case spm::PageValidate: StoreRuleSelection(page, list); *result = 0; return TRUE;
    case spm::PageSave: *result = SaveRulesPage(page, list); return TRUE;
    // Empties the display only; the links and the owner stay in the list until they are reset or
    // loaded again.
    case spm::PageRefresh:
        SendDlgItemMessageA(page, rulesc::kSelected, LB_RESETCONTENT, 0, 0);
        SetDlgItemTextA(page, rulesc::kName, "");
        ToggleRulesMode(page, list, 0);
        return TRUE;
    case spm::PageSelect: ToggleRulesMode(page, list, 1); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    // These messages may come without a result pointer, hence the test.
    case spm::PageClose: case spm::PageListsChanged: if (result) *result = 0; return TRUE;
    default: return FALSE;
    }
}

// A failing write puts the stored links back: the ones added in this save go, the deleted ones
// come back.
void RestoreRuleLinks(int32_t table, const std::vector<std::vector<uint8_t>>& deleted,
                      const std::vector<std::vector<uint8_t>>& added) {
    // The added links go first because they may carry the keys of deleted ones. If key 5 was
    // deleted and used again, the new record 5 has to leave before the old one can return.
    // Statuses are ignored; the caller returns the failure that led here.
    for (const auto& link : added) LibraryHost().RequestWriteRepoRecord(kRuleWriteDelete, table, link.data());
    for (const auto& link : deleted) LibraryHost().RequestWriteRepoRecord(kRuleWriteAdd, table, link.data());
}

}  // namespace

RuleLinkList& ProcedureRuleLinks() { return RuleLists().procedure; }
RuleLinkList& GoalRuleLinks() { return RuleLists().goal; }

// Keeps the table and the sheet window, so the list can be loaded again straight away.
void ResetRuleLinks(RuleLinkList& list) {
    list.ownerKey = 0;
    list.ownerName.clear();
    list.links.clear();
    list.addFlag = 0;
}

// Owner and name are set before the read, so after a failure the list belongs to the new owner and
// has no links rather than those of the previous one.
int32_t LoadRuleLinks(RuleLinkList& list, int32_t ownerKey, const std::string& ownerName) {
    list.ownerKey = ownerKey;
    list.ownerName = ownerName;
    list.links.clear();
    const FoundHostRecords found = FindHostRecordsByKey(list.table, kRuleOwnerField, ownerKey);
    // Status 23 means that the owner has no records, which is an empty list and not a failure.
    if (found.status != 0) return found.status == 23 ? 0 : found.status;
    for (size_t i = 0; i < found.count() && found.recordSize >= kRuleLinkSize; ++i)
        if (found.record(i)[rule_link::kind] == kRuleLinkKind)
            list.links.emplace_back(found.record(i), found.record(i) + kRuleLinkSize);
    return 0;
}

// Replaces the owner's stored links: every old one of kind 1 is deleted, then every link in the
// list is added. Deleted and added records are remembered so that a failing write can be undone.
// Returns 0 or the status of the write that failed.
int32_t SaveRuleLinks(RuleLinkList& list) {
    // Asked for once; further new keys are counted up from it locally.
    int32_t next = LibraryHost().RequestNextRepoKey(list.table);
    std::vector<int32_t> reuse;
    std::vector<std::vector<uint8_t>> deleted, added;
    const FoundHostRecords found = FindHostRecordsByKey(list.table, kRuleOwnerField, list.ownerKey);
    for (size_t i = 0; found.status == 0 && i < found.count() && found.recordSize >= kRuleLinkSize; ++i) {
        const uint8_t* stored = found.record(i);
        if (stored[rule_link::kind] != kRuleLinkKind) continue;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kRuleWriteDelete, list.table, stored)) {
            RestoreRuleLinks(list.table, deleted, added);
            return status;
        }
        // A full copy is kept, since putting the record back needs all its bytes.
        deleted.emplace_back(stored, stored + kRuleLinkSize);
        reuse.push_back(bytes::load_i32(stored, rule_link::key));
    }
    for (auto& link : list.links) {
        int32_t key = next;
        // Keys of deleted records are used up first, from the last one back. With stored keys 4
        // and 9 and next key 12, three links get 9, 4 and 12.
        if (!reuse.empty()) {
            key = reuse.back();
            reuse.pop_back();
        } else {
            ++next;
        }
        std::vector<uint8_t> record(kRuleLinkSize, 0);
        bytes::store_i32(record.data(), rule_link::key, key);
        // The owner comes from the list and not from the link, so links stored before a new owner
        // had its key are still written under the right one.
        bytes::store_i32(record.data(), rule_link::owner, list.ownerKey);
        bytes::store_i32(record.data(), rule_link::rule, bytes::load_i32(link.data(), rule_link::rule));
        record[rule_link::kind] = kRuleLinkKind;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kRuleWriteAdd, list.table, record.data())) {
            RestoreRuleLinks(list.table, deleted, added);
            return status;
        }
        // Noted only after the write succeeded, so that an undo removes just the records that
        // exist.
        added.push_back(record);
        // The link in memory takes over the stored record, with its key.
        link = record;
    }
    return 0;
}

INT_PTR ProcedureRulesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return RulesPageProc(kProcedureRulesPage, page, message, wParam, lParam);
}
INT_PTR GoalRulesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return RulesPageProc(kGoalRulesPage, page, message, wParam, lParam);
}

// All buttons of the page share one size, 50 by 14; only id, caption and position differ.
#define RULES_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
// One template serves both pages, so a changed control id or position affects the procedure and
// the goal sheet alike. The name and the two list labels are only starting texts: showing the page
// replaces the name, and on the goal page the labels too.
void RegisterBusinessRulesPageTemplate() {
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 40, .cy = 9},
        {.id = rulesc::kName, .kind = "Static", .caption = "prog name", .x = 50, .y = 7, .cx = 267, .cy = 12},
        {.id = rulesc::kAssociateLabel, .kind = "Static", .caption = "Associate With", .x = 7, .y = 26, .cx = 60, .cy = 9},
        {.id = rulesc::kAssociateCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 70, .y = 24, .cx = 120, .cy = 60},
        {.id = rulesc::kAvailableLabel, .kind = "Static", .caption = "Available", .x = 7, .y = 44, .cx = 120, .cy = 9},
        {.id = rulesc::kAvailable, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 55, .cx = 125, .cy = 130},
        RULES_BUTTON(rulesc::kAdd, " >>", 137, 90), RULES_BUTTON(rulesc::kRemove, " <<", 137, 110),
        {.id = rulesc::kSelectedLabel, .kind = "Static", .caption = "Selected", .x = 192, .y = 44, .cx = 120, .cy = 9},
        {.id = rulesc::kSelected, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 192, .y = 55, .cx = 125, .cy = 130},
        RULES_BUTTON(rulesc::kBusRule, "&Bus.Rule", 137, 150),
        RULES_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), RULES_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        RULES_BUTTON(sheet_ctl::kNew, "&New", 113, 196), RULES_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        RULES_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("TABGOALORGU", kItems, std::size(kItems));
}
#undef RULES_BUTTON
