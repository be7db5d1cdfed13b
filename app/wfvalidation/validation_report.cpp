// The validation report window: the sheet of findings, its save and its print.
#include "app/wfvalidation/validation_report.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/printing/print_jobs.h"
#include "app/tables/view_services.h"
#include "app/wfvalidation/validation_driver.h"
#include "app/wfvalidation/validation_findings.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"
#include "shared/grid/form_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vs = validation_step;

namespace {

constexpr const char* kReportClass = "DupWClass";
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int32_t kDrennEditingMode = 6;
constexpr int32_t kCancelled = 23;

struct ReportState {
    const ValidationResults* results = nullptr;
    HWND grid = 0;
    std::string fileName;
    int32_t fileType = 2;
    bool registered = false;
};
ReportState& Report() {
    static ReportState state;
    return state;
}

// ---- Sheet helpers ----

void Put(HWND g, int32_t row, int32_t column, const std::string& text) { GridSetCellText(g, row, column, text.c_str()); }

void Format(HWND g, int32_t r1, int32_t c1, int32_t r2, int32_t c2, COLORREF colour, int32_t step) {
    GridSelectRange(g, r1, c1, r2, c2);
    GridSetFontColor(g, colour);
    GridSetFontSize(g, 9 + step);
    GridSelectRange(g, r1, c1, r1, c1);
}

void Align(HWND g, int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t horizontal, int32_t vertical = 2) {
    GridSelectRange(g, r1, c1, r2, c2);
    GridSetAlignment(g, horizontal, 1, vertical, 0);
}

void Border(HWND g, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    GridSelectRange(g, r1, c1, r2, c2);
    GridSetBorder(g, 6, 1, 1, 1, 1, 0, 0);
}

// ---- The sections ----

enum class Layout { Standard, Expressions, Mapping, Connections, NoteRow, NoHeading };

struct Section {
    int32_t step;
    const char* title;
    int32_t titleWidth;
    std::vector<const char*> headings;
    int32_t border;
    Layout layout;
    int32_t rowColumns;  // the columns each body row is centred over
    const char* note;
    std::vector<std::string> (*cells)(const FindingList& list, int32_t i);
};

const char* Word(const std::vector<const char*>& words, int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(words.size()) ? words[static_cast<size_t>(kind)] : "";
}

std::vector<std::string> TaskCells(const FindingList& l, int32_t i) {
    return {l.objectText(i), l.message(i), l.kind(i) == 1 ? "Task" : "Process"};
}
std::vector<std::string> FieldCells(const FindingList& l, int32_t i) {
    return {l.objectText(i), Word({"char", "int", "float", "bool", "struct", "time", "date & time"}, l.kind(i))};
}
std::vector<std::string> UnitCells(const FindingList& l, int32_t i) {
    return {l.objectText(i), l.kind(i) != 0 ? "Function" : "Org. Unit"};
}
std::vector<std::string> ResourceCells(const FindingList& l, int32_t i) {
    return {l.objectText(i), Word({"Equipment", "Consumable", "Human", "Software", "Facility", "Machine", "Tool",
                                   "General Service", "Comm. Service"},
                                  l.kind(i))};
}
std::vector<std::string> NameCells(const FindingList& l, int32_t i) { return {l.objectText(i)}; }
std::vector<std::string> ExpressionCells(const FindingList& l, int32_t i) {
    const int32_t k = l.kind(i);
    return {l.message(i), k == 1 ? "TASK" : k == 8 ? "DECISION" : k == 12 ? "CHOICE" : k == 4 ? "PROCESS" : "",
            l.objectText(i)};
}
std::vector<std::string> MessageLocationCells(const FindingList& l, int32_t i) { return {l.message(i), l.objectText(i)}; }
std::vector<std::string> MessageCells(const FindingList& l, int32_t i) { return {l.message(i)}; }
std::vector<std::string> InputCells(const FindingList& l, int32_t i) {
    const int32_t k = l.kind(i);
    return {l.objectText(i), k == 0 ? "Process Info" : k == 1 ? "Process Object" : "Task Object", l.message(i)};
}
std::vector<std::string> NameMessageCells(const FindingList& l, int32_t i) { return {l.objectText(i), l.message(i)}; }
std::vector<std::string> LongNameCells(const FindingList& l, int32_t i) {
    return {l.objectText(i), l.message(i), l.thirdText(i)};
}

const Section kTaskNames{vs::kTaskNames, "Invalid or Duplicated \r\n Task & Process Names", 3, {"Name", "RN", "Type"}, 3,
                         Layout::Standard, 3, nullptr, TaskCells};
const Section kFieldNames{vs::kFieldNames, "Invalid or Duplicated \r\n Field Names", 2, {"Name", "Type"}, 2,
                          Layout::Standard, 3, nullptr, FieldCells};
const Section kOrgUnits{vs::kOrgUnits, "Invalid or Duplicated \r\n Org. Units & Functions Names", 2, {"Name", "Type"}, 2,
                        Layout::Standard, 3, nullptr, UnitCells};
const Section kResources{vs::kResources, "Invalid or Duplicated \r\n Resources Names", 2, {"Name", "Type"}, 2,
                         Layout::Standard, 3, nullptr, ResourceCells};
const Section kServers{vs::kServers, "Invalid or Duplicated \r\n Servers Names", 2, {"Name"}, 1, Layout::Standard, 3,
                       nullptr, NameCells};
const Section kEmployees{vs::kEmployees, "Invalid or Duplicated \r\n Employees Names", 2, {"Name"}, 1, Layout::Standard,
                         3, nullptr, NameCells};
const Section kManagers{vs::kManagers, "Org. Units With No Manager", 2, {"Name", "Type"}, 2, Layout::Standard, 3,
                        nullptr, UnitCells};
const Section kExpressions{vs::kExpressions, "Invalid Expressions", 4, {"Error Message", "Type", "Position Of Exp."}, 3,
                           Layout::Expressions, 3, nullptr, ExpressionCells};
const Section kMappings{vs::kMapping, "Invalid Mapping", 4, {"Error Message", "Source/Target"}, 3, Layout::Mapping, 3,
                        nullptr, MessageLocationCells};
const Section kInitValues{vs::kInitValues, "Invalid Initial Value", 4, {"Error Message", "Location"}, 3, Layout::Mapping,
                          3, nullptr, MessageLocationCells};
const Section kIndexValues{vs::kIndexValues, "Invalid Index Value", 4, {"Error Message"}, 3, Layout::Mapping, 3, nullptr,
                           MessageCells};
const Section kConnections{vs::kConnections, "Invalid Connections", 1, {"Error Message"}, 1, Layout::Connections, 3,
                           nullptr, MessageCells};
const Section kApplications{vs::kApplications, "Invalid Applications I/O", 1, {"Error Message"}, 1, Layout::Connections,
                            3, nullptr, MessageCells};
const Section kPrexilNames{vs::kPrexilNames, "Invalid \r\n Prexil Names", 2, {"Name"}, 1, Layout::NoteRow, 3,
                           "Note: Please Correct this wrong Prexil name from the System Dialog", NameCells};
const Section kPrexilQueues{vs::kQueueManager,
                            "Prexil With Invalid Message Queue Name \r\nOr Invalid Message Queue Manager Name", 2, {"Name"},
                            1, Layout::NoteRow, 3, "Note: Please Correct them from the System Dialog", NameCells};
const Section kInputFields{vs::kInputContainer, "Invalid \r\n Input Container Fields Names", 2,
                           {"Name", "Type", "Description"}, 3, Layout::Standard, 3, nullptr, InputCells};
const Section kNoApplication{vs::kNoApplication, "Invalid \r\n Task Application", 2, {"Task "}, 1, Layout::Standard, 2,
                             nullptr, NameCells};
const Section kPlatforms{vs::kPlatform, "Invalid \r\n Application with No Platform", 2, {"Name"}, 1, Layout::Standard, 2,
                         nullptr, NameCells};
const Section kGlobalContainers{vs::kGlobalContainers, "Global Container Errors", 2, {}, 1, Layout::NoHeading, 3, nullptr,
                                NameCells};
const Section kInvalidPrexil{vs::kInvalidPrexil, "Tasks with invalid Prexil", 2, {}, 1, Layout::NoHeading, 3, nullptr,
                             NameCells};
const Section kEndExpressions{vs::kEndExpressions, "Objects with \"OTHERWISE\" End Expressions", 3, {"Name", "Type"}, 2,
                              Layout::Standard, 2, nullptr, NameMessageCells};
const Section kLongNames{vs::kLongNames,
                         "The names of the following objects may be truncated upon exporting to the KVL file", 3,
                         {"Name", "Type", "Length"}, 3, Layout::Standard, 2, nullptr, LongNameCells};

// Writes a section from row a; the next free row (a when it has no findings).
int32_t WriteSection(HWND g, int32_t a, const Section& s, const FindingList& list) {
    if (list.count() == 0) return a;
    const bool note = s.layout == Layout::NoteRow, headless = s.layout == Layout::NoHeading;
    Format(g, a, 1, a + 1, 4, kBlue, 2);
    Put(g, a, 1, s.title);
    Align(g, a, 1, a, s.titleWidth, 7, s.step == vs::kQueueManager ? 3 : 2);
    int32_t heading = a + 1;
    if (note) {
        Put(g, a + 1, 1, s.note);
        Format(g, a + 1, 1, a + 1, 4, kBlack, 2);
        heading = a + 2;
        Format(g, heading, 1, heading, 4, kBlue, 2);
    }
    const int32_t b = headless ? a + 1 : heading + 1;
    if (!headless) {
        if (s.layout == Layout::Mapping && s.headings.size() > 1) {
            Put(g, heading, 1, s.headings[0]);
            Put(g, heading, 2, s.headings[1]);
            Align(g, heading, 2, heading, 3, 7);
        } else {
            for (size_t h = 0; h < s.headings.size(); ++h) Put(g, heading, static_cast<int32_t>(h + 1), s.headings[h]);
            if (s.layout == Layout::Mapping) Align(g, heading, 2, heading, 3, 7);
        }
    }
    int32_t r = b;
    for (int32_t i = 0; i < list.count(); ++i, ++r) {
        const std::vector<std::string> cells = s.cells(list, i);
        for (size_t c = 0; c < cells.size(); ++c) Put(g, r, static_cast<int32_t>(c + 1), cells[c]);
        Align(g, r, 1, r, s.rowColumns, 7);
    }
    const int32_t bodyColumns = s.step == vs::kEndExpressions                                ? 2
                                : s.step == vs::kLongNames || s.layout == Layout::Expressions ? 3
                                                                                                : 4;
    Format(g, b, 1, r, bodyColumns, kBlack, 0);
    if (s.layout == Layout::Expressions || s.layout == Layout::Mapping) {
        Align(g, b, 1, r - 1, 3, 2);
        GridAutoRowHeight(g, b, 1, r - 1, 1);
    } else if (s.layout == Layout::Connections) {
        Align(g, b, 1, r - 1, 1, 2);
        GridAutoRowHeight(g, b, 1, r - 1, 1);
    }
    Border(g, headless ? a : b - 1, 1, r - 1, s.border);
    return r;
}

int32_t WriteMonitorReadinessRows(HWND g, const ValidationResults& results) {
    int32_t row = 1;
    Format(g, 1, 1, 2, 4, kBlue, 2);
    if (!results.auditFlagValid) Put(g, row++, 1, "Process audit_flag invalid for monitor");
    if (!results.validFromValid) Put(g, row++, 1, "Process valid from date not correct , please save the process");
    Align(g, row, 1, row, 3, 7);
    return row;
}

// The standard rule: one empty row before a section with findings when the sheet is not empty.
int32_t Standard(HWND g, int32_t row, const Section& s, const ValidationResults& results) {
    if (results.count(s.step) > 0 && row > 1) ++row;
    return WriteSection(g, row, s, results.lists[s.step]);
}

// The steps that did not run or could not hold every finding, so that a sheet never claims more
// than was checked.
int32_t WriteIncompleteRows(HWND g, int32_t row, const ValidationResults& results) {
    std::string steps;
    for (int32_t s = 0; s < vs::kCount; ++s)
        if (results.notRun[s] || results.lists[s].incomplete()) steps += std::string(steps.empty() ? "" : ", ") + ValidationStepText(s);
    if (steps.empty()) return row;
    if (row > 1) ++row;
    Format(g, row, 1, row + 1, 4, kBlue, 2);
    Put(g, row, 1, "The validation is incomplete: these checks could not read their data or keep every finding");
    Put(g, row + 1, 1, steps);
    Align(g, row, 1, row + 1, 3, 2);
    return row + 2;
}

void FillValidationReport(HWND g, const ValidationResults& results) {
    int32_t row = WriteMonitorReadinessRows(g, results);
    for (const Section* s : {&kTaskNames, &kFieldNames, &kOrgUnits, &kResources, &kServers, &kEmployees, &kManagers})
        row = Standard(g, row, *s, results);
    if (row > 1) GridAutoColWidth(g, 1, 1, row, 3, 0);
    row = Standard(g, row, kExpressions, results);
    row = Standard(g, row, kMappings, results);
    if (row > 1 && results.count(vs::kConnections) > 0) ++row;
    row = Standard(g, row, kInitValues, results);
    row = Standard(g, row, kIndexValues, results);
    row = WriteSection(g, row, kConnections, results.lists[vs::kConnections]);
    for (const Section* s : {&kApplications, &kPrexilNames, &kPrexilQueues, &kInputFields, &kNoApplication, &kPlatforms,
                             &kGlobalContainers})
        row = Standard(g, row, *s, results);
    // The engine's empty application: a title and one line, no list.
    if (results.noopCount != 0) {
        ++row;
        Format(g, row, 1, row + 1, 4, kBlue, 2);
        Put(g, row, 1, "Invalid NOOP Application");
        Put(g, row + 1, 1,
            "Application: \"TWCINTERNALNOOP\" should be unattended & not requiring specific data structures.");
        row += 2;
    }
    for (const Section* s : {&kInvalidPrexil, &kEndExpressions, &kLongNames}) {
        if (results.count(s->step) > 0) ++row;
        row = WriteSection(g, row, *s, results.lists[s->step]);
    }
    row = WriteIncompleteRows(g, row, results);
    ++row;
    GridAutoColWidth(g, 1, 3, row, 3, 0);
    if (results.total(0, vs::kCount) == 0 && !results.incomplete()) {
        // The sheet so far holds at most the monitor lines: the "no errors" line follows them.
        row = WriteMonitorReadinessRows(g, results);
        Format(g, row, 1, row + 1, 4, kBlue, 2);
        Put(g, row, 1,
            OrgValues().editingMode == kDrennEditingMode ? "There are no errors in Drenn Workflow Formatting in this Process"
                                                         : "There are no errors in Fluxten Formatting in this Process");
        Align(g, row, 1, row, 3, 2);
        GridAutoColWidth(g, 1, 1, row, 3, 0);
        GridAutoRowHeight(g, 1, 1, row, 3);
        ++row;
    }
    GridSetMaxRow(g, std::max(1, row - 1));
    GridSelectRange(g, 1, 1, 1, 1);
    if (row > 1) {
        GridAutoRowHeight(g, 1, 1, row, 3);
        GridAutoColWidth(g, 1, 1, row, 3, 0);
    }
    // The first column is at least the report's usual width, and as wide as its longest entry.
    int32_t fitted = 0;
    GridGetColWidth(g, 1, &fitted);
    GridSetColWidth(g, 1, 1, std::max(fitted, int32_t{12000}), 0);
    if (row > 1) GridAutoRowHeight(g, 1, 1, row, 3);
}

void SetUpGrid(HWND g) {
    GridSetProperty72(g, 1);
    GridSetAllowInCellEditing(g, 0);
    GridSetAllowFormulas(g, 1);
    GridSetAllowResize(g, 1);
    GridSetAllowFillRange(g, 0);
    GridSetAllowMoveRange(g, 0);
    GridSetShowGridlines(g, 0);
    GridSetShowColHeading(g, 1);
    GridSetShowRowHeading(g, 1);
    GridSetHScrollBar(g, 1);
    GridSetVScrollBar(g, 1);
    GridSetShowSelections(g, 1);
    for (auto [property, value] : {std::pair<int32_t, double>{35, 0}, {37, 1}, {38, 0}, {42, 0.0}, {44, 0.0}, {39, 1},
                                   {36, 0}, {60, 0}})
        GridSetPrintProperty(g, property, value);
    GridSetMaxCol(g, 3);
}

void ShowReportSaveError(HWND window, int32_t code) {
    char text[300] = {};
    GridGetErrorText(Report().grid, code, text, sizeof text);
    ShowErrorBox(window, text, 0, MB_ICONWARNING);
}

// The sheet on the program's printer: its rows down the pages, the columns by their widths.
int32_t PrintReportGrid(HWND owner, HWND g) {
    if (!CheckPrinterInstalled(owner, true)) return kCancelled;
    int32_t rows = 0, columns = 0;
    GridGetMaxRow(g, &rows);
    GridGetMaxCol(g, &columns);
    PRINTDLGA dialog;
    if (!GetDefaultPrintSetup(&dialog)) return 1;
    dialog.hwndOwner = owner;
    int32_t lineHeight = 1, linesPerPage = 1, charWidth = 1;
    PrintJobSpec job;
    job.owner = owner;
    job.documentName = "Drenn Workflow Validation Report";
    job.dialog = &dialog;
    // Ten-point text at the printer's resolution, made when the job knows its context.
    HFONT font = 0;
    job.prepare = [&](HDC dc, const PRINTDLGA&, int32_t* from, int32_t* to) {
        font = CreateFontA(-(GetDeviceCaps(dc, LOGPIXELSY) * 10 / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        HGDIOBJ previous = font ? SelectObject(dc, font) : 0;
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        lineHeight = std::max<int32_t>(1, metrics.tmHeight + metrics.tmExternalLeading);
        charWidth = std::max<int32_t>(1, metrics.tmAveCharWidth);
        linesPerPage = std::max<int32_t>(1, GetDeviceCaps(dc, VERTRES) / lineHeight - 2);
        if (previous) SelectObject(dc, previous);
        *from = 1;
        *to = (rows + linesPerPage - 1) / linesPerPage;
        return *to >= 1;
    };
    job.paintPage = [&](HDC dc, int32_t page) {
        HGDIOBJ previous = font ? SelectObject(dc, font) : 0;
        const int32_t first = (page - 1) * linesPerPage + 1;
        for (int32_t r = first; r < first + linesPerPage && r <= rows; ++r) {
            int32_t x = charWidth * 2;
            for (int32_t c = 1; c <= columns; ++c) {
                char text[400] = {};
                GridGetCellText(g, r, c, text, sizeof text);
                std::string line(text);
                std::replace(line.begin(), line.end(), '\r', ' ');
                std::replace(line.begin(), line.end(), '\n', ' ');
                TextOutA(dc, x, (r - first + 1) * lineHeight, line.c_str(), static_cast<int>(line.size()));
                int32_t width = 0;
                GridGetColWidth(g, c, &width);
                x += std::min<int32_t>(width, 256 * 60) * charWidth / 256;
            }
        }
        if (previous) SelectObject(dc, previous);
        return true;
    };
    const int32_t printed = RunPrintJob(job);
    if (font) DeleteObject(font);
    return printed == 0 ? 0 : kCancelled;
}

}  // namespace

HWND ValidationReportGrid() { return Report().grid; }
const char* ValidationReportFileName() { return Report().fileName.c_str(); }

void ResetValidationReportForTests() {
    const bool registered = Report().registered;
    Report() = ReportState{};
    Report().registered = registered;
}

int32_t SaveValidationReport(HWND window, int32_t fileType, const char* fileName) {
    HWND g = Report().grid;
    std::string name = fileName ? fileName : "";
    int32_t type = fileType;
    if (name.empty() || name == "(Untitled)") {
        char chosen[256] = {};
        if (const int32_t result = GridSaveFileDialog(g, nullptr, chosen, 255, &type)) return result;
        name = chosen;
    }
    Report().fileName = name;
    Report().fileType = type;
    char title[300];
    std::snprintf(title, sizeof title, "%s - %s", "Document", name.c_str());
    SetWindowTextA(window, title);
    const int32_t written = type == 1 ? 5 : type == 2 ? 4 : type;
    if (const int32_t result = GridPrepareWrite(g)) return result;
    return GridWriteFile(g, name.c_str(), written);
}

LRESULT CALLBACK ValidationReportWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HWND g = 0;
        if (CreateFormGridWindow(window, &g) != 0 || g == 0) return 0;
        Report().grid = g;
        SetUpGrid(g);
        if (Report().results) FillValidationReport(g, *Report().results);
        GridSetProperty72(g, 0);
        return 0;
    }
    case WM_SIZE:
        if (HWND g = Report().grid; g && IsWindow(g) && IsChild(window, g))
            MoveFormGrid(g, 0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        if (Report().grid && IsChild(window, Report().grid)) Report().grid = 0;
        return 0;
    case WM_COMMAND: {
        int32_t result = 0;
        if (wParam == validation_report::kSave) {
            const std::string remembered = Report().fileName;
            result = SaveValidationReport(window, Report().fileType, remembered.c_str());
        } else if (wParam == validation_report::kSaveAsAsked) {
            // The frame's Export of a spreadsheet window: always asks for the name.
            result = SaveValidationReport(window, Report().fileType, "");
        } else if (wParam == validation_report::kPrint) {
            result = Report().grid ? PrintReportGrid(window, Report().grid) : 1;
        } else if (wParam == validation_report::kSaveAs) {
            result = SaveValidationReport(window, Report().fileType, reinterpret_cast<const char*>(lParam));
        } else {
            break;
        }
        if (result != 0 && result != kCancelled) ShowReportSaveError(window, result);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void OpenValidationReport(const ValidationResults& results) {
    Report().results = &results;
    Report().grid = 0;
    HWND mdiClient = ViewMdiClient();
    HWND child = mdiClient ? CreateGeneralPurposeChild(mdiClient, 11) : 0;
    if (!child) {
        Report().results = nullptr;
        return;
    }
    RECT client{};
    GetClientRect(child, &client);
    {
        // Registered on first use; a later registration of the same class fails and changes nothing.
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ValidationReportWndProc;
        wc.cbWndExtra = validation_report::kExtraBytes;
        wc.hInstance = ProgramInstance();
        wc.hIcon = LoadIconA(0, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = "";
        wc.lpszClassName = kReportClass;
        if (RegisterClassA(&wc)) Report().registered = true;
    }
    HWND report = CreateWindowExA(0, kReportClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, client.right,
                                  client.bottom, child, 0, ProgramInstance(), nullptr);
    SetWindowTextA(child, OrgValues().editingMode == kDrennEditingMode ? "Drenn Workflow Validation Report"
                                                                       : "Fluxten Validation Report");
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            bytes::store_u32(r, view_window_record::kFirstChild, static_cast<uint32_t>(report));
            GlobalUnlock(record);
        }
    }
    Report().results = nullptr;
    if (!Report().grid) ShowErrorBox(child, "Formula One is not installed", 0, MB_ICONWARNING);
}
