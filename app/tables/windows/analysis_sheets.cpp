// The process information and redesign sheets, each built in a report window of its own.
#include "app/tables/windows/analysis_sheets.h"

#include "app/base/typed_value_text.h"
#include "app/calc/costs/process_cost_comparison.h"
#include "app/calc/reports/procedure_report.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/sim_report_window.h"
#include "libs/currency/currency.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/grid/form_grid.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Builds two workbooks in grid controls: each builder opens a report window, reads an existing
// workbook into its grid when there is one, writes headings, figures and notes at fixed cells and
// saves through the window's own command. SheetWindow holds that window and takes it down at the
// end of the build when the sheet is hidden or has failed. Cost rows arrive as global memory
// blocks that the asking function locks, reads, unlocks and frees. The redesign builder also
// changes the current process while it works and selects the earlier one again before it saves.
constexpr uint8_t kSheetChildKind = 11;
constexpr int kSheetGridLong = 4;
constexpr UINT kSaveSheetAs = 24347;
constexpr UINT kCloseSheet = 24338;
constexpr const char* kUntitledSheet = "(Untitled)";

// Saves the sheet under `name` (asked for through the control's save dialog when there is none or
// it is "(Untitled)"); a failure other than a cancel is shown. The control's status.
int32_t SaveAnalysisSheet(HWND window, HWND grid, const char* name) {
    char path[512] = {};
    int32_t type = form_grid_file::workbook;
    // The placeholder from the window title counts as no name, so it does not become a file name.
    if (name == nullptr || *name == '\0' || std::string(name) == kUntitledSheet) {
        const int32_t status = GridSaveFileDialog(grid, "Save As", path, sizeof path, &type);
        if (status != 0) return status;
    } else {
        std::snprintf(path, sizeof path, "%s", name);
    }
    // Type 1 is turned into the control's text type and 2 into its workbook type; other values go
    // to the write as they are.
    if (type == 1) type = form_grid_file::text;
    if (type == 2) type = form_grid_file::workbook;
    GridPrepareWrite(grid);
    const int32_t status = GridWriteFile(grid, path, type);
    // A cancel is returned to the caller like other failures, but without a message box. Status 19
    // has a wording of its own, the rest take the control's text, and an empty text becomes
    // "Unknown error".
    if (status != 0 && status != form_grid_error::cancelled) {
        char text[512] = {};
        if (status == 19) std::snprintf(text, sizeof text, "%s", "Unable to write file due to disk space or file is opened");
        else GridGetErrorText(grid, status, text, sizeof text);
        ShowErrorBox(window, *text ? text : "Unknown error", 0, MB_OK | MB_ICONWARNING);
    }
    return status;
}

