// The process cost page: the cost figures of the process, its burden percentage and payback
// duration (header copy), the organisation's discount rate, and the grid of additional cost items
// (cost records of kind 0). A bad stored discount rate is shown as 0 but only written when the page
// is saved with a rate that differs from the stored one.
#include "app/objectpages/process/process_cost_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_costs.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_sheets.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace process_cost_page_impl {
using namespace process_page_controls;

enum CostControl : int {
    kCpProcessCost = 1234, kCpIndirectCost = 1235, kCpTotalCost = 1236, kCpOneTimeCost = 1237, kCpBurden = 1238,
    kCpReset = 140, kCpPayback = 1008, kCpPaybackUnit = 1009, kCpDiscount = 733, kCpGrid = 9002, kCpRowHeight = 450,
    kCpCostAverageLabel = 111, kCpBurdenAverageLabel = 112, kCpInsertRow = 141, kCpDeleteRow = 142,
    kCpCalcAverage = 150, kCpRecalculate = 155, kCpApplication = 8252, kCpResource = 825, kCpRun = 990,
    kCpNoFiguresReason = 1239,
};
constexpr size_t kHdrKind = 240;
constexpr size_t kHdrVolume = 326;
constexpr size_t kHdrVolumeUnit = 330;
constexpr size_t kHdrBurden = 347;
// The float at 351 and the unit byte at 355 lie side by side, so ReadCostPageFields can hand the
// duration reader one address for both.
constexpr size_t kHdrPayback = 351;
constexpr size_t kHdrPaybackUnit = 355;
constexpr size_t kOrgDiscount = 50;
constexpr int32_t kCostTable = 86;
// Marks a grid row whose type has not been picked. It cannot be 0, because 0 is itself a type.
constexpr uint8_t kNoKind = 255;
// The process figures: hours (float at 0), their unit, a cost text, the cost (float at 44), its currency.
constexpr size_t kCpFiguresBytes = 52;

// The settings are a copy of the organisation's block in which this page edits only the discount
// rate; storedDiscount keeps the rate as it was read or last written, so that the save can tell
// whether it changed.
struct CostPageState {
    // Each row holds the record key (int32 at 0), the resource key (int32 at 4), the burden (float
    // at 8), the number required (float at 12) and the type (byte at 16).
    uint8_t rows[kProcessPageRows * kCostItemRowBytes] = {};
    PageGrid grid;
    uint8_t settings[416] = {};
    float storedDiscount = 0.0f;
    uint8_t figures[kCpFiguresBytes] = {};
};
// The grid callbacks receive a row and column but no page, so they reach the rows through this one
// static instance. Two cost pages open at once would share it.
CostPageState& CostPage() {
    static CostPageState state;
    return state;
}
const win32::ResetRegistration kResetCostPage([] { CostPage() = CostPageState{}; });

uint8_t* WorkingHeader() { return ObjectDialogWorkingData().processHeader; }
// The row number is not checked here; callers must keep it from 0 to kProcessPageRows - 1.
uint8_t* CostRow(int32_t n) { return CostPage().rows + n * kCostItemRowBytes; }

void ClearCostRow(int32_t n) {
    std::memset(CostRow(n), 0, kCostItemRowBytes);
    // Set after the clearing, which would otherwise leave the row with type 0, a real choice that
    // CommitCostItemRows would accept.
    CostRow(n)[16] = kNoKind;
}

// Packs the amount as a float at 0 and its currency at 4, the same layout that RefreshCostFigures
// uses for its addition.
void ShowAmount(HWND page, int id, float amount, int32_t currency) {
    uint8_t value[kAmountBytes] = {};
    bytes::store_f32(value, 0, amount);
    bytes::store_i32(value, 4, currency);
    char text[128] = {};
    FormatTypedValue(9, value, text, 0);
    SetItemText(page, id, text);
}

std::string ResourceNameOf(int32_t key) {
    if (key == 0) return {};
    char name[256] = {};
    int32_t attachment = 0;
    GetResourceNameAndKind(key, name, &attachment);
    return TrimmedText(name);
}

