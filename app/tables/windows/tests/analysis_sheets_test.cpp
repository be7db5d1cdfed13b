// The process information sheet over a saved Resources workbook, with the process's cost rows and
// role usage, and the redesign sheet of an as-is and a to-be process.
#include "app/tables/windows/analysis_sheets.h"

#include "app/base/typed_value_text.h"
#include "app/calc/costs/process_cost_comparison.h"
#include "app/calc/tests/calc_fixture.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/formgrid/formgrid.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// SetUp hands this and the next four routines to SetCostShareRoutines in the order they stand
// here. This one returns 0 and leaves the float alone, so one-time items add nothing.
int32_t NoOneTimeShare(const uint8_t*, float*) { return 0; }
// Adds the float at offset 9 of the item and ignores the last two arguments. costedProcess stores
// 2 there for its first record and 0 for its second, so the two together add 2.
int32_t CountIndirectShare(const uint8_t* item, float* total, float, int32_t) {
    *total += bytes::load_f32(item, 9);
    return 0;
}
void NoProcessFigures(uint8_t*) {}
// The same count whatever the argument. With the clerk's 50 percent of 1000 hours a year it fits
// the usage row expected below: 3 * 0.5 * 1000 = 1500 hours.
float ThreeUnits(int32_t) { return 3.0f; }
// A fixed volume, whatever volume and unit a test writes into the process header.
float YearVolume(const uint8_t*) { return 1200.0f; }

// A grid on a window of its own, for writing and reading workbooks.
struct TestGrid {
    // Runs for each TestGrid, so a later one registers a class that already exists. That call
    // fails without harm: its result is ignored and the first registration still serves. The host
    // window is never shown.
    TestGrid() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "SheetTestHost";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "SheetTestHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        RegisterFormGridClass(GetModuleHandle(nullptr));
        grid = CreateWindowExA(0, kFormGridClass, "", WS_CHILD, 0, 0, 400, 300, window, 0, 0, nullptr);
    }
    // Destroying the host takes its child, the grid, along, so the grid needs no call of its own.
    ~TestGrid() { DestroyWindow(window); }
    // Rows and columns count from 1. The text is cut at 511 characters, which leaves room for the
    // 255-character notes cell, and a call that writes nothing reads as an empty string.
    std::string cell(int32_t row, int32_t column) const {
        char text[512] = {};
        GridGetCellText(grid, row, column, text, sizeof text);
        return text;
    }
    HWND window = 0, grid = 0;
};