// "ProcInfoWClass" and "ExtWClass": a report window filled by its grid (window long 4).
LRESULT CALLBACK AnalysisSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Extra window bytes start as zero, so this is 0 for messages that come before WM_CREATE has
    // stored the control.
    const HWND grid = static_cast<HWND>(GetWindowLongA(window, kSheetGridLong));
    switch (message) {
    case WM_CREATE: {
        HWND control = 0;
        CreateFormGridWindow(window, &control);
        SetWindowLongA(window, kSheetGridLong, static_cast<LONG>(control));
        SetWindowTextA(window, (std::string("Report - ") + kUntitledSheet).c_str());
        return 0;
    }
    case WM_SIZE:
        MoveFormGrid(grid, 0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        // The save status becomes the result of the message, which is how SheetWindow::save learns
        // of a failure.
        if (LOWORD(wParam) == kSaveSheetAs) return SaveAnalysisSheet(window, grid, reinterpret_cast<const char*>(lParam));
        if (LOWORD(wParam) == kCloseSheet) {
            // The close goes to the parent, since this window merely fills the child that frames
            // it.
            SendMessageA(GetParent(window), WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_DESTROY: {
        char name[32] = {};
        GetClassNameA(window, name, sizeof name);
        UnregisterClassA(name, ProgramInstance());
        break;
    }
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A sheet's report window in a child of kind 11 over the views' MDI client: shown and filling the
// client area, or hidden and ended with this object. No window (grid 0) without a client.
class SheetWindow {
public:
    // Each way out that leaves no window also leaves grid at 0, and the builders test that before
    // they touch a cell.
    SheetWindow(const char* className, const std::string& path, bool show) : show_(show) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = AnalysisSheetProc;
        // Twelve extra bytes cover the handle kept at offset 4, which takes bytes 4 to 7.
        wc.cbWndExtra = 12;
        wc.hInstance = ProgramInstance();
        wc.hIcon = LoadIconA(0, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = className;
        RegisterClassA(&wc);
        const HWND client = ViewMdiClient();
        child_ = client != 0 ? CreateGeneralPurposeChild(client, kSheetChildKind) : 0;
        if (child_ == 0) return;
        RECT area{};
        if (show) {
            GetClientRect(client, &area);
            MoveWindow(child_, 0, 0, area.right, area.bottom, TRUE);
        } else {
            ShowWindow(child_, SW_HIDE);
        }
        SetWindowTextA(child_, ("Report - " + path).c_str());
        // The area is measured again because the frame and caption of the child make its client
        // area smaller than the rectangle it was given.
        GetClientRect(child_, &area);
        window_ = CreateWindowExA(0, className, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, child_, 0,
                                  ProgramInstance(), nullptr);
        if (window_ != 0) SetReportChildContent(child_, window_);
        // WM_CREATE has run inside CreateWindowExA, so the handle of the control can be read at
        // once.
        grid = window_ != 0 ? static_cast<HWND>(GetWindowLongA(window_, kSheetGridLong)) : 0;
    }
    ~SheetWindow() {
        // A shown sheet that succeeded outlives this object and stays open for the user. The
        // others lose their child window here, and the report window inside goes with it.
        if (child_ != 0 && (!show_ || failed_)) DestroyReportChild(child_);
    }
    // A copy would destroy the same child a second time.
    SheetWindow(const SheetWindow&) = delete;
    SheetWindow& operator=(const SheetWindow&) = delete;
    // Saves through the window's own command; a failed sheet takes its window with it.
    int32_t save(const std::string& path) {
        // The message is handled before SendMessageA returns, so the pointer into path stays valid
        // for the whole save.
        const auto status = static_cast<int32_t>(SendMessageA(window_, WM_COMMAND, kSaveSheetAs,
                                                              reinterpret_cast<LPARAM>(path.c_str())));
        // A failure sticks: a later save that works does not clear it.
        failed_ = failed_ || status != 0;
        return status;
    }
    // Returns -1 so that a builder can mark the sheet as failed and leave in one statement.
    int32_t fail() {
        failed_ = true;
        return -1;
    }
    HWND grid = 0;

private:
    HWND child_ = 0, window_ = 0;
    bool show_ = false, failed_ = false;
};

// Thin borders round and between the cells of the range.
void BoxRange(HWND g, int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    // The border applies to the selection, so the range is selected first and the selection then
    // goes back to the first cell.
    GridSelectRange(g, row1, column1, row2, column2);
    GridSetBorder(g, 1, 1, 1, 1, 1, 0, 0);
    GridSelectRange(g, 1, 1, 1, 1);
}

// Trailing zero characters go as well as blanks, so names from fixed-width fields compare equal to
// names from cells.
std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// A figure as the cost rows show it (the locale's number text) into a cell that holds its number; a
// text that does not read as a number stays a text.
void SetFigureCell(HWND g, int32_t row, int32_t column, const std::string& shown) {
    // The parser takes a pointer to writable characters, hence the copy with its closing zero.
    std::vector<char> text(shown.begin(), shown.end());
    text.push_back('\0');
    double value = 0;
    // An empty figure stays an empty text and does not turn into a 0.
    if (!shown.empty() && _NumConvGet(&value, text.data(), kPlainNumberFormat, 0) != 0)
        GridSetCellFigure(g, row, column, shown.c_str(), value);
    else
        GridSetCellText(g, row, column, shown.c_str());
}

// Process information sheet: kind 10 rows (resource name and four numbers) into columns 29 to 33
// of the row whose column-25 name matches, searched from row 3 to the first empty name. The rows
// list units, hours a year, percent used and hours used; the headings put the percent before the
// hours a year, and the summary reads each figure by its heading's column.
void PlaceUsageRows(HWND g, int32_t processId) {
    // Indexed by the position of the value in the row: the second value (k = 1) goes to column 32
    // and the third (k = 2) to column 31.
    constexpr int32_t kUsageColumns[4] = {30, 32, 31, 33};
    HGLOBAL block = 0;
    const int32_t rows = LoadProcessCostRows(&block, processId, cost_comparison::RoleUsageKind);
    if (block == 0) return;
    if (const auto* r = static_cast<const uint8_t*>(GlobalLock(block))) {
        int32_t lastRow = 0;
        GridGetLastRow(g, &lastRow);
        for (int32_t i = 0; i < rows; ++i) {
            const uint8_t* row = r + static_cast<size_t>(i) * cost_comparison::UsageRowBytes;
            const std::string name = bytes::load_trimmed(row, 0, cost_comparison::LabelBytes);
            for (int32_t at = 3; at <= lastRow; ++at) {
                char held[256] = {};
                GridGetCellText(g, at, 25, held, sizeof held);
                // The names are taken to stand without gaps, so an empty cell ends the search and
                // a resource without a match writes nothing.
                if (held[0] == '\0') break;
                if (TrimRight(held) != name) continue;
                GridSetCellText(g, at, 29, name.c_str());
                for (int32_t k = 0; k < 4; ++k) {
                    const size_t offset = cost_comparison::LabelBytes + static_cast<size_t>(k) * cost_comparison::ValueBytes;
                    SetFigureCell(g, at, kUsageColumns[k], bytes::load_trimmed(row, offset, cost_comparison::ValueBytes));
                }
                // The first match takes the figures; a further row of the same name keeps what it
                // has.
                break;
            }
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
}

// ---- The redesign sheet ----

// A process made current for the sheet, opened for the moment when it is not open.
class ProcessForSheet {
public:
    ProcessForSheet(int32_t id, bool open) : id_(id) {
        // opened_ is set when this object did the opening itself, so the destructor does not close
        // a process that was open before. An id of 0 is never opened.
        if (!open && id != 0 && OpenProcess(id, nullptr, false, false) == 0) opened_ = true;
    }
    ~ProcessForSheet() {
        if (opened_) CloseProcess(id_);
    }
    // Construction does not select the process; a caller that needs it current must call this and
    // test the result, which is false for id 0.
    bool select() const { return id_ != 0 && SelectCurrentProcess(id_) == 0; }
    ProcessForSheet(const ProcessForSheet&) = delete;
    ProcessForSheet& operator=(const ProcessForSheet&) = delete;

private:
    int32_t id_;
    bool opened_ = false;
};

// A text in pieces of 255 characters down from (row, column), "<Continued>" beside each further
// piece; the number of rows used (1 for an empty text).
int32_t PutPieces(HWND g, int32_t row, int32_t column, const std::string& text) {
    int32_t used = 0;
    // The test for 0 lets an empty text through once, so its cell is written and one row is
    // counted. A text of 600 characters gives pieces of 255, 255 and 90 and returns 3. The marker
    // goes one column to the left, so column must be at least 2.
    for (size_t at = 0; at == 0 || at < text.size(); at += 255) {
        GridSetCellText(g, row + used, column, text.substr(at, 255).c_str());
        if (used > 0) GridSetCellText(g, row + used, column - 1, "<Continued>");
        ++used;
        if (text.empty()) break;
    }
    return used;
}

std::string NoteKeyText(int32_t key) {
    // Key 0 stands for no note and is answered without a read.
    if (key == 0) return {};
    std::vector<char> buffer(65536, '\0');
    ReadNoteTextInto(key, buffer.data(), static_cast<int32_t>(buffer.size()));
    // The buffer starts filled with zeros, and the text ends at the first one left in it.
    return buffer.data();
}

std::string ProcessNotesOf(int32_t id) {
    int32_t length = 0;
    HGLOBAL block = CopyProcessNotesText(id, &length);
    std::string text;
    if (block) {
        if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
            // A negative length is taken as 0. The next line then cuts the text at its first zero
            // character, as the block may hold more bytes than text.
            text.assign(p, static_cast<size_t>(std::max(length, 0)));
            text = text.c_str();
            GlobalUnlock(block);
        }
        // Freed outside the lock test, so a block that could not be locked is not leaked.
        GlobalFree(block);
    }
    return text;
}

// A single-precision figure by its shortest decimal form, so that 0.1 stays 0.1 in a cell instead of
// showing the binary tail of its widening (0.100000001490116).
std::string FloatText(float value) {
    char text[32] = {};
    // One byte is held back for the closing zero, because to_chars does not write one.
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return text;
}

// Goes through the decimal text on purpose: 0.1f becomes "0.1" and then the double 0.1, while a
// plain cast would carry the binary tail into the cell.
double FloatNumber(float value) { return std::strtod(FloatText(value).c_str(), nullptr); }

// The process header keeps 1e-10 in place of an unset (zero) volume, burden or payback; that floor
// is shown as the 0 it stands for.
float HeaderFigure(const uint8_t* header, size_t offset) {
    const float value = bytes::load_f32(header, offset);
    // The comparison also turns negative values into 0.
    return value <= 1e-10f ? 0.0f : value;
}

std::string AmountText(float value, int32_t decimals) {
    char text[128] = {};
    FormatNumberText(value, decimals, text);
    return text;
}

// The procedures of kind `kind` (issues 6, goals 4, policies 0) linked to the process.
std::vector<std::vector<uint8_t>> LinkedProcedures(int32_t process, uint8_t kind) {
    std::vector<std::vector<uint8_t>> links, out;
    // Works in two steps: the link records of the process each give a procedure key at offset 4,
    // and that key finds the procedure itself. Links whose procedure is of another kind are passed
    // over.
    FindRecordsLocked(84, 2, process, links);
    for (const auto& link : links) {
        if (link.size() < 12) continue;
        std::vector<std::vector<uint8_t>> found;
        if (!FindRecordsLocked(78, 0, bytes::load_i32(link.data(), 4), found)) continue;
        // The size is tested before the kind byte is read. 64 bytes also cover the note key at
        // offset 60, which PutGroup reads without a test of its own. One procedure at most is
        // taken for each link.
        for (const auto& p : found)
            if (p.size() >= 64 && p[40] == kind) {
                out.push_back(p);
                break;
            }
    }
    return out;
}

// One group: each record's name in the first column, its notes in pieces in the next; goals leave
// their third column (the result) to the template. Boxed from row 2 over the group's columns.
void PutGroup(HWND g, int32_t firstColumn, int32_t lastColumn, const std::vector<std::vector<uint8_t>>& records) {
    // Rows 1 and 2 belong to the headings.
    int32_t row = 3;
    for (const auto& r : records) {
        GridSetCellText(g, row, firstColumn, bytes::load_trimmed(r.data(), 4, 36).c_str());
        // The next record starts below the last piece of these notes: a first record with 600
        // characters fills rows 3 to 5, and the second begins at row 6. The markers of the further
        // pieces land in the name column.
        row += PutPieces(g, row, firstColumn + 1, NoteKeyText(bytes::load_i32(r.data(), 60)));
    }
    // After the loop, row is one past the last row used. Without records that gives 2, and the box
    // goes round the heading alone.
    BoxRange(g, 2, firstColumn, std::max(2, row - 1), lastColumn);
}

std::string JoinPhis(const std::vector<PhiReportRow>& rows) {
    std::string text;
    // Two names "A" and "B" give "A, B", and no rows give an empty text.
    for (const PhiReportRow& r : rows) text += (text.empty() ? "" : ", ") + TrimRight(r.name);
    return text;
}

}  // namespace

int32_t BuildProcessInfoSheet(const ReportProcessEntry& process, const std::string& path, bool show) {
    SheetWindow sheet("ProcInfoWClass", path, show);
    if (sheet.grid == 0) return sheet.fail();
    const HWND g = sheet.grid;
    GridSetMaxCol(g, 35);
    // Expects the Resources report as the export has just saved it; a sheet finished earlier would
    // have its first columns moved a second time. When the file cannot be read, the build goes on
    // with an empty grid.
    if (GridReadFile(g, path.c_str(), form_grid_file::workbook) == 0) {
        int32_t lastRow = 0, lastColumn = 0;
        GridGetLastRow(g, &lastRow);
        GridGetLastCol(g, &lastColumn);
        // The sheet's limits: 35 columns and 16,000 rows.
        GridSetMaxCol(g, 35);
        GridSetMaxRow(g, 16000);
        // Moves columns 1 to 11 to 25 to 35, which frees the left side for the cost groups and
        // ends exactly at the 35-column limit. The resource names come to stand in column 25,
        // where PlaceUsageRows looks for them.
        for (int32_t r = 1; r <= lastRow; ++r)
            for (int32_t c = std::min(lastColumn, 11); c >= 1; --c) GridMoveCell(g, r, c, r, c + 24);
        // Clears the figures that came from columns 5 to 9, so a resource without a usage row
        // shows 0 and not a figure of the Resources report. The loop stops before the last row,
        // which keeps its values.
        for (int32_t r = 3; r < lastRow; ++r)
            for (int32_t c = 29; c <= 33; ++c) GridSetCellNumber(g, r, c, 0);
        if (sheet.save(path) != 0) return sheet.fail();
    }
    struct Heading {
        int32_t column;
        const char* top;
        const char* below;
    };
    static const Heading kHeadings[] = {
        {1, "Indirect Costs", "Type of\r\nIndirect Cost"}, {2, "", "Cost"},
        {4, "Dedicated\r\nIndirect Costs", "Dedicated\r\nIndirect Items"}, {5, "", "Cost"},
        {7, "Distributed\r\nIndirect Costs", "Distributed\r\nIndirect Items"}, {8, "", "Cost"},
        {10, "One Time Costs", "Type of\r\nOne Time Cost"}, {11, "", "Cost"},
        {13, "Dedicated\r\nOne Time Costs", "Dedicated\r\nOne Time Items"}, {14, "", "Cost"},
        {16, "Distributed\r\nOne Time Costs", "Distributed\r\nOne Time Items"}, {17, "", "Cost"},
        {19, "Compare Resource\r\nRequirments", "Type Of Resource"}, {20, "", "Number Required"},
        {22, "Indirect Costs", "Indirect Costs"}, {23, "", "Cost"},
        {29, "Total Available", "Name"}, {30, "", "Allocated"}, {31, "", "Percent used"}, {32, "", "HPY"},
        {33, "", "Hours available\r\nPer Year"},
    };
    GridSetMaxCol(g, 35);
    for (const Heading& h : kHeadings) {
        // An empty upper heading leaves the cell in row 1 untouched.
        if (*h.top) GridSetCellText(g, 1, h.column, h.top);
        GridSetCellText(g, 2, h.column, h.below);
    }
    // Each pair is a row kind and the first of its two columns, label then figure. The kinds do
    // not follow the column order: kind 4 fills columns 1 and 2, and kind 1 fills columns 4 and 5.
    static const int32_t kKindColumns[][2] = {{4, 1}, {1, 4}, {2, 7}, {8, 10}, {5, 13}, {6, 16}, {9, 19}, {3, 22}};
    int32_t maxRow = 2;
    GridGetMaxRow(g, &maxRow);
    for (const auto& [kind, column] : kKindColumns) {
        HGLOBAL block = 0;
        const int32_t rows = LoadProcessCostRows(&block, process.id, kind);
        // A kind without a block keeps its headings and has no rows below them.
        if (block == 0) continue;
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(block))) {
            // The grid is made large enough before the rows are written and does not shrink for a
            // shorter group: 40 rows need row 42, since the data starts at row 3.
            maxRow = std::max(maxRow, rows + 2);
            GridSetMaxRow(g, maxRow);
            for (int32_t i = 0; i < rows; ++i) {
                const uint8_t* row = r + static_cast<size_t>(i) * cost_comparison::ItemRowBytes;
                GridSetCellText(g, i + 3, column, bytes::load_trimmed(row, 0, cost_comparison::LabelBytes).c_str());
                SetFigureCell(g, i + 3, column + 1, bytes::load_trimmed(row, cost_comparison::LabelBytes, cost_comparison::ValueBytes));
            }
            GlobalUnlock(block);
            // Without rows the range would run from row 3 back to row 2.
            if (rows > 0) BoxRange(g, 3, column, rows + 2, column + 1);
        }
        GlobalFree(block);
    }
    // Depends on the names moved to column 25 above and writes over the zeros set there.
    PlaceUsageRows(g, process.id);
    return sheet.save(path) == 0 ? 0 : -1;
}

const char* RedesignUnitWord(uint8_t unit) {
    static const char* const kWords[] = {" weeks", " days", " hours", " minutes", " seconds", " years", " months", "Fortnight"};
    // Unit 1 after a figure of 3 reads "3 days". A unit of 8 or more is outside the table and
    // gives an empty word, so the figure stands alone.
    return unit < std::size(kWords) ? kWords[unit] : "";
}

int32_t BuildRedesignSheet(int32_t asIs, bool asIsOpen, int32_t toBe, bool toBeOpen, int32_t decimals, bool show) {
    const std::string folder = ProgramFolder();
    // The template is read from "extra.xlsx" and the result goes to another name, so the template
    // stays as it is for the next run.
    const std::string target = folder + "extra1.xlsx";
    SheetWindow sheet("ExtWClass", target, show);
    if (sheet.grid == 0) return sheet.fail();
    const HWND g = sheet.grid;
    // Remembered before a process is opened or selected below, as that can change which one is
    // current.
    const int32_t before = CurrentProcessId();
    GridSetMaxCol(g, 18);
    // Without a readable template the column headings are written here, so the groups still stand
    // under their names.
    if (GridReadFile(g, (folder + "extra.xlsx").c_str(), form_grid_file::workbook) != 0) {
        static const std::pair<int32_t, const char*> kHeadings[] = {
            {4, "Issue Name"}, {5, "Issue Description"}, {7, "Goal Name"}, {8, "Goal Description"}, {9, "Goal Result"},
            {11, "As-Is Policies Name"}, {12, "As-Is Policies Description"}, {14, "To-Be Policies Name"},
            {15, "To-Be Policies Description"}, {17, "Input Phis"}, {18, "Output Phis"}};
        for (const auto& [column, text] : kHeadings) GridSetCellText(g, 2, column, text);
        BoxRange(g, 2, 17, 2, 18);
    }
    GridSetMaxCol(g, 18);

    uint8_t settings[416] = {};
    if (ReadOrgSettings(settings) == 0) {
        GridSetCellText(g, 1, 2, bytes::load_trimmed(settings, 15, 35).c_str());
        GridSetCellNumber(g, 3, 2, FloatNumber(bytes::load_f32(settings, 50)));
    }
    {
        // Both objects live to the end of this block, so a process opened for the sheet is closed
        // again before the earlier one is selected.
        ProcessForSheet first(asIs, asIsOpen);
        ProcessForSheet second(toBe, toBeOpen);
        // Each process's cost comparisons with the other: kind 13 as a number, 11 and 12 as texts.
        for (const auto& [process, other, column] : {std::tuple{asIs, toBe, 3}, std::tuple{toBe, asIs, 2}}) {
            float value = 0;
            CompareProcessCosts(process, cost_comparison::OneTimeCost, &value, other);
            GridSetCellNumber(g, 2, column, FloatNumber(value));
            CompareProcessCosts(process, cost_comparison::NetPresentValue, &value, other);
            // The cell shows the text with the dialog's decimals but holds the number, so it can
            // still be calculated with.
            GridSetCellFigure(g, 10, column, AmountText(value, decimals).c_str(), FloatNumber(value));
            CompareProcessCosts(process, cost_comparison::MonthlyReturnRate, &value, other);
            GridSetCellFigure(g, 11, column, AmountText(value, decimals).c_str(), FloatNumber(value));
        }
        // Both headers start as zeros, so a header that cannot be read shows its figures as 0.
        uint8_t asIsHeader[kProcessHeaderSize] = {}, toBeHeader[kProcessHeaderSize] = {};
        ReadProcessHeader(asIs, asIsHeader);
        ReadProcessHeader(toBe, toBeHeader);
        GridSetCellNumber(g, 7, 2, FloatNumber(HeaderFigure(asIsHeader, 347)));
        GridSetCellNumber(g, 8, 2, FloatNumber(HeaderFigure(toBeHeader, 347)));
        uint8_t record[734] = {};
        if (ReadOpenProcessRecord(toBe, record) == 0)
            GridSetCellText(g, 12, 2, bytes::load_trimmed(record, 141, 235).c_str());
        // The notes start in the lowest row used in column 2, so a long text can run on downwards
        // without meeting another entry.
        PutPieces(g, 13, 2, ProcessNotesOf(toBe));
        std::vector<std::vector<uint8_t>> employees;
        // The size is tested because the note key read below takes bytes 449 to 452.
        if (FindRecordsLocked(26, 0, bytes::load_i32(toBeHeader, 322), employees) && !employees.empty() &&
            employees[0].size() >= 453) {
            const uint8_t* e = employees[0].data();
            std::string name;
            for (size_t at : {124u, 160u, 196u}) {
                const std::string part = bytes::load_trimmed(e, at, 36);
                // Empty parts are left out, so a missing one does not leave two blanks in the
                // name.
                if (!part.empty()) name += (name.empty() ? "" : " ") + part;
            }
            GridSetCellText(g, 4, 2, name.c_str());
            PutPieces(g, 5, 2, NoteKeyText(bytes::load_i32(e, 449)));
        }
        // The byte right after the four-byte figure holds its unit; the figure in row 9 is stored
        // in the same way.
        GridSetCellText(g, 6, 2, (FloatText(HeaderFigure(toBeHeader, 326)) + RedesignUnitWord(toBeHeader[330])).c_str());
        GridSetCellText(g, 9, 2, (AmountText(HeaderFigure(toBeHeader, 351), decimals) + RedesignUnitWord(toBeHeader[355])).c_str());

        PutGroup(g, 4, 5, LinkedProcedures(toBe, 6));
        PutGroup(g, 7, 9, LinkedProcedures(toBe, 4));
        // This group alone is taken from the as-is process, the other three from the to-be
        // process. One column stays free between neighbouring boxes.
        PutGroup(g, 11, 12, LinkedProcedures(asIs, 0));
        PutGroup(g, 14, 15, LinkedProcedures(toBe, 0));
        // BuildPhiReportRows is given no process, so the to-be process must be the current one
        // here. When it cannot be selected, both cells keep what the grid held.
        if (second.select()) {
            GridSetCellText(g, 3, 17, JoinPhis(BuildPhiReportRows(0)).c_str());
            GridSetCellText(g, 3, 18, JoinPhis(BuildPhiReportRows(1)).c_str());
        }
    }
    // 0 means that no process was current at the start, and then there is nothing to go back to.
    if (before != 0) SelectCurrentProcess(before);
    return sheet.save(target) == 0 ? 0 : -1;
}