std::string CostCellText(int32_t row, int32_t column) {
    const uint8_t* r = CostRow(row);
    switch (column) {
    case 0: return ResourceNameOf(bytes::load_i32(r, 4));
    case 1:
    case 2: {
        // The columns run against the storage order: column 1 (Num.Req.) is the float at 12 and
        // column 2 (Burden) the one at 8. Zero is shown as blank.
        const float value = bytes::load_f32(r, column == 1 ? 12 : 8);
        return value != 0.0f ? TypedNumberText(value) : std::string();
    }
    case 3: return r[16] <= 1 ? MainString(1700 + r[16]) : std::string();
    default: return {};
    }
}

int32_t LeaveCostCell(int32_t row, int32_t column, const std::string& typed) {
    const PageGrid& g = CostPage().grid;
    uint8_t* r = CostRow(row);
    if (column == 0 || column == 3) {
        int32_t key = 0;
        // Blank text, or text that matches no entry of the column's list, is accepted but leaves
        // the key in the row as it was.
        if (!TrimmedText(typed).empty() && FindPageGridEntry(g, column, typed, &key)) {
            if (column == 0) bytes::store_i32(r, 4, key);
            else r[16] = static_cast<uint8_t>(key);
        }
        return 0;
    }
    // The shown number left as it was: its formatted text may be longer than a typed one.
    if (typed == CostCellText(row, column)) return 0;
    // Loaded first because CheckCostItemCell accepts blank text without setting the value: a cell
    // that held 2.5 and was emptied is stored as 2.5 again.
    float value = bytes::load_f32(r, column == 1 ? 12 : 8);
    if (const int32_t code = CheckCostItemCell(column, typed, &value)) return code;
    bytes::store_f32(r, column == 1 ? 12 : 8, value);
    return 0;
}

void PickCostCell(int32_t row, int32_t column, int32_t key) {
    // The key comes from the list set for the column: a resource key for column 0, or 0 or 1 for
    // the type, which fits the row's single byte.
    if (column == 0) bytes::store_i32(CostRow(row), 4, key);
    else if (column == 3) CostRow(row)[16] = static_cast<uint8_t>(key);
    RepaintPageGrid(CostPage().grid);
}

// The resources that are not roles, offered in column 0.
void ReloadCostResources(HWND page, bool keepCell) {
    std::vector<PageGridEntry> entries;
    WalkTableInIndexOrder(3, 0, [&](const uint8_t* r) {
        if (r[40] != 2) entries.push_back({bytes::load_i32(r, 0), StoredText(r, 4, 35)});
    });
    PageGrid& g = CostPage().grid;
    SetPageGridList(g, 0, std::move(entries));
    BindPageGrid(g, page, keepCell);
}

void FillCostRows() {
    // Clearing every row first gives the unused ones the no-type mark and removes items left from
    // an earlier fill.
    for (int32_t n = 0; n < kProcessPageRows; ++n) ClearCostRow(n);
    int32_t row = 0;
    for (const CostRecordImage& record : ProcessPageRecordState().costs) {
        if (row >= kProcessPageRows) break;
        const uint8_t* c = record.data();
        // Role usage shares the list with the cost items but takes no grid row. Skipping it before
        // the row number advances keeps the shown items together from row 0.
        if (c[26] != 0) continue;
        uint8_t* r = CostRow(row++);
        bytes::store_i32(r, 0, bytes::load_i32(c, 0));
        bytes::store_i32(r, 4, bytes::load_i32(c, 4));
        // The record keeps burden at 13 and number required at 9, while the row has them at 8 and
        // 12; CommitCostItemRows does the reverse mapping.
        bytes::store_f32(r, 8, bytes::load_f32(c, 13));
        bytes::store_f32(r, 12, bytes::load_f32(c, 9));
        r[16] = c[17];
    }
}

