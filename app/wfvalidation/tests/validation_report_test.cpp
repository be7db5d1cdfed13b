// The validation report window, headless: the "no errors" line of a clean run, the sections and
// their order, the lines about monitor readiness and about checks that did not run, and Save, Save
// As and a second Save that writes without asking, read back into a grid unchanged.
#include "validation_fixture.h"

#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "app/wfvalidation/validation_driver.h"
#include "app/wfvalidation/validation_findings.h"
#include "app/wfvalidation/validation_report.h"
#include "platform/formgrid/formgrid.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class ValidationReportTest : public ValidationFixture {
protected:
    void SetUp() override {
        ValidationFixture::SetUp();
        RegisterFormGridClass(GetModuleHandleA(nullptr));
        WNDCLASSA wc{};
        wc.lpfnWndProc = GeneralPurposeWndProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "Static", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 880, 680, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        previousMode_ = OrgValues().editingMode;
        OrgValues().editingMode = 6;
        ResetValidationReportForTests();
    }
    void TearDown() override {
        OrgValues().editingMode = previousMode_;
        ResetValidationReportForTests();
        SetViewMdiClient(0);
        DestroyWindow(frame_);
        ValidationFixture::TearDown();
    }
    // Both monitor flags valid: a workflow setting with the audit flag, and the two dates.
    void monitorReady() {
        std::vector<uint8_t> setting(70, 0);
        PutInt(setting, 0, 1);
        PutByte(setting, 10, 1);
        addProcessRecord(94, setting);
        uint8_t header[421] = {};
        ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
        header[292] = 1;
        ASSERT_EQ(WriteCurrentProcessHeader(header), 0);
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
        record[605] = '2';
        ASSERT_EQ(WriteOpenProcessRecord(processId_, record.data()), 0);
    }
    static std::vector<std::string> column1(HWND grid) {
        int32_t rows = 0;
        GridGetMaxRow(grid, &rows);
        std::vector<std::string> out;
        for (int32_t r = 1; r <= rows; ++r) {
            char text[300] = {};
            GridGetCellText(grid, r, 1, text, sizeof text);
            out.push_back(text);
        }
        return out;
    }
    HWND frame_ = 0, client_ = 0;
    int32_t previousMode_ = 0;
};

