// OpenSimReportWindow and the reading of the simulated cost from two report windows.
#include "app/tables/windows/sim_report_window.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/report_kinds.h"
#include "app/tables/windows/sim_report_file.h"
#include "outside/report/report.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opens a simulation report in an MDI child window and reads single figures back out of such
// windows. OpenSimReportWindow checks the process record and the report file, creates the child,
// builds the report inside it and stores the report's handle in the child's record.
// ReadSimulatedCostFromReports uses the same path with hidden windows, takes one cell from each of
// two reports, closes them and packs the figures into a cost record.
constexpr uint8_t kReportChildKind = 11;

// The callback handed to the report for turning typed values into text. The value is formatted
// into a local buffer first, so the caller's size limits only the copy.
void FormatReportValue(int32_t kind, const void* value, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    char text[300] = {};
    FormatTypedValueForOutput(kind, value, text, 0);
    std::strncpy(out, text, static_cast<size_t>(size - 1));
    // strncpy leaves no terminator when the text fills the space, so one is set here.
    out[size - 1] = '\0';
}

}  // namespace

void SetReportChildContent(HWND child, HWND content) {
    // Window long 0 holds a global memory handle, not a pointer, so the record must be locked
    // before it is written. A child without a record is left as it is.
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(content));
            GlobalUnlock(record);
        }
    }
}

void DestroyReportChild(HWND child) {
    HWND client = GetParent(child);
    // The MDI client is asked first so that it can drop the child from its own list; the direct
    // destroy covers a child that is still there afterwards.
    if (client != 0) SendMessageA(client, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    if (IsWindow(child)) DestroyWindow(child);
}

HWND SimReportControl(HWND reportWindow) {
    return reportWindow != 0 && IsWindow(reportWindow) ? static_cast<HWND>(GetWindowLongA(reportWindow, form_report::kControlLong)) : 0;
}

// Returns the report window, not the child around it. Pass isOpen as true when the process is
// already open, so that this call neither opens nor closes it.
HWND OpenSimReportWindow(int32_t code, int32_t processId, bool isOpen, int32_t durationUnit, bool show) {
    namespace pr = records::process_record;
    bool opened = false;
    if (!isOpen && OpenProcess(processId, nullptr, false, show) == 0) opened = true;
    // Each return after this point goes through here, so a process opened by this call is closed
    // again on failure as well as on success.
    auto done = [&](HWND result) {
        if (opened) CloseProcess(processId);
        return result;
    };
    uint8_t record[kProcessRecordSize] = {};
    if (ReadOpenProcessRecord(processId, record) != 0 && ReadProcessRecord(processId, record) != 0) {
        if (show) ShowCatalogError(0, 580, 0);
        return done(0);
    }
    const std::string name = bytes::load_trimmed(record, pr::name.offset, pr::name.width - 1);
    const std::string path = SimReportFilePath(processId);
    // An empty path also yields 1 and so ends in the missing file message.
    const int32_t check = CheckSimReportFile(path.c_str());
    if (check == 1) {
        if (show) ShowErrorBox(0, "No Report File. Run Calc. Average", 0, MB_OK | MB_ICONSTOP);
        return done(0);
    }
    if (check == 2) {
        ShowErrorBox(0, "Total cases Percent is Zero, Cannot export Reorts", 0, MB_OK | MB_ICONSTOP);
        return done(0);
    }
    HWND client = ViewMdiClient();
    HWND child = CreateGeneralPurposeChild(client, kReportChildKind);
    if (child == 0) return done(0);
    if (!show) ShowWindow(child, SW_HIDE);
    else if (client != 0) {
        RECT area{};
        GetClientRect(client, &area);
        MoveWindow(child, 0, 0, area.right, area.bottom, TRUE);
    }
    const SimReportKind kind = SimReportKindOf(code);
    const std::vector<uint8_t> description = BuildSimReportDescription(code, name);
    SetWindowTextA(child, SimReportWindowTitle(code, name).c_str());
    HWND report = _Create_Form_Report(child, path.c_str(), description.data(), FormatReportValue, kind.style, kind.label,
                                      durationUnit, OrgValues().digits);
    if (report == 0) {
        // Without a report the child would stay behind as an empty window.
        DestroyReportChild(child);
        if (show) ShowErrorBox(0, "Formula One is not installed", 0, MB_OK | MB_ICONSTOP);
        return done(0);
    }
    SetReportChildContent(child, report);
    return done(report);
}

namespace {

// The cell text of row 3, column 3 of a report opened hidden in hours; false without a window.
bool ReportCell(int32_t code, int32_t processId, std::string& text) {
    HWND report = OpenSimReportWindow(code, processId, true, 2, false);
    if (report == 0) return false;
    char cell[256] = {};
    GridGetCellText(SimReportControl(report), 3, 3, cell, sizeof cell);
    text = cell;
    // Sent and not posted, so the close is handled before the caller opens the next report.
    SendMessageA(report, WM_COMMAND, form_report::kClose, 0);
    return true;
}

// The currency whose sign text (table 5, byte 40) is the cost text's leading non-digits.
int32_t CurrencyOfSign(const std::string& cost) {
    size_t n = 0;
    while (n < cost.size() && n < 5 && !std::isdigit(static_cast<unsigned char>(cost[n])) && cost[n] != '-') ++n;
    if (n == 0) return 0;
    std::string sign = cost.substr(0, n);
    // Both sides are cut or padded to four characters before they are compared: "DM 120" gives "DM
    // " and then "DM" with two blanks.
    sign.resize(4, ' ');
    int32_t found = 0;
    WalkTableInIndexOrder(5, 0, [&](const uint8_t* r) {
        std::string stored = bytes::load_text(r, 40, 5);
        stored.resize(4, ' ');
        // The walk goes on after a match, and the test on found keeps the first one.
        if (found == 0 && stored == sign) found = bytes::load_i32(r, 0);
    });
    return found;
}

}  // namespace

// Layout of the record: hours as a float at 0, their unit at 4, the cost text at 8, the amount as
// a float at 44 and the currency key at 48. After -1 it may be partly filled, because the hours
// are stored before the cost report is opened.
int32_t ReadSimulatedCostFromReports(uint8_t* figures) {
    const int32_t process = CurrentProcessId();
    if (process == 0 || figures == nullptr) return -1;
    std::memset(figures, 0, 52);
    std::string hours, cost;
    if (!ReportCell(6, process, hours)) return -1;
    bytes::store_f32(figures, 0, static_cast<float>(std::atof(hours.c_str())));
    // The same unit number that ReportCell passes when it opens the report, so the two must change
    // together.
    bytes::store_i32(figures, 4, 2);
    if (!ReportCell(11, process, cost)) return -1;
    bytes::store_text(figures, 8, 36, cost);
    const size_t from = !cost.empty() && !std::isdigit(static_cast<unsigned char>(cost[0])) ? 1 : 0;
    bytes::store_f32(figures, 44, static_cast<float>(std::atof(cost.c_str() + std::min(from, cost.size()))));
    bytes::store_i32(figures, 48, CurrencyOfSign(cost));
    return 0;
}