void PrepareCostGrid(HWND page) {
    auto& s = CostPage();
    PageGrid& g = s.grid;
    g.control = kCpGrid;
    g.rowCount = kProcessPageRows;
    g.rowBytes = kCostItemRowBytes;
    // The grid gets the address of the page's own rows, so the callbacks below and
    // CommitCostItemRows work on the same bytes without copying.
    g.rows = s.rows;
    g.text = CostCellText;
    g.leave = LeaveCostCell;
    g.clear = ClearCostRow;
    g.pick = PickCostCell;
    const PageGridColumn columns[] = {{"Resource Name", 35, 35, true, true, 0},
                                      {"Num.Req.", 10, 10, false, false, 0},
                                      {"Burden(%)", 10, 10, false, false, 0},
                                      {"Type", 10, 10, true, false, 8}};
    DefinePageGridColumns(g, columns, 4);
    // These are the same strings CostCellText shows for types 0 and 1, so the displayed text can
    // be found again in the list when the cell is left.
    SetPageGridList(g, 3, {{0, MainString(1700)}, {1, MainString(1701)}});
    ReloadCostResources(page, false);
    FillCostRows();
    RepaintPageGrid(g);
}

// Why the process cost shows nothing (or 0): the page would otherwise stay silent about it.
constexpr char kNoReportReason[] =
    "Process Cost: none yet; Calc.Ave. works it out from this process's simulated cases (the Total Cost waits for it).";
constexpr char kNoRoleReason[] = "Process Cost: 0, because no task has a role assigned (the task's staff page assigns one).";

// Byte 26 divides the one cost list: 0 is an item for the grid, anything else is the usage of a
// role.
bool HasRoleUsage() {
    for (const CostRecordImage& c : ProcessPageRecordState().costs)
        if (c[26] != 0) return true;
    return false;
}

// Works out the figures from the cost list and the header copy, not from the grid, so rows edited
// since the last commit do not count yet. Reset affects only which burden percentage is shown; the
// header takes it over at validation.
void RefreshCostFigures(HWND page, bool reset) {
    auto& s = CostPage();
    SetItemText(page, kCpNoFiguresReason, "");
    std::memset(s.figures, 0, sizeof s.figures);
    const uint8_t* h = WorkingHeader();
    const int32_t currency = OrgValues().currentCurrency;
    float indirect = 0.0f, oneTime = 0.0f;
    for (const CostRecordImage& c : ProcessPageRecordState().costs) {
        if (c[26] != 0) continue;
        // Type 0 goes into the indirect cost, worked out with the process volume and its unit;
        // type 1 goes into the one-time cost, which does not depend on the volume. A record with
        // another type adds to neither.
        if (c[17] == 0) AddRoleCostShare(c, &indirect, bytes::load_f32(h, kHdrVolume), h[kHdrVolumeUnit]);
        else if (c[17] == 1) AddPercentCostShare(c, &oneTime);
    }
    ShowAmount(page, kCpIndirectCost, indirect, currency);
    // The cost items' figures need no simulation: ReCalculate shows them whatever the process cost.
    ShowAmount(page, kCpOneTimeCost, oneTime, currency);
    // For header kind 2 the cost is computed directly, so the averaging button and labels have no
    // use. Other kinds depend on the simulation report, and a nonzero answer means that it gave no
    // figures.
    if (h[kHdrKind] == 2) {
        for (int id : {kCpCalcAverage, kCpCostAverageLabel, kCpBurdenAverageLabel}) ShowItem(page, id, false);
        ComputeProcessCostTotals(s.figures);
        if (!HasRoleUsage()) SetItemText(page, kCpNoFiguresReason, kNoRoleReason);
    } else if (ReadSimulatedCostFromReport(s.figures) != 0) {
        // No figure from an earlier report stays shown as if it were this process's.
        SetItemText(page, kCpProcessCost, "");
        SetItemText(page, kCpTotalCost, "");
        SetItemText(page, kCpNoFiguresReason, kNoReportReason);
        // Without figures neither a total nor a burden percentage can be worked out, so the burden
        // field keeps its present text.
        return;
    }
    const float cost = bytes::load_f32(s.figures, 44);
    const int32_t costCurrency = bytes::load_i32(s.figures, 48);
    ShowAmount(page, kCpProcessCost, cost, costCurrency);
    uint8_t left[kAmountBytes] = {}, right[kAmountBytes] = {}, total[kAmountBytes] = {};
    bytes::store_f32(left, 0, cost);
    bytes::store_i32(left, 4, costCurrency);
    bytes::store_f32(right, 0, indirect);
    bytes::store_i32(right, 4, currency);
    // The process cost carries its own currency, which need not be the current one used for the
    // indirect cost. The typed addition gets both currencies, where adding the bare floats would
    // ignore them.
    OperateAmountAmount(typed_operator::Add, left, right, total);
    ShowAmount(page, kCpTotalCost, bytes::load_f32(total, 0), bytes::load_i32(total, 4));
    const float stored = bytes::load_f32(h, kHdrBurden);
    // A stored burden of 0 counts as not set. With 12.5 stored the field shows 12.5, but after
    // Reset, or with 0 stored, it shows the calculated percentage.
    SetItemText(page, kCpBurden, TypedNumberText(stored != 0.0f && !reset ? stored : ProcessBurdenPercentage(h, s.figures)));
}

