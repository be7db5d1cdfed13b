// The procedure report dialog over the list dialog frame (painting, colours, the list mnemonic and
// the close step); it has no add or update mode. A lock refused at open ends the dialog: a report
// asked for without the details held could be written over by another window.
#include "libs/objectfields/procedure_report_dialog.h"

#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kReportTemplate = "PROCEDREP";
constexpr int32_t kReportDetailTable = 80, kReportProcedureTable = 78;
constexpr int32_t kReportWriteUpdate = 2;
constexpr int32_t kReportProcedureKind = 3;

namespace report_detail {
constexpr size_t size = 86;
// The two stamps take bytes 4 to 18 and 19 to 33, each with room for 14 digits and one more byte.
// The version field has one byte more than the five characters the dialog accepts.
constexpr size_t key = 0, created = 4, revised = 19, stamp_bytes = 15, state = 38, version = 43, version_bytes = 6;
}  // namespace report_detail

namespace reportc {
constexpr int kList = 401, kListLabel = 286, kName = 450, kVersion = 455, kCreated = 453, kRevised = 454,
              kState = 287, kCreate = 407, kCancel = 2;
}  // namespace reportc

// CheckProcedureReport returns these message numbers, and CreateProcedureReport shows them through
// the catalog. 0 is kept for a passed check.
constexpr int32_t kReportNoProcedure = 20, kReportBadDate = 702, kReportLongVersion = 1144;
constexpr size_t kReportVersionChars = 5, kReportDateChars = 40;
// The state names have consecutive string ids, 1420 to 1423. They are added in that order to an
// unsorted combo box, so the combo index is also the state byte stored in the record.
constexpr int32_t kReportStateStrings = 1420, kReportStateCount = 4, kReportProceduresString = 1403;

const ListTableLock kReportLocks[] = {{kReportDetailTable, 0}, {kReportDetailTable, 1}};
constexpr int32_t kReportFrames[] = {450, 451, 260, 704, 401, 0};

struct ProcedureReportState {
    ListDialogFrame frame;
    int32_t preselected = 0;
    int32_t procedure = 0;  // the chosen procedure
    int32_t result = 0;     // the procedure whose report is asked for
};

// The dialog procedure is started without a parameter, so the functions here share this one static
// state. It serves one dialog at a time, and RunProcedureReportDialog resets it before each run.
ProcedureReportState& Report() {
    static ProcedureReportState state;
    return state;
}

// Points into the frame's record buffer, which must already have its 86 bytes;
// RunProcedureReportDialog sizes it before the dialog opens. Resizing the vector would leave
// earlier pointers dangling.
uint8_t* ReportDetail() { return Report().frame.record.data(); }

