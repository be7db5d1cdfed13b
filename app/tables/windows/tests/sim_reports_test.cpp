// The report dialogs and windows over a report file made by Calculate Averages from fake cases:
// "CALC_AVERAGE" validation, "CREATE_REPORT" groups and decimals, report windows that save and
// close, the simulated cost read from two reports, and the data matrices.
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/calc_average_dialog.h"
#include "app/tables/windows/case_averages.h"
#include "app/tables/windows/data_matrices.h"
#include "app/tables/windows/report_kinds.h"
#include "app/tables/windows/sim_report_file.h"
#include "app/tables/windows/sim_report_window.h"
#include "app/tables/windows/table_windows.h"

#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "app/base/typed_value_text.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "outside/report/report.h"
#include "platform/formgrid/formgrid.h"
#include "platform/formgrid/workbook.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "platform/win32/profile.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

namespace {

HGLOBAL NewBlock(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }

// Two cases of one decision, 40 and 60 percent, each generating no process of its own.
class TwoCases : public CaseAveragingSource {
public:
    bool Start(int32_t) override { return true; }
    HGLOBAL CaseList(int32_t) override {
        HGLOBAL branches = NewBlock(80);
        auto* b = static_cast<uint8_t*>(GlobalLock(branches));
        bytes::store_f32(b, 0, 40.0f);
        bytes::store_text(b, 4, 36, "Yes");
        bytes::store_f32(b, 40, 60.0f);
        bytes::store_text(b, 44, 36, "No");
        GlobalUnlock(branches);
        HGLOBAL decisions = NewBlock(44);
        auto* d = static_cast<uint8_t*>(GlobalLock(decisions));
        bytes::store_i32(d, 0, 2);
        bytes::store_text(d, 4, 36, "In stock?");
        bytes::store_u32(d, 40, static_cast<uint32_t>(branches));
        GlobalUnlock(decisions);
        HGLOBAL list = NewBlock(12);
        auto* l = static_cast<uint8_t*>(GlobalLock(list));
        bytes::store_i32(l, 0, 2);
        bytes::store_i32(l, 4, 1);
        bytes::store_u32(l, 8, static_cast<uint32_t>(decisions));
        GlobalUnlock(list);
        return list;
    }
    HGLOBAL CaseOf(int32_t index) override {
        HGLOBAL c = NewBlock(16);
        auto* p = static_cast<uint8_t*>(GlobalLock(c));
        bytes::store_i32(p, 0, 30000 + index);
        bytes::store_f32(p, 4, index == 0 ? 40.0f : 60.0f);
        GlobalUnlock(c);
        return c;
    }
    void Finish() override {}
};

LRESULT ReportsFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

int32_t NoGrid(HWND, HWND* control) {
    *control = 0;
    return 1;
}

class SimReportsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        WNDCLASSA frame{};
        frame.lpfnWndProc = ReportsFrameProc;
        frame.lpszClassName = "ReportsTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        frame_ = CreateWindowExA(0, "ReportsTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        InstallSimulationReports();
        SetCaseAveragingSourceForTests(&cases_);
    }
    void TearDown() override {
        SetCaseAveragingSourceForTests(nullptr);
        SetMatrixGridMakerForTests(nullptr);
        SetReportWindowHooks({});
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        OrganisationFixture::TearDown();
    }

    int32_t processWithFile(const char* fileName) {
        const int32_t id = newProcess("Orders", 3);
        uint8_t record[734] = {};
        ReadOpenProcessRecord(id, record);
        bytes::store_text(record, 4, 128, fileName);
        WriteOpenProcessRecord(id, record);
        return id;
    }
    int32_t averagedProcess() {
        const int32_t id = processWithFile("BPDWF000123");
        EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 100.0f, 0, ""), 0);
        presenter_->clear();
        return id;
    }
    std::string text(HWND dialog, int id) {
        char buffer[300] = {};
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    void click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, id))); }
    std::vector<std::string> boxes() {
        std::vector<std::string> t;
        for (const auto& b : presenter_->boxes()) t.push_back(b.text);
        return t;
    }

    TwoCases cases_;
    HWND frame_ = 0, client_ = 0;
};

TEST_F(SimReportsTest, CalcAverageDialog_PercentageStepsStopAt100And0_150IsRefused) {
    const int32_t id = processWithFile("BPDWF000123");
    std::vector<std::string> steps;
    presenter_->onDialog("CALC_AVERAGE", [&](HWND d) {
        steps.push_back(text(d, calc_average_control::kPercent));
        click(d, calc_average_control::kUp);
        steps.push_back(text(d, calc_average_control::kPercent));
        SetDlgItemTextA(d, calc_average_control::kPercent, "0");
        click(d, calc_average_control::kDown);
        steps.push_back(text(d, calc_average_control::kPercent));
        SetDlgItemTextA(d, calc_average_control::kPercent, "150");
        click(d, IDOK);
        SetDlgItemTextA(d, calc_average_control::kPercent, "100");
        SetDlgItemTextA(d, calc_average_control::kStart, "");
        click(d, IDOK);
        EXPECT_TRUE(IsWindow(d));
        click(d, IDCANCEL);
    });
    EXPECT_EQ(RunCalcAverageDialog(frame_, id, -1), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"100", "100", "0"}));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Wrong Percentage", "Wrong Date/Time Format"}));
    EXPECT_FALSE(FileExists(orgFile("REPWF000123")));
}