class AnalysisSheetsTest : public CalcFixture {
protected:
    void SetUp() override {
        // The GUI has to be up before the first window class is registered and the first window
        // made further down.
        EnsureGuiForTests();
        CalcFixture::SetUp();
        // The views' MDI client the sheets' windows are made in.
        WNDCLASSA frame{};
        frame.lpfnWndProc = DefWindowProcA;
        frame.lpszClassName = "SheetsTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        // Window data at index 0 needs these 4 extra bytes; without them Windows refuses to store
        // or read a value there.
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        // The frame is never shown, so nothing inside it counts as visible to Windows, whatever
        // its own style says. The test of a shown sheet looks at the WS_VISIBLE style bit for that
        // reason.
        frame_ = CreateWindowExA(0, "SheetsTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        // The MDIClient class reads a CLIENTCREATESTRUCT from the last argument of its creation,
        // so the struct is passed even though its fields stay zero.
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 780, 560, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        SetCostShareRoutines({NoOneTimeShare, CountIndirectShare, NoProcessFigures, ThreeUnits, YearVolume});
        // Two resources as 218-byte records of type 3: the key at offset 0 and, from offset 4, a
        // name padded with blanks to 35 characters. Key 7, the clerk, is the one that the records
        // of costedProcess point to.
        for (auto [key, name] : {std::pair{7, "Clerk"}, {8, "Printer"}}) {
            std::vector<uint8_t> r(218, 0);
            bytes::store_i32(r.data(), 0, key);
            std::memset(r.data() + 4, ' ', 35);
            std::memcpy(r.data() + 4, name, std::strlen(name));
            ASSERT_EQ(addOrgRecord(3, r), 0);
        }
    }
    void TearDown() override {
        // The routines and the views' client are set outside the fixture object, so they would
        // outlive this test. They are put back before the frame goes, and the base fixture closes
        // down last.
        SetCostShareRoutines({});
        ResetViewServicesForTests();
        SetViewMdiClient(0);
        DestroyWindow(frame_);
        CalcFixture::TearDown();
    }
    // The Resources workbook the export saved: three resources and their total.
    void writeResources(const std::string& path) {
        TestGrid resources;
        // The quantities add up to the total, 3 + 1 = 4. The clerk stands in row 3, the printer in
        // row 4 and the total in row 5, and the tests look for them in the same rows after the
        // move.
        const char* rows[][2] = {{"Resources", ""}, {"Resource", "Quantity"}, {"Clerk", "3"}, {"Printer", "1"}, {"Total", "4"}};
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t c = 0; c < 2; ++c) GridSetCellText(resources.grid, r + 1, c + 1, rows[r][c]);
        // A failed assertion here leaves only this helper; the calling test goes on and then meets
        // a missing workbook.
        ASSERT_EQ(GridWriteFile(resources.grid, path.c_str(), form_grid_file::workbook), 0);
    }
    static std::string text(HWND window) {
        // Holds titles up to 599 characters, enough for "Report - " and a usual path; a longer one
        // would be cut and fail the comparison.
        char t[600] = {};
        GetWindowTextA(window, t, sizeof t);
        return t;
    }
    HWND frame_ = 0, client_ = 0;
    // A process with one indirect item of the clerk (2 a case) and the clerk's role usage (50 %
    // of 1000 hours a year); it stays open.
    static int32_t costedProcess(const std::string& name) {
        const int32_t id = newProcess(name, 3);
        // The Add requests at the end name no process, so the new one has to be current before
        // they run. It stays current on return: after two calls the second process is the selected
        // one.
        EXPECT_EQ(SelectCurrentProcess(id), 0);
        std::vector<uint8_t> header(421, 0);
        // The header is read first and written back whole, so the fields not set here keep what
        // newProcess gave them.
        EXPECT_EQ(ReadProcessHeader(id, header.data()), 0);
        // The volume, with its unit in the byte at 330. Unit 6 reads as months, so the redesign
        // sheet shows "100 months". The float at 347 is the burden, and the one at 351 the
        // payback, with its unit at 355.
        bytes::store_f32(header.data(), 326, 100.0f);
        header[330] = 6;
        bytes::store_f32(header.data(), 347, 4.5f);
        bytes::store_f32(header.data(), 351, 12.0f);
        header[355] = 6;
        EXPECT_EQ(UpdateProcessHeader(id, header.data()), 0);
        // Both records name resource 7 at offset 4. Record 1 carries the amount 2 and no usage;
        // record 2 has amount 0 and carries the 50 percent and 1000 hours at offsets 18 and 22.
        // Each thus feeds one part of the sheet.
        for (int32_t key : {1, 2}) {
            std::vector<uint8_t> r(54, 0);
            bytes::store_i32(r.data(), 0, key);
            bytes::store_i32(r.data(), 4, 7);
            bytes::store_f32(r.data(), 9, key == 1 ? 2.0f : 0.0f);
            bytes::store_f32(r.data(), 13, 100.0f);
            if (key == 2) {
                bytes::store_f32(r.data(), 18, 50.0f);
                bytes::store_f32(r.data(), 22, 1000.0f);
                r[26] = 1;
            }
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 86, 0, 0, r.data()).status, 0);
        }
        return id;
    }
};

// Expected numbers go through the application's own formatter, so the comparison does not fix the
// number of decimals here. The result is limited to 19 characters.
std::string Number(float v) {
    char text[256] = {};
    FormatTypedValue(2, &v, text, 0);
    return std::string(text).substr(0, 19);
}