// Reads at most `limit` characters and cuts longer text. The extra byte is for the terminating
// null, which GetDlgItemTextA counts in its buffer size.
std::string ReportText(HWND dialog, int id, int limit) {
    std::vector<char> text(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextA(dialog, id, text.data(), limit + 1);
    return text.data();
}

void ShowReportStamp(HWND dialog, int id, size_t offset) {
    // One byte more than the stored stamp, zeroed first, so the copy ends in a null even when all
    // 15 bytes are used.
    char stamp[report_detail::stamp_bytes + 1] = {};
    std::memcpy(stamp, ReportDetail() + offset, report_detail::stamp_bytes);
    char text[300] = {};
    LibraryHost().RequestFormatTypedValueForOutput(10, stamp, text, 0);
    SetDlgItemTextA(dialog, id, text);
}

// Load: the chosen procedure's details. A procedure whose details cannot be read shows what was
// typed, but its stored details are never written from another procedure's.
void LoadReportProcedure(HWND dialog) {
    auto& s = Report();
    const LRESULT at = SendDlgItemMessageA(dialog, reportc::kList, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives -1 without a selection; the fields and the chosen procedure then stay as
    // they are.
    if (at < 0) return;
    // LB_GETTEXTLEN gives -1 on an error, which the max turns into 0, so the buffer has at least
    // the byte for the null.
    std::vector<char> name(static_cast<size_t>(std::max<LRESULT>(0, SendDlgItemMessageA(dialog, reportc::kList, LB_GETTEXTLEN,
                                                                                          static_cast<WPARAM>(at), 0))) + 1, 0);
    SendDlgItemMessageA(dialog, reportc::kList, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.data()));
    SetDlgItemTextA(dialog, reportc::kName, TrimmedText(name.data()).c_str());
    s.procedure = LibraryHost().RequestGetListSelKey(dialog, reportc::kList);
    uint8_t* r = ReportDetail();
    const FoundHostRecords found = FindHostRecordsByKey(kReportDetailTable, 0, s.procedure);
    // The size test keeps the copy from reading past a shorter record. If nothing usable is found,
    // the buffer is cleared only when it belongs to another procedure. With key 12 in the buffer
    // and 15 chosen, it becomes an empty record with key 15; choosing 15 again leaves it alone.
    if (found.status == 0 && found.count() > 0 && found.recordSize >= report_detail::size) {
        std::memcpy(r, found.record(0), report_detail::size);
    } else if (bytes::load_i32(r, report_detail::key) != s.procedure) {
        std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
        bytes::store_i32(r, report_detail::key, s.procedure);
    }
    // A record without a creation stamp gets the current time, cut to 14 digits. This changes only
    // the buffer; the table gets it when Create writes the record.
    if (r[report_detail::created] == 0) {
        char digits[300] = {};
        LibraryHost().RequestMakeTimestampDigits(digits);
        bytes::store_text(r, report_detail::created, report_detail::stamp_bytes, std::string(digits, std::min<size_t>(14, std::strlen(digits))));
    }
    ShowReportStamp(dialog, reportc::kCreated, report_detail::created);
    ShowReportStamp(dialog, reportc::kRevised, report_detail::revised);
    SetDlgItemTextA(dialog, reportc::kVersion,
                    TrimmedText(bytes::load_text(r, report_detail::version, report_detail::version_bytes)).c_str());
    // The stored byte is used directly as the combo index. A value past the last entry leaves the
    // combo without a selection, and CheckProcedureReport then keeps the stored byte.
    SendDlgItemMessageA(dialog, reportc::kState, CB_SETCURSEL, r[report_detail::state], 0);
}

BOOL OpenProcedureReport(HWND dialog) {
    auto& s = Report();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kReportLocks), std::end(kReportLocks));
    // The locks must be listed in the frame before this call. On a refusal the dialog ends with
    // the result still 0, so no report is written.
    if (AcquireListDialog(s.frame, true) != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, 1);
        SetListChanged(1);
        EndDialog(dialog, 1);
        return TRUE;
    }
    char label[300] = {};
    LibraryHost().RequestLoadShortString(kReportProceduresString, label);
    SetDlgItemTextA(dialog, reportc::kListLabel, (std::string(label) + " Lis&t").c_str());
    LibraryHost().RequestLoadProcedureCombo(dialog, reportc::kList, kReportProcedureKind);
    for (int32_t i = 0; i < kReportStateCount; ++i) {
        char text[300] = {};
        LibraryHost().RequestLoadShortString(kReportStateStrings + i, text);
        SendDlgItemMessageA(dialog, reportc::kState, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // The list is searched by text, so the key is first turned into a name. LB_SELECTSTRING sends
    // no LBN_SELCHANGE, so the details have to be loaded by a direct call. An object without a
    // name, or one not in the list, leaves the dialog without a choice.
    if (s.preselected != 0) {
        char name[240] = {};
        LibraryHost().RequestGetRepoItemName(kReportProcedureTable, s.preselected, name, 0);
        if (name[0] != 0 &&
            SendDlgItemMessageA(dialog, reportc::kList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)) >= 0)
            LoadReportProcedure(dialog);
    }
    s.result = 0;
    return TRUE;
}

// A date edit: an empty one keeps the stored stamp.
int32_t ReadReportStamp(HWND dialog, int id, size_t offset) {
    const std::string typed = TrimmedText(ReportText(dialog, id, 300));
    if (typed.empty()) return 0;
    std::string stamp;
    // The length is tested before the text is parsed. A refused date leaves the stamp in the
    // record untouched.
    if (typed.size() > kReportDateChars || !ReadTypedDateTimeStamp(typed, &stamp)) return kReportBadDate;
    bytes::store_text(ReportDetail(), offset, report_detail::stamp_bytes, stamp);
    return 0;
}

// Moves the edits into the record buffer and returns 0 or a message number. `focus` is set ahead
// of each test, so on a failure it names the control to correct. Fields accepted before the
// failure are already in the buffer, but the table is written only after a 0.
int32_t CheckProcedureReport(HWND dialog, int* focus) {
    auto& s = Report();
    uint8_t* r = ReportDetail();
    *focus = reportc::kList;
    if (s.procedure == 0) return kReportNoProcedure;
    // Reading up to 69 characters lets an overlong version be refused instead of silently cut:
    // "1.2.34" has six characters and gives 1144. A shorter one is padded with blanks, so "1.2" is
    // stored as "1.2" and two blanks, which LoadReportProcedure trims again for display.
    std::string version = TrimmedText(ReportText(dialog, reportc::kVersion, 69));
    *focus = reportc::kVersion;
    if (version.size() > kReportVersionChars) return kReportLongVersion;
    version.resize(kReportVersionChars, ' ');
    bytes::store_text(r, report_detail::version, report_detail::version_bytes, version);
    *focus = reportc::kCreated;
    if (const int32_t n = ReadReportStamp(dialog, reportc::kCreated, report_detail::created)) return n;
    *focus = reportc::kRevised;
    if (const int32_t n = ReadReportStamp(dialog, reportc::kRevised, report_detail::revised)) return n;
    const LRESULT state = SendDlgItemMessageA(dialog, reportc::kState, CB_GETCURSEL, 0, 0);
    // Without a selection CB_GETCURSEL gives -1, and the stored state is kept.
    if (state >= 0) r[report_detail::state] = static_cast<uint8_t>(state);
    bytes::store_i32(r, report_detail::key, s.procedure);
    return 0;
}