void InitCostPage(HWND page) {
    auto& s = CostPage();
    uint8_t* h = WorkingHeader();
    ReadOrgSettings(s.settings);
    // Taken before the range check, so that StoreCostItems compares with what was really stored: a
    // bad rate replaced by 0 then counts as a change.
    s.storedDiscount = bytes::load_f32(s.settings, kOrgDiscount);
    // A bad stored rate is only shown as 0 here; the save writes it when the rate changed.
    if (IsOutOfFloatRange(s.storedDiscount)) bytes::store_f32(s.settings, kOrgDiscount, 0.0f);
    SetItemText(page, kCpDiscount, TypedNumberText(bytes::load_f32(s.settings, kOrgDiscount)));
    ShowProcessKindLabels(page);
    SendDlgItemMessageA(page, kCpPaybackUnit, CB_RESETCONTENT, 0, 0);
    // The string number is 570 plus the unit, which is how the stored unit is turned back into its
    // text below: unit 5 gives string 575.
    const std::pair<UINT, int32_t> units[] = {{575, 5}, {576, 6}, {570, 0}, {571, 1}};
    for (const auto& [id, unit] : units) AddKeyed(page, kCpPaybackUnit, MainString(id), unit);
    SetItemText(page, kCpBurden, TypedNumberText(bytes::load_f32(h, kHdrBurden)));
    SetItemText(page, kCpPayback, TypedNumberText(bytes::load_f32(h, kHdrPayback)));
    const std::string unit = MainString(570 + h[kHdrPaybackUnit]);
    // The entry is looked up by text. If the text is empty or not in the combo, CB_ERR (-1) is
    // passed on and leaves nothing selected.
    const LRESULT at = unit.empty() ? CB_ERR
                                    : SendDlgItemMessageA(page, kCpPaybackUnit, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(unit.c_str()));
    SendDlgItemMessageA(page, kCpPaybackUnit, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    ShowItem(page, kCpRowHeight, false);
    PrepareCostGrid(page);
}

void PaintCostPage(HWND page) {
    static const int32_t kFramed[] = {1005, 1004, 1022, 1008, 1009, 733, 1238};
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint are needed even though only frames are drawn; without them the
    // update region stays invalid and WM_PAINT keeps coming.
    HDC dc = BeginPaint(page, &ps);
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
}

void RunCostRowApplication(HWND page) {
    const int32_t row = PageGridCurrentRow(CostPage().grid);
    if (row < 0 || row >= kProcessPageRows) return;
    const int32_t resource = bytes::load_i32(CostRow(row), 4);
    char name[256] = {};
    int32_t attachment = 0;
    // Only a resource of kind 3 is run; an empty row or another kind of resource does nothing and
    // gives no message.
    if (resource != 0 && GetResourceNameAndKind(resource, name, &attachment) == 3) RunTaskApplication(GetParent(page), resource);
}

// A percentage field (20 characters at most, written back trimmed): 0 with the value, else the code.
int32_t ReadPercentField(HWND page, int id, bool wholePrefixFirst, float* value) {
    *value = 0.0f;
    std::string text = TrimmedText(ItemText(page, id, 69));
    // Each refusal puts the focus in the field, so the user is at the faulty entry once the
    // message is closed.
    const auto refuse = [&](int32_t code) {
        if (HWND edit = Item(page, id)) SetFocus(edit);
        return code;
    };
    if (text.empty()) return 0;
    if (text.size() > 20) return refuse(62);
    if (wholePrefixFirst) {
        size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
        long whole = 0;
        // The loop stops once the number passes 1000, so a long run of digits cannot overflow:
        // 999999 ends at 9999, and no input gets beyond 10009.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && whole <= 1000) {
            whole = whole * 10 + (text[at++] - '0');
        }
        if (text[0] == '-') whole = -whole;
        // Checking the leading digits before the parse lets the range code win over the syntax
        // code: 150abc answers 1140 here, without reaching the parser and its code 64.
        if (whole < 0 || whole > 100) return refuse(1140);
    }
    SetItemText(page, id, text);
    double parsed = 0;
    if (ParseCurrencyAmount(text.data(), &parsed) != 0) return refuse(64);
    // The whole part alone would let 100.5 or -0.5 through.
    if (parsed < 0.0 || parsed > 100.0) return refuse(1140);
    *value = static_cast<float>(parsed);
    return 0;
}

}  // namespace process_cost_page_impl