// The runs start by default at the organisation's working start: the start time of its calendar 1
// on the first working weekday from today on (today in a week without one). The present minute made
// the case reports count the night (or the weekend) before the first shift into each case's cycle
// time. The byte after the seven letters, which a foreign file may fill, is no weekday.
TEST_F(SimReportsTest, CalcAverageDialog_StartsAtTheWorkingStartOfTheNextWorkingDay) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    struct Case {
        const char* what;
        int offDays;  // today and the days after it that are not working days
        int hour, minute;
    } const cases[] = {{"a working day", 0, 8, 30}, {"today and tomorrow off", 2, 7, 0}, {"no working day", 7, 9, 15}};
    const int32_t id = processWithFile("BPDWF000123");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string letters = "WWWWWWW";  // Sunday first
        for (int k = 0; k < c.offDays; ++k) letters[static_cast<size_t>((today.tm_wday + k) % 7)] = 'N';
        {
            const int32_t lock = LockRepoTable(8, 0);
            std::vector<std::vector<uint8_t>> calendars;
            ASSERT_TRUE(FindRecordsLocked(8, 0, 1, calendars));
            ASSERT_FALSE(calendars.empty());
            std::vector<uint8_t>& one = calendars[0];
            bytes::store_i32(one.data(), 272, (c.hour << 16) | c.minute);
            std::memcpy(one.data() + 40, letters.data(), 7);
            one[47] = 'W';
            ASSERT_EQ(RunRepoRequest(repo_op::Update, 8, 0, 0, one.data()).status, 0);
            ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, 8, 0, 0, nullptr).status, 0);
            ReleaseRepoTable(lock, 8, 0);
        }
        std::tm day = today;
        day.tm_mday += c.offDays % 7;
        day.tm_hour = 12;
        const std::time_t at = timegm(&day);
        gmtime_r(&at, &day);
        char stamp[64] = {};
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d00", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, c.hour,
                      c.minute);
        char expected[300] = {};
        FormatTypedValueForOutput(10, stamp, expected, 0);
        std::string shown;
        presenter_->onDialog("CALC_AVERAGE", [&](HWND d) {
            shown = text(d, calc_average_control::kStart);
            click(d, IDCANCEL);
        });
        RunCalcAverageDialog(frame_, id, -1);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(SimReportsTest, CalcAverageDialog_OkRunsTheChosenProcess_NoToTheStampQuestionRunsNothing) {
    const int32_t id = processWithFile("BPDWF000123");
    presenter_->onDialog("CALC_AVERAGE", [&](HWND d) { click(d, IDOK); });
    EXPECT_EQ(RunCalcAverageDialog(frame_, id, -1), IDOK);
    EXPECT_EQ(IsReportFile(orgFile("REPWF000123").c_str()), 1);
    const std::string stamp = ReadReportStamp(orgFile("REPWF000123").c_str());
    presenter_->clear();
    presenter_->answer(IDNO);
    EXPECT_EQ(RunCalcAverageDialog(frame_, id, -1), IDOK);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Report file of Orders was previously created at " + stamp + " create it again ?");
}

// The completion note of a run comes when the dialog has left the screen and the run's progress
// window is gone: the user's OK closes the dialog at once, the note is the last word.
TEST_F(SimReportsTest, CalcAverageDialog_IsGoneAndItsProgressClosedWhenTheCompletionNoteShows) {
    const int32_t id = processWithFile("BPDWF000123");
    struct Watching : ScriptedPresenter {
        HWND dialog = 0;
        std::vector<std::string> seen;  // per box: dialog shown?, progress window there?
        int messageBox(const MessageBoxRequest& request) override {
            const bool shown = dialog != 0 && IsWindow(dialog) && (GetWindowLongA(dialog, GWL_STYLE) & WS_VISIBLE) != 0;
            const bool progress = FindWindowA(nullptr, "Calc. Average of Orders") != 0;
            seen.push_back(std::string(shown ? "dialog shown" : "dialog gone") + (progress ? ", progress open" : ", progress closed"));
            return ScriptedPresenter::messageBox(request);
        }
    } watching;
    watching.onDialog("CALC_AVERAGE", [&](HWND d) {
        watching.dialog = d;
        click(d, IDOK);
    });
    EXPECT_EQ(RunCalcAverageDialog(frame_, id, -1), IDOK);
    ASSERT_EQ(watching.boxes().size(), 1u);
    EXPECT_EQ(watching.boxes()[0].text.rfind("Calculation of Averages Complete", 0), 0u);
    EXPECT_EQ(watching.seen, (std::vector<std::string>{"dialog gone, progress closed"}));
}