// Close: a failing write-back keeps the dialog open (and a report already asked for).
void CloseProcedureReport(HWND dialog) {
    SetListChanged(1);
    // The table is written back only when this host value is not 0. On a failure the return comes
    // before the release, so the dialog stays open with its locks.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kReportDetailTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    // RunProcedureReportDialog releases the same frame again after the dialog has ended, so the
    // release has to accept a frame already given back.
    ReleaseListDialog(Report().frame);
    EndDialog(dialog, 1);
}

// Nothing is written until every field has passed its check. A failed check puts the focus on the
// control concerned, and a failed write leaves the dialog open for another try.
void CreateProcedureReport(HWND dialog) {
    int focus = 0;
    if (const int32_t n = CheckProcedureReport(dialog, &focus)) {
        LibraryHost().RequestShowCatalogError(dialog, n, 0);
        SetFocus(GetDlgItem(dialog, focus));
        return;
    }
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kReportWriteUpdate, kReportDetailTable, ReportDetail())) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    // Set only after the record was written, and before closing, because RunProcedureReportDialog
    // reads it once the dialog has ended.
    Report().result = Report().procedure;
    CloseProcedureReport(dialog);
}

BOOL ProcedureReportCommand(HWND dialog, int id, int code) {
    switch (id) {
    case reportc::kList:
        if (code == LBN_SELCHANGE) LoadReportProcedure(dialog);
        return TRUE;
    case reportc::kCreate: CreateProcedureReport(dialog); return TRUE;
    // Id 2 is IDCANCEL, which the dialog manager also sends for the Escape key, so that key takes
    // the same closing path as the button.
    case reportc::kCancel: CloseProcedureReport(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ProcedureReportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenProcedureReport(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kReportFrames, static_cast<int32_t>(std::size(kReportFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // For the colour messages Windows takes the return value of a dialog procedure as the
        // brush itself, so it is passed on unchanged rather than turned into TRUE.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ProcedureReportCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

// A label sits 2 units below the top of its row to line up with the text in the 12-unit edits: row
// 23 puts the label at 25.
#define REPORT_LABEL(text_, y_) {.id = IDC_STATIC, .kind = "Static", .caption = text_, .x = 135, .y = y_ + 2, .cx = 60, .cy = 8}
// The order matters: the mnemonic of a static label moves the focus to the next control that can
// take it, so each label stands directly before its field.
const DialogItem kReportItems[] = {
    {.id = reportc::kListLabel, .kind = "Static", .caption = "Procedures Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = reportc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    REPORT_LABEL("Name", 7),
    {.id = reportc::kName, .kind = "Static", .caption = "", .x = 198, .y = 9, .cx = 137, .cy = 9},
    REPORT_LABEL("&Version", 23),
    {.id = reportc::kVersion, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 23, .cx = 50, .cy = 12},
    REPORT_LABEL("Date C&reated", 39),
    {.id = reportc::kCreated, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 39, .cx = 137, .cy = 12},
    REPORT_LABEL("Date Re&vised", 55),
    {.id = reportc::kRevised, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 55, .cx = 137, .cy = 12},
    REPORT_LABEL("&State", 71),
    {.id = reportc::kState, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 198, .y = 71, .cx = 100, .cy = 80},
    {.id = reportc::kCreate, .kind = "Button", .caption = "C&reate", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = reportc::kCancel, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};
#undef REPORT_LABEL

}  // namespace

int32_t RunProcedureReportDialog(HWND owner, int32_t procedure) {
    // Clears what an earlier run left behind, so neither an old record nor an old result can carry
    // over.
    Report() = ProcedureReportState{};
    auto& s = Report();
    s.frame.table = kReportDetailTable;
    s.frame.record.assign(report_detail::size, 0);
    s.preselected = procedure;
    DialogTemplate tpl{};
    tpl.caption = "Create Procedure Report";
    tpl.cx = 342;
    tpl.cy = 134;
    tpl.items = kReportItems;
    tpl.count = std::size(kReportItems);
    // The template must be registered before DialogBoxParamA, which looks it up by this name.
    RegisterDialogTemplate(FieldsModule().instance, kReportTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kReportTemplate, owner, ProcedureReportProc, 0);
    // Also covers a dialog that ended without CloseProcedureReport, as after a refused lock.
    ReleaseListDialog(s.frame);
    const int32_t key = s.result;
    // The report is written only after the dialog is gone and its locks are given back. A key of 0
    // means none was asked for.
    if (key != 0) LibraryHost().RequestWriteProcedureReportFor(owner, key);
    return key;
}