// Points at the live rows, kProcessPageRows of kCostItemRowBytes each. Edits appear in them at
// once, before CommitCostItemRows has checked them.
uint8_t* CostItemRows() { return process_cost_page_impl::CostPage().rows; }

// Gives the page's own copy of the rate, so after validation it is the typed one even if nothing
// has been saved. Before the page is first set up it is 0.
float CostPageDiscountRate() {
    return bytes::load_f32(process_cost_page_impl::CostPage().settings, process_cost_page_impl::kOrgDiscount);
}

// Changes the value only when the text passes every check; blank text answers 0 and leaves it
// alone, so the caller must supply a starting value.
int32_t CheckCostItemCell(int32_t column, const std::string& text, float* value) {
    const std::string trimmed = TrimmedText(text);
    if (trimmed.empty()) return 0;
    // The length is tested before the number, so 1234.56 with its seven characters answers 141
    // whatever the column.
    if (trimmed.size() > 6) return 141;
    std::string parsedText = trimmed;
    double parsed = 0;
    if (ParseCurrencyAmount(parsedText.data(), &parsed) != 0) return 140;
    // The limit itself is allowed: 8760 passes, 8760.5 answers 140.
    if (column == 1 && parsed > 8760.0) return 140;
    if (column == 2 && (parsed < 0.0 || parsed > 100.0)) return 1140;
    *value = static_cast<float>(parsed);
    return 0;
}

// Checks the whole grid before changing anything, so a refusal leaves the cost list as it was. The
// codes are 117 for a gap, 20 for a missing type and 60 for a repeated item.
int32_t CommitCostItemRows() {
    using namespace process_cost_page_impl;
    const auto resourceOf = [](int32_t n) { return bytes::load_i32(CostRow(n), 4); };
    const auto kindOf = [](int32_t n) { return CostRow(n)[16]; };
    int32_t filled = 0;
    while (filled < kProcessPageRows && resourceOf(filled) != 0) ++filled;
    // With resources in rows 0, 1 and 3, the filled count stops at 2 and row 3 answers 117.
    for (int32_t n = filled; n < kProcessPageRows; ++n) {
        if (resourceOf(n) != 0) return 117;
    }
    for (int32_t n = 0; n < filled; ++n) {
        if (kindOf(n) == kNoKind) return 20;
        for (int32_t later = n + 1; later < filled; ++later) {
            // Resource and type together identify an item: resource 7 may appear once with type 0
            // and once with type 1, but not twice with the same type.
            if (resourceOf(later) == resourceOf(n) && kindOf(later) == kindOf(n)) return 60;
        }
    }
    // The new images start zeroed, so byte 26 stays 0 and marks them as cost items, not role
    // usage.
    std::vector<CostRecordImage> shown(static_cast<size_t>(filled));
    for (int32_t n = 0; n < filled; ++n) {
        uint8_t* c = shown[static_cast<size_t>(n)].data();
        const uint8_t* r = CostRow(n);
        // The key goes along so that StoreCostItems updates the existing record; a new row has 0
        // here and is added.
        bytes::store_i32(c, 0, bytes::load_i32(r, 0));
        bytes::store_i32(c, 4, bytes::load_i32(r, 4));
        bytes::store_f32(c, 9, bytes::load_f32(r, 12));
        bytes::store_f32(c, 13, bytes::load_f32(r, 8));
        c[17] = r[16];
    }
    ReplaceShownCostRecords(false, std::move(shown));
    return 0;
}

