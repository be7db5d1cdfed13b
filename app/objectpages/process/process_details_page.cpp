// The process details page: the object counts, the process volume, the procedure of the process and
// the grid of role-usage records (cost records of kind 1). Made before the cost page, it recomputes
// the role-usage records of the process and loads every cost record into the block both pages use.
// Only the roles the process itself assigns can be edited; rows merged from sub-processes stay as
// they are, and the save only updates records, never adds or deletes them.
#include "app/objectpages/process/process_cost_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_text.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/calendar_hours.h"
#include "app/objectpages/choice_services.h"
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
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace process_details_page_impl {
using namespace process_page_controls;

enum DetailsControl : int {
    kDpMultiProcedure = 1038, kDpProcedure = 287, kDpProcedures = 1030, kDpVolume = 1008, kDpVolumeUnit = 1009,
    kDpGrid = 9002, kDpRowHeight = 450, kDpInsertRow = 141, kDpDeleteRow = 142,
};
constexpr size_t kDpHdrVolume = 326;
constexpr size_t kDpHdrVolumeUnit = 330;
constexpr size_t kDpRecMultiProcedure = 629;
constexpr size_t kDpRecProcedure = 630;
constexpr int32_t kDpCostTable = 86;

struct DetailsPageState {
    uint8_t rows[kProcessPageRows * kRoleUsageRowBytes] = {};
    PageGrid grid;
};
DetailsPageState& DetailsPage() {
    static DetailsPageState state;
    return state;
}
const win32::ResetRegistration kResetDetailsPage([] { DetailsPage() = DetailsPageState{}; });

uint8_t* DetailsHeader() { return ObjectDialogWorkingData().processHeader; }
uint8_t* DetailsRecord() { return ObjectDialogWorkingData().processRecord; }
uint8_t* UsageRow(int32_t n) { return DetailsPage().rows + n * kRoleUsageRowBytes; }

std::string UsageCellText(int32_t row, int32_t column) {
    const uint8_t* r = UsageRow(row);
    if (column == 0) {
        const int32_t role = bytes::load_i32(r, 4);
        if (role == 0) return {};
        char name[256] = {};
        int32_t attachment = 0;
        GetResourceNameAndKind(role, name, &attachment);
        return TrimmedText(name);
    }
    const float value = bytes::load_f32(r, column == 1 ? 8 : 12);
    return value != 0.0f ? TypedNumberText(value) : std::string();
}

int32_t LeaveUsageCell(int32_t row, int32_t column, const std::string& typed) {
    if (column == 0 || typed == UsageCellText(row, column)) return 0;
    uint8_t* r = UsageRow(row);
    float value = bytes::load_f32(r, column == 1 ? 8 : 12);
    if (const int32_t code = CheckRoleUsageCell(column, typed, OrgValues().digits, &value)) return code;
    bytes::store_f32(r, column == 1 ? 8 : 12, value);
    return 0;
}

void ClearUsageRow(int32_t n) { std::memset(UsageRow(n), 0, kRoleUsageRowBytes); }

// Whether a role assignment of the current process (table 21) uses the role.
bool ProcessAssignsRole(int32_t role) {
    std::vector<std::vector<uint8_t>> found;
    return FindRecordsLocked(21, 3, role, found) && !found.empty();
}

void FillUsageRows() {
    for (int32_t n = 0; n < kProcessPageRows; ++n) ClearUsageRow(n);
    int32_t row = 0;
    float yearly = -1.0f;
    for (const CostRecordImage& record : ProcessPageRecordState().costs) {
        if (row >= kProcessPageRows) break;
        const uint8_t* c = record.data();
        if (c[26] == 0) continue;
        uint8_t* r = UsageRow(row++);
        bytes::store_i32(r, 0, bytes::load_i32(c, 0));
        bytes::store_i32(r, 4, bytes::load_i32(c, 4));
        const float used = bytes::load_f32(c, 18);
        bytes::store_f32(r, 8, used != 0.0f ? used : 100.0f);
        float hours = bytes::load_f32(c, 22);
        if (hours == 0.0f) {
            if (yearly < 0.0f) yearly = OrgYearlyWorkingHours();
            hours = yearly;
        }
        bytes::store_f32(r, 12, hours);
    }
}

void PrepareUsageGrid(HWND page) {
    auto& s = DetailsPage();
    PageGrid& g = s.grid;
    g.control = kDpGrid;
    g.rowCount = kProcessPageRows;
    g.rowBytes = kRoleUsageRowBytes;
    g.rows = s.rows;
    g.askBeforeMove = true;
    g.text = UsageCellText;
    g.leave = LeaveUsageCell;
    g.clear = ClearUsageRow;
    const PageGridColumn columns[] = {{"Role Name", 35, 35, true, false, 0},
                                      {"% Used", 10, 10, false, false, 0},
                                      {"Hours(Y)", 10, 10, false, false, 0}};
    DefinePageGridColumns(g, columns, 3);
    BindPageGrid(g, page, false);
    FillUsageRows();
    RepaintPageGrid(g);
}

void ShowDetailsCounts(HWND page) {
    static const std::pair<int, size_t> kCounts[] = {{791, 420}, {792, 424}, {793, 416}, {794, 436},
                                                     {795, 440}, {796, 444}, {797, 428}};
    for (const auto& [id, at] : kCounts) SetItemText(page, id, std::to_string(bytes::load_i32(DetailsRecord(), at)));
}

void ApplyMultiProcedure(HWND page) {
    const bool multi = IsChecked(page, kDpMultiProcedure);
    if (multi) SendDlgItemMessageA(page, kDpProcedure, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EnableItem(page, kDpProcedure, !multi);
}

// A blank entry and the procedures of kind 3 (table 78).
void FillProcedureCombo(HWND page) {
    SendDlgItemMessageA(page, kDpProcedure, CB_RESETCONTENT, 0, 0);
    AddKeyed(page, kDpProcedure, " ", 0);
    WalkTableInIndexOrder(78, 0, [&](const uint8_t* r) {
        if (r[40] == 3) AddKeyed(page, kDpProcedure, StoredText(r, 4, 35), bytes::load_i32(r, 0));
    });
}

void SelectProcedureByName(HWND page, const std::string& name) {
    if (name.empty()) return;
    const LRESULT at = SendDlgItemMessageA(page, kDpProcedure, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessageA(page, kDpProcedure, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string SelectedProcedureName(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, kDpProcedure, CB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    char text[256] = {};
    SendDlgItemMessageA(page, kDpProcedure, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

void InitDetailsPage(HWND page) {
    uint8_t* h = DetailsHeader();
    uint8_t* r = DetailsRecord();
    ShowProcessKindLabels(page);
    ShowDetailsCounts(page);
    FillProcedureCombo(page);
    SetCheck(page, kDpMultiProcedure, r[kDpRecMultiProcedure] != 0);
    ApplyMultiProcedure(page);
    const int32_t procedure = bytes::load_i32(r, kDpRecProcedure);
    if (procedure != 0 && !IsChecked(page, kDpMultiProcedure)) {
        std::vector<std::vector<uint8_t>> found;
        if (FindRecordsLocked(78, 0, procedure, found) && !found.empty()) SelectProcedureByName(page, StoredText(found[0].data(), 4, 35));
    }
    SendDlgItemMessageA(page, kDpVolumeUnit, CB_RESETCONTENT, 0, 0);
    const std::pair<UINT, int32_t> units[] = {{575, 5}, {576, 6}, {577, 7}, {570, 0}, {571, 1}, {572, 2}};
    for (const auto& [id, unit] : units) AddKeyed(page, kDpVolumeUnit, MainString(id), unit);
    SendDlgItemMessageA(page, kDpVolumeUnit, CB_SETCURSEL, 0, 0);
    if (IsOutOfFloatRange(bytes::load_f32(h, kDpHdrVolume))) bytes::store_f32(h, kDpHdrVolume, 0.0f);
    SetItemText(page, kDpVolume, TypedNumberText(bytes::load_f32(h, kDpHdrVolume)));
    const std::string unit = MainString(570 + h[kDpHdrVolumeUnit]);
    const LRESULT at = unit.empty() ? CB_ERR
                                    : SendDlgItemMessageA(page, kDpVolumeUnit, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(unit.c_str()));
    if (at >= 0) SendDlgItemMessageA(page, kDpVolumeUnit, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    ComputeProcessTotals(CurrentProcessId());
    LoadProcessCostRecords();
    ShowItem(page, kDpRowHeight, false);
    PrepareUsageGrid(page);
}

void PaintDetailsPage(HWND page) {
    static const int32_t kFramed[] = {1005, 1022, 791, 792, 793, 794, 795, 796, 797, 287, 1008, 1009};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
}

// The volume, the procedure and the grid: 0, the code, or -1 when the grid refused without one;
// `argument` the message's argument.
int32_t ValidateDetailsPage(HWND page, int32_t* argument) {
    uint8_t* h = DetailsHeader();
    uint8_t* r = DetailsRecord();
    bytes::store_f32(h, kDpHdrVolume, 0.0f);
    h[kDpHdrVolumeUnit] = 0;
    if (const int32_t code = ReadDurationControlsBelowLimit(page, kDpVolume, kDpVolumeUnit, h + kDpHdrVolume)) return code;
    const bool multi = IsChecked(page, kDpMultiProcedure);
    r[kDpRecMultiProcedure] = multi ? 1 : 0;
    const int32_t procedure = multi ? 0 : SelectedComboKey(page, kDpProcedure);
    bytes::store_i32(r, kDpRecProcedure, procedure);
    if (const int32_t other = FindPairedRecordId(bytes::load_i32(r, 0), procedure)) {
        *argument = other;
        return 739;
    }
    // A cell that refused has said why already.
    if (!EndPageGridEdit(DetailsPage().grid)) return -1;
    return CommitRoleUsageRows();
}

// With one procedure for the whole process its procedure links go, each noted in the change list.
int32_t DropProcedureLinks() {
    std::vector<std::vector<uint8_t>> links;
    CopyRecordsInIndexOrder(83, 0, links);
    for (const auto& link : links) {
        if (link.size() < 16 || link[12] != 3) continue;
        AppendProcessChange(31, bytes::load_i32(link.data(), 8));
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Delete, 83, link.data())) return status;
    }
    return 0;
}

}  // namespace process_details_page_impl

uint8_t* RoleUsageRows() { return process_details_page_impl::DetailsPage().rows; }

int32_t CheckRoleUsageCell(int32_t column, const std::string& text, int32_t digits, float* value) {
    std::string trimmed = TrimmedText(text);
    if (trimmed.empty()) return 0;
    if (trimmed.size() > static_cast<size_t>(digits + (column == 1 ? 4 : 8))) return 141;
    double parsed = 0;
    if (ParseCurrencyAmount(trimmed.data(), &parsed) != 0) return 140;
    if (column == 1 && (parsed < 0.0 || parsed > 100.0)) return 1133;
    if (column == 2 && parsed > 8760.0) return 1118;
    *value = static_cast<float>(parsed);
    return 0;
}

int32_t CommitRoleUsageRows() {
    using namespace process_details_page_impl;
    int32_t filled = 0;
    while (filled < kProcessPageRows && bytes::load_i32(UsageRow(filled), 4) != 0) ++filled;
    for (int32_t n = 0; n < filled; ++n) {
        if (!(bytes::load_f32(UsageRow(n), 12) > 0.0f)) return 1118;
        if (!(bytes::load_f32(UsageRow(n), 8) > 0.0f)) return 147;
    }
    std::vector<CostRecordImage> shown(static_cast<size_t>(filled));
    for (int32_t n = 0; n < filled; ++n) {
        uint8_t* c = shown[static_cast<size_t>(n)].data();
        const uint8_t* r = UsageRow(n);
        bytes::store_i32(c, 0, bytes::load_i32(r, 0));
        bytes::store_i32(c, 4, bytes::load_i32(r, 4));
        bytes::store_f32(c, 18, bytes::load_f32(r, 8));
        bytes::store_f32(c, 22, bytes::load_f32(r, 12));
        c[26] = 1;
    }
    ReplaceShownCostRecords(true, std::move(shown));
    return 0;
}

int32_t StoreRoleUsageRecords() {
    using namespace process_details_page_impl;
    std::vector<std::vector<uint8_t>> stored;
    CopyRecordsInIndexOrder(kDpCostTable, 0, stored);
    for (const auto& r : stored) {
        if (r.size() < std::tuple_size_v<CostRecordImage> || r[26] == 0) continue;
        const int32_t key = bytes::load_i32(r.data(), 0);
        for (const CostRecordImage& record : ProcessPageRecordState().costs) {
            const uint8_t* c = record.data();
            if (c[26] == 0 || bytes::load_i32(c, 0) != key) continue;
            if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kDpCostTable, c)) return status;
            break;
        }
    }
    return 0;
}

INT_PTR TabPatDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace process_details_page_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG: InitDetailsPage(page); return TRUE;
    case WM_PAINT: PaintDetailsPage(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kDpMultiProcedure: ApplyMultiProcedure(page); return TRUE;
        case IDOK:
        case IDCANCEL:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        case kDpInsertRow:
        case kDpDeleteRow: ForwardToPageGrid(page, DetailsPage().grid, LOWORD(wParam)); return TRUE;
        case kDpProcedures: {
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            const std::string selected = SelectedProcedureName(page);
            OpenTaskPageSheet(GetParent(page), TaskSheet::Procedures);
            FillProcedureCombo(page);
            SelectProcedureByName(page, selected);
            return TRUE;
        }
        default: return FALSE;
        }
    case kFormAskMoveMessage: {
        int32_t row = 0, column = 0;
        PageGridMoveTarget(wParam, &row, &column);
        const bool cellRefused = !EndPageGridEdit(DetailsPage().grid);
        int32_t code = 0;
        if (!cellRefused && column != 0 && row >= 0 && row < kProcessPageRows) {
            const int32_t role = bytes::load_i32(UsageRow(row), 4);
            if (role != 0 && !ProcessAssignsRole(role)) code = 1121;
        }
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, cellRefused || code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageActivated: ShowProcessKindLabels(page); return TRUE;
    case opm::PageValidate: {
        int32_t argument = 0;
        const int32_t code = ValidateDetailsPage(page, &argument);
        if (code > 0) ShowCatalogError(GetParent(page), code, argument);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        int32_t status = StoreRoleUsageRecords();
        if (status == 0 && DetailsRecord()[kDpRecMultiProcedure] == 0) status = DropProcedureLinks();
        ShowPageWriteFailure(GetParent(page), status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ReleasePageGrid(DetailsPage().grid);
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace process_details_page_impl {

const DialogItem kDetailsPageItems[] = {
    {1022, "Static", "", 0, 7, 4, 150, 10},
    {1005, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 160, 2, 210, 12},
    {IDC_STATIC, "Static", "Tasks", 0, 7, 20, 66, 10},
    {791, "Static", "", 0, 75, 20, 30, 10},
    {IDC_STATIC, "Static", "Decisions", 0, 7, 31, 66, 10},
    {792, "Static", "", 0, 75, 31, 30, 10},
    {IDC_STATIC, "Static", "Organization Units", 0, 7, 42, 66, 10},
    {793, "Static", "", 0, 75, 42, 30, 10},
    {IDC_STATIC, "Static", "Processes", 0, 7, 53, 66, 10},
    {794, "Static", "", 0, 75, 53, 30, 10},
    {IDC_STATIC, "Static", "Phis ", 0, 110, 20, 60, 10},
    {795, "Static", "", 0, 170, 20, 30, 10},
    {IDC_STATIC, "Static", "Resources", 0, 110, 31, 60, 10},
    {796, "Static", "", 0, 170, 31, 30, 10},
    {IDC_STATIC, "Static", "Ext. Processes", 0, 110, 42, 60, 10},
    {797, "Static", "", 0, 170, 42, 30, 10},
    {kDpMultiProcedure, "Button", "Multi Procedure", BS_AUTOCHECKBOX, 215, 20, 80, 10},
    {kDpProcedure, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 215, 32, 110, 100},
    {kDpProcedures, "Button", "&Procedures", BS_PUSHBUTTON, 328, 31, 42, 14},
    {IDC_STATIC, "Static", "Process volume", 0, 215, 52, 60, 10},
    {kDpVolume, "Edit", "", ES_AUTOHSCROLL, 278, 50, 40, 12},
    {kDpVolumeUnit, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 320, 50, 50, 100},
    {.id = kDpRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 66, .cx = 20, .cy = 12, .hidden = true},
    {kDpGrid, "FormClass", "", WS_BORDER, 7, 70, 362, 110},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 261, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace process_details_page_impl

void RegisterProcessDetailsPageTemplate(HINSTANCE instance) {
    using namespace process_details_page_impl;
    RegisterObjectPageTemplate(instance, "TABPATDET", kDetailsPageItems, std::size(kDetailsPageItems));
}