TEST_F(AnalysisSheetsTest, ProcessInfoSheetMovesTheResourcesAsideAndPlacesTheCostRows) {
    const int32_t id = costedProcess("Orders");
    const std::string path = orgFile("procinf.xlsx");
    writeResources(path);
    ReportProcessEntry entry;
    entry.id = id;
    entry.open = true;
    // The same path is input and output: the build reads the Resources workbook there and saves
    // the finished sheet over it. writeResources must therefore come first.
    ASSERT_EQ(BuildProcessInfoSheet(entry, path, false), 0);
    // Built hidden: no window is left.
    EXPECT_EQ(OpenViewCount(), 0);
    EXPECT_EQ(FindWindowExA(0, 0, "ProcInfoWClass", nullptr), 0u);

    TestGrid sheet;
    // Reading into a fresh grid checks what reached the file, not what the hidden window held.
    ASSERT_EQ(GridReadFile(sheet.grid, path.c_str(), form_grid_file::workbook), 0);
    // The resources move 24 columns to the right and keep their rows: column 1 becomes 25 and
    // column 2 becomes 26. That frees the left part of the sheet for the cost headings.
    EXPECT_EQ(sheet.cell(3, 25), "Clerk");
    EXPECT_EQ(sheet.cell(5, 25), "Total");
    EXPECT_EQ(sheet.cell(3, 26), "3");
    EXPECT_EQ(sheet.cell(1, 1), "Indirect Costs");
    EXPECT_EQ(sheet.cell(2, 1), "Type of\r\nIndirect Cost");
    EXPECT_EQ(sheet.cell(2, 33), "Hours available\r\nPer Year");
    // Cost kind 1 (indirect items) from row 3 in columns 4 and 5.
    EXPECT_EQ(sheet.cell(3, 4), "Clerk");
    EXPECT_FALSE(sheet.cell(3, 5).empty());
    // The clerk's usage row under its headings ("Name", "Allocated", "Percent used", "HPY", "Hours
    // available Per Year"): name, units, percent used, hours a year, hours used; the printer keeps
    // its zeros and the total row none.
    EXPECT_EQ(sheet.cell(2, 31), "Percent used");
    EXPECT_EQ(sheet.cell(2, 32), "HPY");
    // Hours used follow from the three figures before them: 3 units at 50 percent of 1000 hours
    // give 1500.
    const std::vector<std::string> usage = {"Clerk", Number(3), Number(50), Number(1000), Number(1500)};
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(sheet.cell(3, 29 + c), usage[static_cast<size_t>(c)]) << c;
    for (int32_t c = 29; c <= 33; ++c) EXPECT_EQ(sheet.cell(4, c), "0") << c;
    EXPECT_EQ(sheet.cell(5, 29), "");
}

TEST_F(AnalysisSheetsTest, RedesignSheetOfAnAsIsAndAToBeProcess) {
    std::vector<uint8_t> settings(416, 0);
    ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
    // The organisation's name field is 35 characters from offset 15, padded with blanks so that
    // nothing of an earlier name is left behind "Acme". The float at offset 50 comes back in row 3
    // of the sheet.
    std::memset(settings.data() + 15, ' ', 35);
    std::memcpy(settings.data() + 15, "Acme", 4);
    bytes::store_f32(settings.data(), 50, 0.5f);
    ASSERT_EQ(WriteOrgSettings(settings.data()), 0);
    const int32_t asIs = costedProcess("As Is");
    const int32_t toBe = costedProcess("To Be");
    // 259 characters, four more than one notes cell takes. The first 255 stay in row 13, and
    // "tail" goes to row 14 beside "<Continued>".
    setNotes(toBe, std::string(255, 'a') + "tail");
    // An issue linked to the to-be process.
    std::vector<uint8_t> issue(102, 0);
    bytes::store_i32(issue.data(), 0, 40);
    std::memset(issue.data() + 4, ' ', 35);
    std::memcpy(issue.data() + 4, "Slow approval", 13);
    issue[40] = 6;
    ASSERT_EQ(addOrgRecord(78, issue), 0);
    std::vector<uint8_t> link(38, 0);
    // The link has its own key 1, then the key of the issue, 40, at offset 4 and the process at
    // offset 8. The issue's name reaches the sheet through this record.
    bytes::store_i32(link.data(), 0, 1);
    bytes::store_i32(link.data(), 4, 40);
    bytes::store_i32(link.data(), 8, toBe);
    ASSERT_EQ(addOrgRecord(84, link), 0);
    // The second costedProcess left the to-be process current. Selecting the as-is one gives the
    // check after the build something to prove: the build works on both processes and must put the
    // selection back.
    ASSERT_EQ(SelectCurrentProcess(asIs), 0);

    ASSERT_EQ(BuildRedesignSheet(asIs, true, toBe, true, 2, false), 0);
    EXPECT_EQ(CurrentProcessId(), asIs);
    const std::string path = ProgramFolder() + "extra1.xlsx";
    TestGrid sheet;
    ASSERT_EQ(GridReadFile(sheet.grid, path.c_str(), form_grid_file::workbook), 0);
    // The file name in the program folder is fixed, so other tests use the same one. Removing it
    // as soon as it is read keeps a later test from finding this sheet in place of its own.
    std::remove(path.c_str());
    EXPECT_EQ(sheet.cell(1, 2), "Acme");
    EXPECT_EQ(sheet.cell(3, 2), "0.5");
    EXPECT_EQ(sheet.cell(2, 4), "Issue Name");
    EXPECT_EQ(sheet.cell(2, 18), "Output Phis");
    // Row 7 is the burden of the as-is process and row 8 that of the to-be process; both are 4.5
    // because costedProcess writes the same header for each.
    EXPECT_EQ(sheet.cell(7, 2), "4.5");
    EXPECT_EQ(sheet.cell(8, 2), "4.5");
    EXPECT_EQ(sheet.cell(12, 2), "To Be");
    EXPECT_EQ(sheet.cell(13, 2), std::string(255, 'a'));
    EXPECT_EQ(sheet.cell(14, 1), "<Continued>");
    EXPECT_EQ(sheet.cell(14, 2), "tail");
    EXPECT_EQ(sheet.cell(6, 2), "100 months");
    EXPECT_EQ(sheet.cell(3, 4), "Slow approval");
    EXPECT_EQ(sheet.cell(3, 7), "");  // no goal
    // Unit 7 still has a word; 8 has none and gives an empty string, not a null pointer.
    EXPECT_STREQ(RedesignUnitWord(7), "Fortnight");
    EXPECT_STREQ(RedesignUnitWord(8), "");
}