TEST_F(ValidationReportTest, CleanRun_OneNoErrorsLine_SavedTwiceAndReadBack) {
    monitorReady();
    addElementRecord([] {
        std::vector<uint8_t> t = elementRecord(1, 1, "Receive Order");
        PutInt(t, 412, 3);  // an application
        return t;
    }());
    EXPECT_EQ(ValidateWorkflowProcess(0, 1), 0);
    HWND grid = ValidationReportGrid();
    ASSERT_NE(grid, 0u);
    EXPECT_EQ(column1(grid), std::vector<std::string>{"There are no errors in Drenn Workflow Formatting in this Process"});
    HWND child = GetParent(GetParent(GetParent(grid)));
    char title[100] = {};
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ(title, "Drenn Workflow Validation Report");
    HWND report = GetParent(GetParent(grid));
    char cls[32] = {};
    GetClassNameA(report, cls, sizeof cls);
    EXPECT_STREQ(cls, "DupWClass");

    // Save asks once for a name; the second Save writes to the same file without asking.
    TempFolder folder;
    const std::string path = folder.file("report.xlsx");
    presenter_->answerFile(path);
    SendMessageA(report, WM_COMMAND, validation_report::kSave, 0);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    const std::string remembered = ValidationReportFileName();
    EXPECT_NE(remembered.find("report.xlsx"), std::string::npos) << remembered;
    GetWindowTextA(report, title, sizeof title);
    EXPECT_EQ(std::string(title), "Document - " + remembered);
    std::remove(path.c_str());
    SendMessageA(report, WM_COMMAND, validation_report::kSave, 0);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    HWND copy = CreateWindowExA(0, kFormGridClass, "", WS_CHILD, 0, 0, 300, 200, frame_, 0, 0, nullptr);
    ASSERT_EQ(GridReadFile(copy, path.c_str(), 4), 0);
    EXPECT_EQ(column1(copy), column1(grid));
    // Save As to a path given in lParam.
    const std::string book = folder.file("copy.xlsx");
    SendMessageA(report, WM_COMMAND, validation_report::kSaveAs, reinterpret_cast<LPARAM>(book.c_str()));
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(GridReadFile(copy, book.c_str(), 4), 0);
    // The frame's Export asks again; a cancel is silent.
    presenter_->cancelFile();
    SendMessageA(report, WM_COMMAND, 24334, 0);
    EXPECT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ValidationReportTest, Findings_SectionsInOrderAndMonitorLines) {
    // A unit without a manager, a duplicate-looking task pair, a task without an application.
    std::vector<uint8_t> unit = orgRecord(85, 1, "Sales");
    addOrg(2, unit);
    addElementRecord(elementRecord(1, 1, "Customer Order Handling Part One", "01"));
    addElementRecord(elementRecord(2, 1, "Customer Order Handling Part Two", "02"));
    EXPECT_EQ(ValidateWorkflowProcess(1, 1), 5);
    const std::vector<std::string> rows = column1(ValidationReportGrid());
    const std::vector<std::string> expected = {
        "Process audit_flag invalid for monitor",
        "Process valid from date not correct , please save the process",
        "",
        "Invalid or Duplicated \r\n Task & Process Names",
        "Name",
        "Customer Order Handling Part One",
        "Customer Order Handling Part Two",
        "",
        "Org. Units With No Manager",
        "Name",
        "Sales",
        "",
        "Invalid \r\n Task Application",
        "Task ",
        "Customer Order Handling Part One",
        "Customer Order Handling Part Two",
        "",  // the rows shown end one after the last section
    };
    EXPECT_EQ(rows, expected);
    char text[50] = {};
    GridGetCellText(ValidationReportGrid(), 6, 2, text, sizeof text);
    EXPECT_STREQ(text, "01");
    GridGetCellText(ValidationReportGrid(), 6, 3, text, sizeof text);
    EXPECT_STREQ(text, "Task");
    int32_t borders = 0;
    GridGetBorderCount(ValidationReportGrid(), &borders);
    EXPECT_EQ(borders, 3);
}

TEST_F(ValidationReportTest, FindingListThatCouldNotGrow_ReportSaysIncompleteNeverNoErrors) {
    monitorReady();
    std::vector<uint8_t> unit = orgRecord(85, 1, "Sales");
    addOrg(2, unit);
    // No finding list can grow: the list of units without a manager cannot hold its one finding.
    SetFindingListLimitForTests(-1);
    EXPECT_EQ(ValidateWorkflowProcess(1, 1), 0);
    SetFindingListLimitForTests(0);
    const std::vector<std::string> rows = column1(ValidationReportGrid());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "The validation is incomplete: these checks could not read their data or keep every finding");
    EXPECT_NE(rows[1].find("Check Managers"), std::string::npos) << rows[1];
    for (const std::string& r : rows) EXPECT_EQ(r.find("There are no errors"), std::string::npos);
}

// A finding longer than the report's usual column width widens the column: nothing of it is cut.
TEST_F(ValidationReportTest, ALongFinding_WidensItsColumnToItsText) {
    const std::string longName = "Customer order handling with credit check, stock reservation, partial delivery and "
                                 "invoice to the account named on the order";
    addElementRecord(elementRecord(1, 1, longName.c_str(), "01"));
    addElementRecord(elementRecord(2, 1, "Short", "02"));
    EXPECT_GT(ValidateWorkflowProcess(1, 1), 0);
    HWND grid = ValidationReportGrid();
    const std::vector<std::string> rows = column1(grid);
    ASSERT_NE(std::find(rows.begin(), rows.end(), longName), rows.end());
    int32_t shown = 0, needed = 0;
    GridGetColWidth(grid, 1, &shown);
    GridAutoColWidth(grid, 1, 1, static_cast<int32_t>(rows.size()), 1, 0);
    GridGetColWidth(grid, 1, &needed);
    EXPECT_GE(shown, needed) << "the column is narrower than its longest entry";
    EXPECT_GE(shown, 12000) << "and never narrower than the report's usual width";
}

}  // namespace