TEST_F(SimReportsTest, ReportDialog_StartsOnTheMenusReport_AllEntry37IsFunctions_DecimalsStop) {
    const int32_t id = averagedProcess();
    int32_t group = -1, entry = -1;
    SimReportDialogStart(6, &group, &entry);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(entry, 7);
    SimReportDialogStart(7, &group, &entry);
    EXPECT_EQ(entry, 6);
    std::string shownReport, stamp, processType;
    LRESULT processKind = 0;
    std::vector<std::string> decimals;
    presenter_->onDialog("CREATE_REPORT", [&](HWND d) {
        using namespace create_report_control;
        char item[64] = {};
        processType = text(d, kProcessType);
        processKind = SendDlgItemMessageA(d, kProcessType, CB_GETITEMDATA, 0, 0);
        const auto sel = SendDlgItemMessageA(d, kReports, LB_GETSEL, 7, 0);
        SendDlgItemMessageA(d, kReports, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(item));
        shownReport = sel > 0 ? item : "";
        stamp = text(d, kStamp);
        SetDlgItemTextA(d, kDecimals, "10");
        click(d, kUp);
        decimals.push_back(text(d, kDecimals));
        SetDlgItemTextA(d, kDecimals, "0");
        click(d, kDown);
        decimals.push_back(text(d, kDecimals));
        SetDlgItemTextA(d, kDecimals, "2");
        SendDlgItemMessageA(d, kGroup, CB_SETCURSEL, 5, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kGroup, CBN_SELCHANGE), 0);
        EXPECT_EQ(SendDlgItemMessageA(d, kReports, LB_GETCOUNT, 0, 0), 37);
        EXPECT_EQ(SendDlgItemMessageA(d, kReports, LB_GETITEMDATA, 36, 0), 54);
        SendDlgItemMessageA(d, kReports, LB_SETSEL, FALSE, -1);
        SendDlgItemMessageA(d, kReports, LB_SETSEL, TRUE, 36);
        click(d, IDOK);
    });
    EXPECT_EQ(ShowSimReportDialog(frame_, 6, id), IDOK);
    EXPECT_EQ(shownReport, "Resource Times");
    // The kind of the listed processes is not part of the text ("Business Process 3" before).
    EXPECT_EQ(processType, "Business Process");
    EXPECT_EQ(processKind, 3);
    EXPECT_FALSE(stamp.empty());
    EXPECT_NE(stamp, "No Report File.");
    EXPECT_EQ(decimals, (std::vector<std::string>{"10", "0"}));
    HWND report = GetWindow(client_, GW_CHILD);
    ASSERT_NE(report, static_cast<HWND>(0));
    char title[300] = {};
    GetWindowTextA(report, title, sizeof title);
    EXPECT_STREQ(title, "Orders \\ Report:  Functions");
}