// Replaces one half of the shared list, chosen by roleUsage, and keeps the other half in its
// order. Records past the last grid row were never shown, so they are carried over behind the new
// ones; otherwise a commit would drop them and the save would delete them.
void ReplaceShownCostRecords(bool roleUsage, std::vector<CostRecordImage> shown) {
    std::vector<CostRecordImage>& list = ProcessPageRecordState().costs;
    std::vector<CostRecordImage> rebuilt, beyond;
    rebuilt.reserve(list.size() + shown.size());
    int32_t seen = 0;
    for (const CostRecordImage& c : list) {
        if ((c[26] != 0) != roleUsage) rebuilt.push_back(c);
        else if (seen++ >= kProcessPageRows) beyond.push_back(c);
    }
    rebuilt.insert(rebuilt.end(), shown.begin(), shown.end());
    rebuilt.insert(rebuilt.end(), beyond.begin(), beyond.end());
    list = std::move(rebuilt);
}

int32_t ReadCostPageFields(HWND page) {
    using namespace process_cost_page_impl;
    auto& s = CostPage();
    uint8_t* h = WorkingHeader();
    float value = 0.0f;
    // Reading stops at the first bad field, and fields read before it have already gone into the
    // working data.
    if (const int32_t code = ReadPercentField(page, kCpDiscount, true, &value)) return code;
    bytes::store_f32(s.settings, kOrgDiscount, value);
    if (const int32_t code = ReadPercentField(page, kCpBurden, false, &value)) return code;
    bytes::store_f32(h, kHdrBurden, value);
    // Cleared first, so that no part of the old duration remains if the reader leaves something
    // unwritten.
    bytes::store_f32(h, kHdrPayback, 0.0f);
    h[kHdrPaybackUnit] = 0;
    return ReadDurationControlsBelowLimit(page, kCpPayback, kCpPaybackUnit, h + kHdrPayback);
}