// The process upgrade keeps 1e-10 in place of an unset (zero) volume, burden or payback: the sheet
// shows those as 0, and single-precision figures by the decimals they were entered with.
TEST_F(AnalysisSheetsTest, RedesignSheetShowsHeaderFiguresAsEnteredAndTheKeptFloorAsZero) {
    const int32_t asIs = costedProcess("As Is");
    const int32_t toBe = costedProcess("To Be");
    struct Case {
        const char* what;
        float asIsBurden, toBeBurden, toBeVolume;
        uint8_t volumeUnit;
        const char* volumeCell;
        const char* asIsCell;
        const char* toBeCell;
    };
    // Neither 0.1 nor 2.7 has an exact single-precision form: 0.1f is about 0.100000001. Widened
    // to double and printed in full, it would show those extra digits, and the cell must read
    // "0.1".
    const Case cases[] = {
        {"unset figures", 1e-10f, 1e-10f, 1e-10f, 0, "0 weeks", "0", "0"},
        {"fractions", 0.1f, 12.3f, 2.7f, 1, "2.7 days", "0.1", "12.3"},
    };
    for (const Case& c : cases) {
        // Both processes get a burden, but only the to-be one gets a volume and a payback: the
        // sheet's volume cell is checked against the to-be figures. Unit 0 reads as weeks and unit
        // 1 as days.
        for (auto [id, burden] : {std::pair{asIs, c.asIsBurden}, std::pair{toBe, c.toBeBurden}}) {
            std::vector<uint8_t> header(421, 0);
            ASSERT_EQ(ReadProcessHeader(id, header.data()), 0);
            bytes::store_f32(header.data(), 347, burden);
            if (id == toBe) {
                bytes::store_f32(header.data(), 326, c.toBeVolume);
                header[330] = c.volumeUnit;
                // The payback stays at the floor value in both cases, so row 9 reads zero weeks
                // each time.
                bytes::store_f32(header.data(), 351, 1e-10f);
                header[355] = 0;
            }
            ASSERT_EQ(UpdateProcessHeader(id, header.data()), 0);
        }
        ASSERT_EQ(BuildRedesignSheet(asIs, true, toBe, true, 2, false), 0) << c.what;
        const std::string path = ProgramFolder() + "extra1.xlsx";
        TestGrid sheet;
        ASSERT_EQ(GridReadFile(sheet.grid, path.c_str(), form_grid_file::workbook), 0);
        // Each round builds under the same name; with the file gone, the next round cannot read
        // this round's figures.
        std::remove(path.c_str());
        EXPECT_EQ(sheet.cell(6, 2), c.volumeCell) << c.what;
        EXPECT_EQ(sheet.cell(7, 2), c.asIsCell) << c.what;
        EXPECT_EQ(sheet.cell(8, 2), c.toBeCell) << c.what;
        // The payback cell is compared with the formatter's own text for zero, whereas the volume
        // and burden cells above show a bare "0".
        char zero[128] = {};
        FormatNumberText(0.0, 2, zero);
        EXPECT_EQ(sheet.cell(9, 2), std::string(zero) + " weeks") << c.what;
    }
}