TEST_F(SimReportsTest, ReportDialog_WithoutAReportFileSaysSoAndOpensNothing) {
    const int32_t id = processWithFile("BPDWF000777");
    std::string stamp;
    presenter_->onDialog("CREATE_REPORT", [&](HWND d) {
        stamp = text(d, create_report_control::kStamp);
        click(d, IDOK);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(ShowSimReportDialog(frame_, 0, id), IDCANCEL);
    EXPECT_EQ(stamp, "No Report File.");
    EXPECT_EQ(boxes(), (std::vector<std::string>{"No Report File. Run Calc. Average"}));
    EXPECT_EQ(GetWindow(client_, GW_CHILD), static_cast<HWND>(0));
}

TEST_F(SimReportsTest, ReportWindow_HoldsItsControlAtLongFour_SavesAWorkbookAndClosesItsChild) {
    const int32_t id = averagedProcess();
    HWND report = OpenSimReportWindow(46, id, true, 2, false);
    ASSERT_NE(report, static_cast<HWND>(0));
    HWND control = SimReportControl(report);
    ASSERT_TRUE(IsFormGrid(control));
    char cell[64] = {};
    GridGetCellText(control, 3, 2, cell, sizeof cell);
    EXPECT_STREQ(cell, "100.00");
    const std::string path = orgFile("pcas.xlsx");
    EXPECT_EQ(SendMessageA(report, WM_COMMAND, form_report::kSaveAs, reinterpret_cast<LPARAM>(path.c_str())), 0);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    EXPECT_EQ(book.text(1, 1), "Orders \\ Report:  Activity Statistics");
    // The figures are numbers with the decimals shown, the names texts.
    EXPECT_DOUBLE_EQ(book.number(3, 2), 100.0);
    EXPECT_EQ(book.format(3, 2), "0.00");
    EXPECT_TRUE(KeepWorkbookForCheck(path, "report_window",
                                     {{"A1", 's', "Orders \\ Report:  Activity Statistics"},
                                      {"B2", 's', "Percent"},
                                      {"B3", 'n', "100|0.00"}}));
    HWND child = GetParent(report);
    SendMessageA(report, WM_COMMAND, form_report::kClose, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(report));
}

// A report file whose summary names records it does not hold (cut short, or counts changed) is
// taken for no report file: Calc. Average makes it again. The report could not lay it out, and
// the window said the grid was missing.
TEST_F(SimReportsTest, ReportWindow_OverAFileLackingItsSummarizedRecords_SaysThereIsNoReportFile) {
    const int32_t id = averagedProcess();
    const std::string path = orgFile("REPWF000123");
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    auto put = [&](const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; };
    ASSERT_GE(file.size(), 2u * 10892);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {{"conditions past the end", 10892 + 294, 40}, {"resources past the end", 10892 + 302, 40},
                 {"negative conditions", 10892 + 294, -1}, {"negative cases", 10892 + 298, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = file;
        bytes::store_i32(reinterpret_cast<uint8_t*>(changed.data()), c.at, c.value);
        put(changed);
        presenter_->clear();
        EXPECT_EQ(OpenSimReportWindow(46, id, true, 2, true), static_cast<HWND>(0));
        EXPECT_EQ(boxes(), (std::vector<std::string>{"No Report File. Run Calc. Average"}));
        EXPECT_EQ(GetWindow(client_, GW_CHILD), static_cast<HWND>(0));
    }
    put(file);
    EXPECT_NE(OpenSimReportWindow(46, id, true, 2, false), static_cast<HWND>(0));
}

// The organisation's folder may be kept in Windows form; Report reads the file all the same.
TEST_F(SimReportsTest, ReportWindow_ReadsAReportFileNamedInWindowsForm) {
    averagedProcess();
    std::string windowsForm = orgFile("REPWF000123");
    for (char& c : windowsForm)
        if (c == '/') c = '\\';
    HWND child = CreateGeneralPurposeChild(client_, 11);
    const std::vector<uint8_t> description = BuildSimReportDescription(6, "Orders");
    HWND report = _Create_Form_Report(child, windowsForm.c_str(), description.data(), nullptr, 2, "Number of Hours", 2, 2);
    ASSERT_NE(report, static_cast<HWND>(0));
    char cell[64] = {};
    GridGetCellText(SimReportControl(report), 3, 2, cell, sizeof cell);
    EXPECT_STREQ(cell, "100.00");
}

TEST_F(SimReportsTest, SimulatedCost_ReadsTheHoursAndTheCostCells) {
    const int32_t id = averagedProcess();
    SelectCurrentProcess(id);
    uint8_t figures[52];
    std::memset(figures, 0x55, sizeof figures);
    ASSERT_EQ(ReadSimulatedCostFromReport(figures), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(figures, 0), 0.0f);
    EXPECT_EQ(bytes::load_i32(figures, 4), 2);
    EXPECT_EQ(bytes::load_text(figures, 8, 36).empty(), false);
    EXPECT_EQ(GetWindow(client_, GW_CHILD), static_cast<HWND>(0));  // both reports closed again
}

TEST_F(SimReportsTest, DataMatrices_MenuIdsTitles_AndNoGridLeavesTheWindowWithTheMessage) {
    processWithFile("BPDWF000123");
    SetMatrixGridMakerForTests(NoGrid);
    OpenDataFlowMatrix();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Formula One is not installed");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Brevalto Error");
    HWND child = GetWindow(client_, GW_CHILD);
    ASSERT_NE(child, static_cast<HWND>(0));
    HWND matrix = GetWindow(child, GW_CHILD);
    char cls[64] = {};
    GetClassNameA(matrix, cls, sizeof cls);
    EXPECT_STREQ(cls, "Data Flow Matrix");
    SetMatrixGridMakerForTests(nullptr);
    OpenProgramFieldMatrix();
    HWND second = GetWindow(client_, GW_CHILD);
    char title[64] = {};
    GetWindowTextA(second, title, sizeof title);
    EXPECT_STREQ(title, "Program Field Matrix");
    HWND grid = MatrixGridOf(GetWindow(second, GW_CHILD));
    ASSERT_TRUE(IsFormGrid(grid));
    char corner[64] = {}, first[64] = {};
    GridGetCellText(grid, 1, 1, first, sizeof first);
    GridGetCellText(grid, 2, 1, corner, sizeof corner);
    EXPECT_STREQ(first, "Program Field Matrix");
    EXPECT_STREQ(corner, "Fields - Programs");
}

// All cells of a grid as texts, row by row.
std::vector<std::vector<std::string>> Cells(HWND grid) {
    int32_t rows = 0, columns = 0;
    GridGetLastRow(grid, &rows);
    GridGetLastCol(grid, &columns);
    std::vector<std::vector<std::string>> out;
    for (int32_t r = 1; r <= rows; ++r) {
        out.emplace_back();
        for (int32_t c = 1; c <= columns; ++c) {
            char text[256] = {};
            GridGetCellText(grid, r, c, text, sizeof text);
            out.back().push_back(text);
        }
    }
    return out;
}

void CancelAtStepFive(int32_t step, HWND wait) {
    if (step == 5) PostMessageA(wait, WM_COMMAND, MAKEWPARAM(106, BN_CLICKED), 0);
}

TEST_F(SimReportsTest, Export_MakesTheFolder_WritesTheWorkbooksThatLoadBackEqual) {
    const int32_t id = averagedProcess();
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, frame_, static_cast<HMENU>(104), 0, nullptr);
    const std::string folder = orgFile("new/reports");
    SetWindowTextA(edit, folder.c_str());
    ReportProcessEntry entry;
    entry.id = id;
    entry.open = true;
    ASSERT_EQ(ExportAnalysisReports(frame_, 104, entry, 2), 0);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    HWND host = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    for (const AnalysisExportStep& step : AnalysisExportSteps()) {
        const std::string path = folder + "/" + step.file;
        ASSERT_TRUE(FileExists(path)) << step.file;
        HWND loaded = CreateWindowExA(0, kFormGridClass, "", WS_CHILD, 0, 0, 300, 200, host, 0, 0, nullptr);
        ASSERT_EQ(GridReadFile(loaded, path.c_str(), 4), 0) << step.file;
        if (step.code >= 0) {
            HWND report = OpenSimReportWindow(step.code, id, true, 2, false);
            ASSERT_NE(report, static_cast<HWND>(0)) << step.file;
            EXPECT_EQ(Cells(loaded), Cells(SimReportControl(report))) << step.file;
            SendMessageA(report, WM_COMMAND, form_report::kClose, 0);
        } else {
            char heading[64] = {};
            GridGetCellText(loaded, 2, 29, heading, sizeof heading);
            EXPECT_STREQ(heading, "Name");
            GridGetCellText(loaded, 1, 25, heading, sizeof heading);
            EXPECT_STREQ(heading, "Orders \\ Report: Business Process Resources");
            // A process without resources: the label row alone closes the list, and the usage
            // columns beside it keep no zeros.
            GridGetCellText(loaded, 3, 25, heading, sizeof heading);
            EXPECT_STREQ(heading, " ");
            GridGetCellText(loaded, 3, 29, heading, sizeof heading);
            EXPECT_STREQ(heading, "");
        }
        DestroyWindow(loaded);
    }
    // The cases' figures are numbers: a spreadsheet's sum over the percentages gives 100.
    EXPECT_TRUE(KeepWorkbookForCheck(folder + "/pcct.xlsx", "analysis_export",
                                     {{"A2", 's', "Name"},
                                      {"A3", 's', "Case 1"},
                                      {"B3", 'n', "40|0.00"},
                                      {"B4", 'n', "60|0.00"},
                                      {"C4", 'n', "0|0.00"},
                                      {"B5", 'n', "100|0.00"}}));
    // A truncated or foreign file is refused with the grid's message; the open sheet stays.
    HWND open = CreateWindowExA(0, kFormGridClass, "", WS_CHILD, 0, 0, 300, 200, host, 0, 0, nullptr);
    GridSetCellText(open, 1, 1, "kept");
    const std::string good = folder + "/pcct.xlsx";
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& bad : {bytes.substr(0, bytes.size() / 2), std::string("PK\x03\x04 not a workbook")}) {
        const std::string path = folder + "/bad.xlsx";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        EXPECT_EQ(GridReadFile(open, path.c_str(), 4), 11);
        char message[200] = {}, cell[16] = {};
        GridGetErrorText(open, 11, message, sizeof message);
        EXPECT_NE(std::string(message).find("Cannot read the workbook"), std::string::npos);
        GridGetCellText(open, 1, 1, cell, sizeof cell);
        EXPECT_STREQ(cell, "kept");
    }
    DestroyWindow(host);
}