// Brings the cost table in line with the list: removed items are deleted, kept ones updated and
// new ones added, then the discount rate is written if it changed. The first failure skips all the
// later steps and is returned.
int32_t StoreCostItems() {
    using namespace process_cost_page_impl;
    auto& s = CostPage();
    std::vector<CostRecordImage>& list = ProcessPageRecordState().costs;
    const auto held = [&](int32_t key) -> uint8_t* {
        for (CostRecordImage& c : list) {
            // Key 0 means not stored yet and must never match, and role usage is passed over
            // because this page saves only cost items.
            if (key != 0 && c[26] == 0 && bytes::load_i32(c.data(), 0) == key) return c.data();
        }
        return nullptr;
    };
    std::vector<std::vector<uint8_t>> stored;
    // Works from a copy of the table, so deleting records does not disturb the walk, and both
    // loops see the same starting state.
    CopyRecordsInIndexOrder(kCostTable, 0, stored);
    int32_t status = 0;
    for (const auto& r : stored) {
        if (status != 0) break;
        // The size is tested first because byte 26 and the key are read from the record straight
        // after.
        if (r.size() < std::tuple_size_v<CostRecordImage> || r[26] != 0 || held(bytes::load_i32(r.data(), 0))) continue;
        status = WriteRepoRecordLocked(repo_write::Delete, kCostTable, r.data());
    }
    for (const auto& r : stored) {
        if (status != 0) break;
        if (r.size() < std::tuple_size_v<CostRecordImage> || r[26] != 0) continue;
        if (const uint8_t* c = held(bytes::load_i32(r.data(), 0))) status = WriteRepoRecordLocked(repo_write::Update, kCostTable, c);
    }
    // New items take consecutive keys; each row keeps its item's key, so a second Apply updates it.
    int32_t next = 0, row = 0;
    for (CostRecordImage& record : list) {
        if (status != 0) break;
        uint8_t* c = record.data();
        if (c[26] != 0) continue;
        // Counts every cost item, also those skipped just below, so that the number stays equal to
        // the item's grid row when the new key is written back.
        const int32_t at = row++;
        if (bytes::load_i32(c, 0) != 0 || bytes::load_i32(c, 4) == 0) continue;
        next = next == 0 ? NextRepoKey(kCostTable) : next + 1;
        bytes::store_i32(c, 0, next);
        status = WriteRepoRecordLocked(repo_write::Add, kCostTable, c);
        // Taking the key back makes the item count as new at the next attempt; otherwise it would
        // be skipped here and never added.
        if (status != 0) bytes::store_i32(c, 0, 0);
        else if (at < kProcessPageRows && bytes::load_i32(CostRow(at), 0) == 0) bytes::store_i32(CostRow(at), 0, next);
    }
    if (status != 0) return status;
    const float rate = bytes::load_f32(s.settings, kOrgDiscount);
    // Compares bits, not values: -0.0 and 0.0 count as different, while a NaN matches its own
    // copy.
    if (std::memcmp(&rate, &s.storedDiscount, sizeof rate) == 0) return 0;
    // Only the rate goes into the settings as they stand now.
    uint8_t settings[416] = {};
    if (ReadOrgSettings(settings) != 0) return 1;
    bytes::store_f32(settings, kOrgDiscount, rate);
    status = WriteOrgSettings(settings);
    // The written rate becomes the new point of comparison, so a second Apply with the same rate
    // writes nothing.
    if (status == 0) s.storedDiscount = rate;
    return status;
}