TEST_F(AnalysisSheetsTest, ProcessInfoSheetShownStaysInItsOwnWindowWithItsLimits_SavesAndClosesByItsCommands) {
    const int32_t id = costedProcess("Orders");
    const std::string path = orgFile("procinf.xlsx");
    writeResources(path);
    ReportProcessEntry entry;
    entry.id = id;
    entry.open = true;
    ASSERT_EQ(BuildProcessInfoSheet(entry, path, true), 0);
    ASSERT_EQ(OpenViewCount(), 1);
    const HWND child = OpenViewAt(0);
    EXPECT_EQ(text(child), "Report - " + path);
    EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE, 0) << "shown (the test's frame is not)";
    RECT area{}, shown{};
    GetClientRect(client_, &area);
    GetWindowRect(child, &shown);
    EXPECT_EQ(shown.right - shown.left, area.right) << "the child covers the client area";
    const HWND window = FindWindowExA(child, 0, "ProcInfoWClass", nullptr);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(text(window), "Report - (Untitled)");
    // The sheet's window keeps its grid's handle in its extra bytes at index 4. Handles are plain
    // integers in this code, so the LONG can be cast straight to one.
    const HWND grid = static_cast<HWND>(GetWindowLongA(window, 4));
    ASSERT_TRUE(IsFormGrid(grid));
    int32_t rows = 0, columns = 0;
    GridGetMaxRow(grid, &rows);
    GridGetMaxCol(grid, &columns);
    EXPECT_EQ(rows, 16000);
    EXPECT_EQ(columns, 35);
    char cell[64] = {};
    GridGetCellText(grid, 3, 25, cell, sizeof cell);
    EXPECT_STREQ(cell, "Clerk");

    // The grid follows the child's size.
    MoveWindow(child, 0, 0, 420, 300, TRUE);
    RECT inner{}, sheetArea{};
    GetClientRect(child, &inner);
    GetWindowRect(GetParent(grid), &sheetArea);  // the grid's bordered host
    EXPECT_EQ(sheetArea.right - sheetArea.left, inner.right);
    EXPECT_EQ(sheetArea.bottom - sheetArea.top, inner.bottom);

    // 24347 saves under the name in lParam; a name that cannot be written is told, with the
    // control's reason, and the window stays.
    const std::string copy = orgFile("procinf-copy.xlsx");
    // The command answers 0 once the workbook is written. The LPARAM points at the path text,
    // which stays alive because SendMessageA returns only after the command is done.
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 24347, reinterpret_cast<LPARAM>(copy.c_str())), 0);
    TestGrid saved;
    ASSERT_EQ(GridReadFile(saved.grid, copy.c_str(), form_grid_file::workbook), 0);
    EXPECT_EQ(saved.cell(3, 25), "Clerk");
    // Drops any message from before, so the single box counted below belongs to the failed save.
    // That save answers 11 and leaves the window usable.
    presenter_->clear();
    const std::string nowhere = orgFile("missing-folder/procinf.xlsx");
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 24347, reinterpret_cast<LPARAM>(nowhere.c_str())), 11);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_FALSE(presenter_->boxes()[0].text.empty());
    EXPECT_NE(presenter_->boxes()[0].style & MB_ICONWARNING, 0u);
    EXPECT_TRUE(IsWindow(window));
    // 24338 closes the child holding it.
    SendMessageA(window, WM_COMMAND, 24338, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(OpenViewCount(), 0);
}

TEST_F(AnalysisSheetsTest, RedesignSheetShownStaysInItsWindow_WithoutAClientNoSheetIsMade) {
    const int32_t asIs = costedProcess("As Is");
    const int32_t toBe = costedProcess("To Be");
    const std::string path = ProgramFolder() + "extra1.xlsx";
    ASSERT_EQ(BuildRedesignSheet(asIs, true, toBe, true, 2, true), 0);
    ASSERT_EQ(OpenViewCount(), 1);
    EXPECT_EQ(text(OpenViewAt(0)), "Report - " + path);
    const HWND window = FindWindowExA(OpenViewAt(0), 0, "ExtWClass", nullptr);
    ASSERT_NE(window, 0u);
    char cell[64] = {};
    GridGetCellText(static_cast<HWND>(GetWindowLongA(window, 4)), 12, 2, cell, sizeof cell);
    EXPECT_STREQ(cell, "To Be");
    // The sheet still on show does not need its file. Removing it here lets the later FileExists
    // check prove that the build without a client wrote nothing.
    std::remove(path.c_str());
    SendMessageA(window, WM_COMMAND, 24338, 0);
    EXPECT_EQ(OpenViewCount(), 0);

    // No views' client: no window to build in, nothing written.
    SetViewMdiClient(0);
    EXPECT_EQ(BuildRedesignSheet(asIs, true, toBe, true, 2, false), -1);
    EXPECT_FALSE(FileExists(path));
    ReportProcessEntry entry;
    entry.id = asIs;
    entry.open = true;
    EXPECT_EQ(BuildProcessInfoSheet(entry, orgFile("procinf.xlsx"), false), -1);
}

}  // namespace