// The proposed folder "<organisation>/reports" may be a received one, with links planted at the
// workbooks' names and at the names they were once written under ("<workbook>.writing~"), to
// read-only files of the user's elsewhere: the export, told to overwrite, puts its workbooks in the
// links' places and leaves the files they lead to, and their modes, as they were.
TEST_F(SimReportsTest, Export_IntoAFolderWithPlantedLinks_ChangesNoFileTheyLeadTo) {
    const int32_t id = averagedProcess();
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, frame_, static_cast<HMENU>(104), 0, nullptr);
    const std::string folder = orgFile("reports");
    std::filesystem::create_directories(folder);
    SetWindowTextA(edit, folder.c_str());
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "the user's own");
    elsewhere.write("other.txt", "another of the user's");
    for (const char* file : {"mine.txt", "other.txt"}) ::chmod(elsewhere.file(file).c_str(), 0444);
    for (const AnalysisExportStep& step : AnalysisExportSteps()) {
        const std::string target = folder + "/" + step.file;
        ASSERT_EQ(::symlink(elsewhere.file("mine.txt").c_str(), (target + ".writing~").c_str()), 0) << step.file;
        ASSERT_EQ(::symlink(elsewhere.file("other.txt").c_str(), target.c_str()), 0) << step.file;
    }
    ReportProcessEntry entry;
    entry.id = id;
    entry.open = true;
    presenter_->answer(IDYES);
    ASSERT_EQ(ExportAnalysisReports(frame_, 104, entry, 2), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Analysis Reports already exist in this subdirectory overwrite ?"}));
    EXPECT_EQ(elsewhere.read("mine.txt"), "the user's own");
    EXPECT_EQ(elsewhere.read("other.txt"), "another of the user's");
    for (const char* file : {"mine.txt", "other.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat(elsewhere.file(file).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0444u) << file;
        ::chmod(elsewhere.file(file).c_str(), 0644);
    }
    for (const AnalysisExportStep& step : AnalysisExportSteps()) {
        const std::string target = folder + "/" + step.file;
        EXPECT_FALSE(std::filesystem::is_symlink(target)) << step.file;
        Workbook book;
        EXPECT_EQ(book.read(target), 0) << step.file;
    }
}

// A reports folder whose name has accents: workbooks already there are found, so the export asks
// before it overwrites them (the check read the folder's name twice over from the code page, found
// nothing and overwrote them unasked).
TEST_F(SimReportsTest, Export_IntoAFolderWithAccentsHoldingReports_AsksBeforeOverwriting) {
    const int32_t id = averagedProcess();
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, frame_, static_cast<HMENU>(104), 0, nullptr);
    std::filesystem::create_directories(orgFile("D\xC3\xA9p\xC3\xB4t Nord/reports"));
    std::ofstream(orgFile("D\xC3\xA9p\xC3\xB4t Nord/reports/pcs.xlsx")) << "the user's workbook";
    SetWindowTextA(edit, orgFile("D\xE9p\xF4t Nord/reports").c_str());  // as the dialog holds it: code page 1252
    ReportProcessEntry entry;
    entry.id = id;
    entry.open = true;
    presenter_->answer(IDNO);
    EXPECT_EQ(ExportAnalysisReports(frame_, 104, entry, -1), -2);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Analysis Reports already exist in this subdirectory overwrite ?"}));
    std::ifstream kept(orgFile("D\xC3\xA9p\xC3\xB4t Nord/reports/pcs.xlsx"));
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == "the user's workbook") << "overwritten";
}

