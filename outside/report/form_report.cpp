// The form report window: a "Form1Class" spreadsheet over the report child, filled with the
// report file's figures, that closes its parent on 24338 and saves the sheet on 24347.
#include "outside/report/report.h"
#include "outside/report/report_figures.h"

#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/grid/form_grid.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kFormReportClass[] = "FormReportWClass";

// The handle sits in the window's own extra bytes, so several report windows can be open without
// sharing state. It reads 0 until WM_CREATE has stored it.
HWND ControlOf(HWND window) { return static_cast<HWND>(GetWindowLongA(window, form_report::kControlLong)); }

LRESULT CALLBACK FormReportWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HWND control = 0;
        CreateFormGridWindow(window, &control);
        SetWindowLongA(window, form_report::kControlLong, static_cast<LONG>(control));
        // Returning -1 makes CreateWindowExA destroy the window and return 0, so a failed control
        // reaches _Create_Form_Report as a failed window.
        return control != 0 ? 0 : -1;
    }
    case WM_SIZE:
        MoveFormGrid(ControlOf(window), 0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == form_report::kClose) {
            if (HWND parent = GetParent(window)) {
                // When the parent is an MDI child, its own parent is the MDI client, which must
                // close it through WM_MDIDESTROY to keep its list of children and the active one
                // right. Any other parent is destroyed directly. Both ways take this window down
                // too, so nothing after them may use it.
                HWND client = GetParent(parent);
                // Zeroed so that a missing grandparent or a failed lookup compares as an empty
                // name and takes the DestroyWindow branch.
                char name[32] = {};
                if (client != 0) GetClassNameA(client, name, static_cast<int>(sizeof name));
                if (std::string(name) == "MDIClient")
                    SendMessageA(client, WM_MDIDESTROY, static_cast<WPARAM>(parent), 0);
                else
                    DestroyWindow(parent);
            }
            return 0;
        }
        if (LOWORD(wParam) == form_report::kSaveAs) {
            // The message carries a pointer in lParam, so the text must stay valid until the
            // message is handled. A null or empty path answers 1 without touching the grid;
            // otherwise the sender gets GridWriteFile's own result.
            const char* path = reinterpret_cast<const char*>(lParam);
            if (path == nullptr || *path == '\0') return 1;
            return GridWriteFile(ControlOf(window), path, form_grid_file::workbook);
        }
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void FillSheet(HWND control, const ReportSheet& sheet) {
    // Rows differ in length (the title row has one cell), so the widest sets the column count.
    // Starting at 1 keeps the ranges below valid even for an empty sheet.
    int32_t columns = 1;
    for (const auto& row : sheet) columns = std::max(columns, static_cast<int32_t>(row.size()));
    GridSetMaxRow(control, static_cast<int32_t>(sheet.size()) + 1);
    GridSetMaxCol(control, columns);
    for (size_t r = 0; r < sheet.size(); ++r)
        for (size_t c = 0; c < sheet[r].size(); ++c) {
            const ReportCell& cell = sheet[r][c];
            // The sheet counts from 0 and the grid from 1: sheet[2][0] lands in row 3, column 1.
            const auto row = static_cast<int32_t>(r + 1), column = static_cast<int32_t>(c + 1);
            if (cell.text.empty()) continue;
            switch (cell.kind) {
            case ReportCell::Kind::Number:
            // The grid gets both the shown text and the number behind it, such as "$160" with 160.
            case ReportCell::Kind::Amount: GridSetCellFigure(control, row, column, cell.text.c_str(), cell.value); break;
            case ReportCell::Kind::Date:
                GridSetCellDate(control, row, column, cell.text.c_str(), cell.when[0], cell.when[1], cell.when[2],
                                cell.when[3], cell.when[4], cell.when[5]);
                break;
            default: GridSetCellText(control, row, column, cell.text.c_str()); break;
            }
        }
    GridSetColWidth(control, 1, 1, 6400, 0);
    // With a single column the range 2 to 1 would run backwards, hence the test.
    if (columns > 1) GridSetColWidth(control, 2, columns, 3840, 0);
    // The font call names no range, so the title row is selected first and the selection then goes
    // back to the first cell.
    GridSelectRange(control, 1, 1, 1, columns);
    FormGridSetFont(control, "Arial", 240, 1, RGB(0, 0, 128));
    GridSelectRange(control, 1, 1, 1, 1);
    GridSetAllowInCellEditing(control, 0);
}

}  // namespace

extern "C" HWND _Create_Form_Report(HWND child, const char* reportPath, const uint8_t* description,
                                    ReportValueFormatter, int32_t style, const char* label, int32_t durationUnit,
                                    int32_t decimals) {
    if (child == 0 || reportPath == nullptr || description == nullptr) return 0;
    std::vector<int32_t> figures;
    // Reading stops at -1 or after 200 codes, so an unclosed list ends at byte 800, short of the
    // title at 1024.
    for (int32_t i = 0; i < form_report::kMostFigures; ++i) {
        const int32_t code = bytes::load_i32(description, static_cast<size_t>(i) * 4);
        if (code == -1) break;
        figures.push_back(code);
    }
    const std::string title = bytes::load_text(description, form_report::kTitle, form_report::kTitleBytes);
    // The sheet is built before any window exists, so an unreadable file returns 0 with nothing to
    // undo.
    ReportSheet sheet;
    // The organisation's paths may come in Windows form.
    if (BuildReportSheet(MapWindowsPath(reportPath), figures, style, label ? label : "", title, durationUnit, decimals, sheet) != 0) return 0;

    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(child, GWL_HINSTANCE));
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = FormReportWndProc;
    // Must cover kControlLong plus the four bytes of the long: 4 + 4 = 8.
    wc.cbWndExtra = 8;
    wc.hInstance = instance;
    wc.lpszClassName = kFormReportClass;
    // Registration fails from the second report on because the class already exists, and the
    // window is then made from that class.
    RegisterClassA(&wc);
    RECT client{};
    GetClientRect(child, &client);
    // WM_CREATE runs inside this call, so the control's handle can be read as soon as it returns.
    HWND window = CreateWindowExA(0, kFormReportClass, title.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                  client.bottom, child, 0, instance, nullptr);
    if (window == 0) return 0;
    HWND control = ControlOf(window);
    if (control == 0) {
        DestroyWindow(window);
        return 0;
    }
    FillSheet(control, sheet);
    return window;
}