// Validation moves the controls and the grid into the working data, and saving writes from there
// without reading the controls, so PageSave relies on an earlier PageValidate. The host gets its
// verdict through AnswerPageHost (0 to go on, 1 to stop); TRUE only says that the message was
// handled.
INT_PTR TabPatCostDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace process_cost_page_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG: InitCostPage(page); return TRUE;
    case WM_PAINT: PaintCostPage(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    // Returning 0 leaves the colours to the default dialog handling.
    case WM_CTLCOLORSTATIC: return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        case kCpInsertRow:
        case kCpDeleteRow: ForwardToPageGrid(page, CostPage().grid, LOWORD(wParam)); return TRUE;
        case kCpReset: RefreshCostFigures(page, true); return TRUE;
        case kCpCalcAverage:
            ShowCalcAverageDialog(GetParent(page), CurrentProcessId(), -1);
            RefreshCostFigures(page, false);
            return TRUE;
        case kCpRecalculate:
            // If the open cell or the rows are refused, the list stays unchanged and the figures
            // come from the last accepted items.
            if (EndPageGridEdit(CostPage().grid)) CommitCostItemRows();
            RefreshCostFigures(page, false);
            return TRUE;
        case kCpResource:
        case kCpApplication:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            OpenTaskPageSheet(GetParent(page), LOWORD(wParam) == kCpResource ? TaskSheet::Resources : TaskSheet::Applications);
            // The sheet may have changed the resources, so the column's choices are read again.
            ReloadCostResources(page, true);
            return TRUE;
        case kCpRun:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            RunCostRowApplication(page);
            return TRUE;
        default: return FALSE;
        }
    case opm::PageActivated:
        ShowProcessKindLabels(page);
        RefreshCostFigures(page, false);
        return TRUE;
    case opm::PageValidate: {
        // Must come first: text still being typed in a cell is not yet in the rows that the commit
        // reads.
        if (!EndPageGridEdit(CostPage().grid)) {
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        int32_t code = CommitCostItemRows();
        if (code == 0) code = ReadCostPageFields(page);
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreCostItems();
        ShowPageWriteFailure(GetParent(page), status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ReleasePageGrid(CostPage().grid);
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace process_cost_page_impl {

// The averaging button and its two labels start visible here, because RefreshCostFigures only ever
// hides them.
const DialogItem kCostPageItems[] = {
    {1022, "Static", "", 0, 7, 4, 150, 10},
    {1005, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 160, 2, 210, 12},
    {IDC_STATIC, "Static", "Per Process Cost", 0, 7, 20, 80, 10},
    {IDC_STATIC, "Static", "Process Cost", 0, 7, 32, 60, 10},
    {kCpProcessCost, "Static", "", 0, 70, 32, 80, 10},
    {kCpCostAverageLabel, "Static", "(Weighted Average)", 0, 70, 42, 80, 10},
    {IDC_STATIC, "Static", "Indirect Cost", 0, 7, 54, 60, 10},
    {kCpIndirectCost, "Static", "", 0, 70, 54, 80, 10},
    {IDC_STATIC, "Static", "Total Cost", 0, 7, 66, 60, 10},
    {kCpTotalCost, "Static", "", 0, 70, 66, 80, 10},
    {IDC_STATIC, "Static", "One Time Cost", 0, 7, 78, 60, 10},
    {kCpOneTimeCost, "Static", "", 0, 70, 78, 80, 10},
    {IDC_STATIC, "Static", "Burden Percentage", 0, 190, 20, 80, 10},
    {kCpBurden, "Edit", "", ES_AUTOHSCROLL, 275, 18, 50, 12},
    {kCpReset, "Button", "Re&set", BS_PUSHBUTTON, 330, 18, 40, 14},
    {kCpBurdenAverageLabel, "Static", "(Weighted Average)", 0, 275, 32, 80, 10},
    {IDC_STATIC, "Static", "Payback Duration", 0, 190, 46, 80, 10},
    {kCpPayback, "Edit", "", ES_AUTOHSCROLL, 275, 44, 40, 12},
    {kCpPaybackUnit, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 318, 44, 52, 80},
    {IDC_STATIC, "Static", "Discount Rate", 0, 190, 62, 80, 10},
    {kCpDiscount, "Edit", "", ES_AUTOHSCROLL, 275, 60, 40, 12},
    {IDC_STATIC, "Static", "%", 0, 318, 62, 10, 10},
    {kCpNoFiguresReason, "Static", "", 0, 155, 74, 215, 17},
    {IDC_STATIC, "Static", "Additional Costs", 0, 7, 92, 80, 10},
    {.id = kCpRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 90, .cx = 20, .cy = 12, .hidden = true},
    {kCpGrid, "FormClass", "", WS_BORDER, 7, 104, 362, 74},
    {kCpDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 7, 182, 52, 14},
    {kCpCalcAverage, "Button", "Calc.Ave.", BS_PUSHBUTTON, 63, 182, 44, 14},
    {kCpRecalculate, "Button", "ReCalculate", BS_PUSHBUTTON, 111, 182, 50, 14},
    {kCpApplication, "Button", "A&pplication", BS_PUSHBUTTON, 205, 182, 52, 14},
    {kCpResource, "Button", "&Resource", BS_PUSHBUTTON, 261, 182, 52, 14},
    {kCpRun, "Button", "R&un", BS_PUSHBUTTON, 317, 182, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 261, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace process_cost_page_impl

void RegisterProcessCostPageTemplate(HINSTANCE instance) {
    using namespace process_cost_page_impl;
    // Taking the count from the array keeps it right when a control is added.
    RegisterObjectPageTemplate(instance, "TABPATCOST", kCostPageItems, std::size(kCostPageItems));
}