TEST_F(SimReportsTest, Export_CancelInStepFiveKeepsTheFirstFive_NoToOverwriteGivesMinusTwo) {
    const int32_t id = averagedProcess();
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, frame_, static_cast<HMENU>(104), 0, nullptr);
    const std::string folder = orgFile("reports");
    SetWindowTextA(edit, folder.c_str());
    ReportProcessEntry entry;
    entry.id = id;
    entry.open = true;
    SetExportStepHookForTests(CancelAtStepFive);
    EXPECT_EQ(ExportAnalysisReports(frame_, 104, entry, -1), -3);
    SetExportStepHookForTests(nullptr);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    const auto& steps = AnalysisExportSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(FileExists(folder + "/" + steps[i].file), i < 5) << steps[i].file;
    presenter_->clear();
    presenter_->answer(IDNO);
    EXPECT_EQ(ExportAnalysisReports(frame_, 104, entry, -1), -2);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Analysis Reports already exist in this subdirectory overwrite ?"}));
    EXPECT_FALSE(FileExists(folder + "/pctt.xlsx"));
}

TEST(AnalysisParams, TempparmLinesByKind) {
    AnalysisParams compare;
    compare.kind = 3;
    compare.dialog = static_cast<HWND>(4242);
    compare.locale = 1033;
    compare.first = "C:\\org\\reports1";
    compare.output = "C:\\org\\output\\compare.xlsx";
    compare.second = "C:\\org\\reports2";
    EXPECT_EQ(AnalysisParamText(compare),
              "3\r\n4242\r\n1033\r\n\"C:\\org\\reports1\\\"\r\n\"C:\\org\\output\\compare.xlsx\"\r\n\"C:\\org\\reports2\\\"\r\n");
    AnalysisParams summary;
    summary.kind = 2;
    summary.dialog = static_cast<HWND>(7);
    summary.first = "R";
    summary.output = "O";
    summary.viewed = true;
    EXPECT_EQ(AnalysisParamText(summary), "2\r\n7\r\n0\r\n\"R\\\"\r\n\"O\"\r\n\r\n");
    AnalysisParams redesign;
    redesign.kind = 4;
    redesign.first = "c.xlsx";
    redesign.output = "r.rtf";
    redesign.second = "s.xlsx";
    redesign.extra = "extra1.xlsx";
    EXPECT_EQ(AnalysisParamText(redesign), "4\r\n0\r\n0\r\n\"c.xlsx\"\r\n\"r.rtf\"\r\n\"s.xlsx\"\r\n\"extra1.xlsx\"\r\n");

    // Written into a new private folder per run.
    std::string first, second;
    ASSERT_EQ(WriteAnalysisParamFile(AnalysisParamText(compare), &first), 0);
    ASSERT_EQ(WriteAnalysisParamFile(AnalysisParamText(compare), &second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.size() - 9), "/tempparm");
    std::ifstream in(first, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, AnalysisParamText(compare));
    struct stat info {};
    ASSERT_EQ(stat(first.substr(0, first.size() - 9).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A failed write leaves no folder behind.
    const auto folders = [] {
        char temp[260] = {};
        GetTempPathA(sizeof temp, temp);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(MapWindowsPath(temp)))
            if (e.path().filename().string().rfind("procyra-analysis-", 0) == 0) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = folders();
    std::string failed;
    EXPECT_EQ(WriteAnalysisParamFile("", &failed), -1);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(folders(), before);
    for (const std::string& p : {first, second}) {
        std::remove(p.c_str());
        rmdir(p.substr(0, p.size() - 9).c_str());
    }
}

TEST(ReportKinds, TitlesStylesFiguresAndConverters) {
    const SimReportKind six = SimReportKindOf(6);
    EXPECT_STREQ(six.title, " Resource Times");
    EXPECT_EQ(six.style, 2);
    EXPECT_EQ(six.figures, (std::vector<int32_t>{1, 4, 38, 29}));
    EXPECT_EQ(SimReportKindOf(8).style, 0);
    EXPECT_STREQ(SimReportKindOf(8).label, "Weighted Average");
    const std::vector<uint8_t> d = BuildSimReportDescription(11, "Orders");
    EXPECT_EQ(d.size(), 4800u);
    EXPECT_EQ(bytes::load_i32(d.data(), 8), 26);
    EXPECT_EQ(bytes::load_i32(d.data(), 12), -1);
    EXPECT_EQ(bytes::load_text(d.data(), 1024, 300), "Orders \\ Report:  Total Costs");
    int32_t group = 0, entry = 0;
    for (auto [code, g, e] : {std::tuple{4036, 0, 0}, {4043, 0, 0}, {4026, 2, -1}, {4053, 4, -1}}) {
        SimReportDialogStart(code - 4000, &group, &entry);
        EXPECT_EQ(group, g) << code;
        EXPECT_EQ(entry, e) << code;
    }
    // 1 day 6:30 (hours in the low byte, minutes in the high byte).
    const uint16_t hm = static_cast<uint16_t>(6 | (30 << 8));
    EXPECT_FLOAT_EQ(DurationToHours(1, hm), 30.5f);
    EXPECT_FLOAT_EQ(DurationToMinutes(1, hm), 1830.0f);
    EXPECT_NEAR(DurationToDays(1, hm), 1.2708333f, 1e-6);
    EXPECT_NEAR(DurationToWeeks(7, hm), 1.0 + 6.5 / 168.0, 1e-6);
    EXPECT_STREQ(AccessKindText(2), "Update");
    EXPECT_STREQ(AccessKindText(4), "");
    EXPECT_STREQ(ElementKindText(15), "Activity Group");
}

TEST_F(SimReportsTest, DataFlowMatrix_APhiOutOfAndIntoOneElementIsInAndOut) {
    processWithFile("BPDWF000123");
    ASSERT_EQ(addElement(1, "Pick", 1), 0);
    ASSERT_EQ(addElement(2, "Pack", 1), 0);
    ASSERT_EQ(addElement(3, "Customer", 5), 0);
    for (const auto& [key, name] : {std::pair{100, "Order"}, std::pair{101, "Invoice"}}) {
        std::vector<uint8_t> phi(126, 0);
        bytes::store_i32(phi.data(), 0, key);
        bytes::store_padded(phi.data(), 8, 36, name);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, phi.data()).status, 0);
    }
    // (connector, phi, source, target): the order flows Customer -> Pick -> Pack, the invoice
    // Pack -> Customer; a connector of a phi that is no column changes nothing.
    const int32_t connectors[][4] = {{1, 100, 3, 1}, {2, 100, 1, 2}, {3, 101, 2, 3}, {4, 999, 2, 1}};
    for (const auto& c : connectors) {
        std::vector<uint8_t> link(137, 0);
        bytes::store_i32(link.data(), 0, c[0]);
        bytes::store_i32(link.data(), 4, c[1]);
        bytes::store_i32(link.data(), 12, c[2]);
        bytes::store_i32(link.data(), 20, c[3]);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, link.data()).status, 0);
    }
    OpenDataFlowMatrix();
    HWND child = GetWindow(client_, GW_CHILD);
    ASSERT_NE(child, static_cast<HWND>(0));
    // The child is titled by the matrix, whose first cell also names the process.
    char title[64] = {};
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ(title, "Data Flow Matrix");
    // The phis in name order from column 3, the elements in name order from row 3.
    HWND grid = MatrixGridOf(GetWindow(child, GW_CHILD));
    ASSERT_TRUE(IsFormGrid(grid));
    const std::vector<std::vector<std::string>> expected = {
        {"Orders:Data Flow Matrix", "", "", ""},
        {"Objects - Phis", "Type", "Invoice", "Order"},
        {"Customer", "External Entity", "I", "O"},
        {"Pack", "Task", "O", "I"},
        {"Pick", "Task", "", "I/O"},
    };
    EXPECT_EQ(Cells(grid), expected);

    // Page Setup chooses the PDF printer; Print puts the matrix's texts on its page.
    TempFolder printed;
    WriteProfileStringA("procyra", "PrintFolder", printed.path().c_str());
    HWND matrix = GetWindow(child, GW_CHILD);
    PageSetupAnswer setup;
    setup.choice.printer = "PDF";
    setup.choice.orientation = 2;
    setup.margins = RECT{1000, 1000, 1000, 1000};
    presenter_->answerPageSetup(setup);
    SendMessageA(matrix, WM_COMMAND, 24336, 0);
    ASSERT_EQ(presenter_->pageSetupRequests().size(), 1u);
    SendMessageA(matrix, WM_COMMAND, 24335, 0);
    const std::string pdf = printed.file("Data Flow Matrix.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string text;
    if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) text += line;
        pclose(pipe);
    }
    for (const auto& row : expected)
        for (const std::string& cell : row)
            if (!cell.empty()) { EXPECT_NE(text.find(cell), std::string::npos) << cell << " in\n" << text; }
}

// Program data access entries carry a flag byte; the imaging workflow mode shows only those
// flagged 1, every other mode every entry.
TEST_F(SimReportsTest, ProgramFieldMatrix_ImagingWorkflowModeShowsOnlyFlaggedAccess) {
    std::vector<uint8_t> program(218, 0);
    bytes::store_i32(program.data(), 0, 7);
    bytes::store_padded(program.data(), 4, 36, "Ledger");
    program[40] = 3;
    ASSERT_EQ(addOrgRecord(3, program), 0);
    for (const auto& [key, name] : {std::pair{21, "Amount"}, std::pair{22, "Customer"}}) {
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, key);
        bytes::store_padded(field.data(), 4, 36, name);
        ASSERT_EQ(addOrgRecord(58, field), 0);
    }
    // (entry, field, access kind, flag): Amount updated unflagged, Customer read flagged.
    const int32_t access[][4] = {{1, 21, 2, 0}, {2, 22, 0, 1}};
    for (const auto& a : access) {
        std::vector<uint8_t> entry(27, 0);
        bytes::store_i32(entry.data(), 0, a[0]);
        bytes::store_i32(entry.data(), 4, 7);
        bytes::store_i32(entry.data(), 8, a[1]);
        entry[17] = static_cast<uint8_t>(a[2]);
        entry[18] = static_cast<uint8_t>(a[3]);
        ASSERT_EQ(addOrgRecord(60, entry), 0);
    }
    const struct {
        int32_t mode;
        const char* amount;
    } cases[] = {{0, "Update"}, {2, ""}};
    for (const auto& c : cases) {
        OrgValues().editingMode = c.mode;
        OpenProgramFieldMatrix();
        HWND child = GetWindow(client_, GW_CHILD);
        ASSERT_NE(child, static_cast<HWND>(0));
        const std::vector<std::vector<std::string>> expected = {
            {"Program Field Matrix", ""},
            {"Fields - Programs", "Ledger"},
            {"Amount", c.amount},
            {"Customer", "Read"},
        };
        EXPECT_EQ(Cells(MatrixGridOf(GetWindow(child, GW_CHILD))), expected) << "mode " << c.mode;
        SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    }
    OrgValues().editingMode = 0;
}

}  // namespace
