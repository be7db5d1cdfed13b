// The table print job on the "PDF" printer: a table of three row pages with sub and grand totals,
// the page order of the printed pages, no printer, no table window, and cancel.
#include "app/printing/page_settings.h"
#include "app/printing/print_jobs.h"
#include "app/printing/table_printing.h"

#include "app/base/frame_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The table the fake table window shows: "Region" and "Amount", `rows` rows in regions of four.
struct FakeTable {
    int32_t rows = 0;
    int32_t rowHeight = 30;
};
FakeTable g_table;

bool FakeReader(HWND, TableLayout* t) {
    t->headingHeight = 30;
    t->rowHeight = g_table.rowHeight;
    t->columns = {{0, 0, 8, 300, "Region"}, {1, 8, 4, 300, "Amount"}};
    t->rowLength = 12;
    t->rowCount = g_table.rows;
    t->rows.assign(static_cast<size_t>(g_table.rows) * 12, ' ');
    for (int32_t i = 0; i < g_table.rows; ++i) {
        const std::string region = "Reg" + std::string(1, static_cast<char>('A' + i / 4));
        std::memcpy(t->rows.data() + i * 12, region.data(), region.size());
        bytes::store_i32(t->rows.data(), static_cast<size_t>(i) * 12 + 8, 1);
    }
    t->rowFonts.assign(static_cast<size_t>(g_table.rows), 0);
    return true;
}

LRESULT TestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }
LRESULT TestChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefMDIChildProcA(w, m, wp, lp); }

class TablePrintTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        WNDCLASSA frame{};
        frame.lpfnWndProc = TestFrameProc;
        frame.lpszClassName = "TablePrintFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = TestChildProc;
        child.cbWndExtra = 4;
        child.lpszClassName = "TablePrintView";
        RegisterClassA(&child);
        frame_ = CreateWindowExA(0, "TablePrintFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame_, 0, 0, &ccs);
        Frame().mdiClient = client_;
        g_table = FakeTable{};
        SetTableLayoutReader(FakeReader);
        ResetPageSettings(0);
        PageSettings& s = PageSettingsOf(3);
        s.leftMargin = s.topMargin = s.rightMargin = s.bottomMargin = 0.5f;
        s.firstPage = 1;
        s.legendOn = 0;
        std::strcpy(s.footer, "Page No &P");
    }
    void TearDown() override {
        DestroyWindow(frame_);
        Frame().mdiClient = 0;
        OrganisationFixture::TearDown();
    }
    HWND openTableWindow(uint8_t kind = 'T') {
        MDICREATESTRUCTA create{};
        create.szClass = "TablePrintView";
        create.szTitle = "Table";
        create.cx = create.cy = 300;
        HWND child = static_cast<HWND>(SendMessageA(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74);
        auto* r = static_cast<uint8_t*>(GlobalLock(record));
        r[0] = kind;
        std::memcpy(r + 1, "0042", 4);
        bytes::store_u32(r, 5, static_cast<uint32_t>(child));
        GlobalUnlock(record);
        SetWindowLongA(child, 0, static_cast<LONG>(record));
        return child;
    }
    // The number of rows that fit one page of the table settings on the PDF printer.
    int32_t rowsPerPdfPage() {
        const int32_t previous = SetPrintMode(3);
        HDC dc = CreatePrinterDC(PageSettingsOf(3), nullptr, nullptr);
        SetupPrintMetrics(dc);
        DeleteDC(dc);
        SetPrintMode(previous);
        const PageSettings& s = PageSettingsOf(3);
        return RowsPerPage(s.tableArea, 30, g_table.rowHeight, s.scale);
    }
    PrintDialogAnswer pdf() {
        PrintDialogAnswer a;
        a.choice.printer = "PDF";
        a.choice.orientation = 2;
        a.range = PD_ALLPAGES;
        return a;
    }
    static std::string run(const std::string& command) {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
        return out;
    }
    // The text of each page of the PDF (pdftotext separates pages by form feeds).
    std::vector<std::string> pdfPages(const std::string& file) const {
        const std::string text = run("pdftotext -layout '" + output_.file(file) + "' - 2>/dev/null");
        std::vector<std::string> pages;
        size_t start = 0;
        for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
            pages.push_back(text.substr(start, at - start));
            start = at + 1;
        }
        return pages;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    static std::vector<uint8_t> totalsBlock() {
        TotalsSpec s;
        s.breaks[0] = 0;
        s.breakCount = 1;
        s.data[0] = 1;
        s.dataCount = 1;
        s.grandTotal = true;
        s.titleForTotals = true;
        s.repeatFields = true;
        std::vector<uint8_t> block(71);
        EncodeTotalsSpec(s, block.data());
        return block;
    }

    TempFolder output_;
    HWND frame_ = 0, client_ = 0;
};

}  // namespace

TEST_F(TablePrintTest, ThreeRowPagesWithTotals_ShowSubTotalsAndTheGrandTotalOnceOnTheLastPage) {
    const int32_t r = rowsPerPdfPage();
    ASSERT_GT(r, 4);
    // Rows for two full pages and a part of the third, counting the sub total lines (one per four
    // rows) and the grand total.
    g_table.rows = ((2 * r + 2) / 5) * 4;
    openTableWindow();
    presenter_->answerPrint(pdf());
    const std::vector<uint8_t> block = totalsBlock();
    EXPECT_EQ(PrintTableWindow(0, block.data()), 0);
    const std::vector<std::string> pages = pdfPages("Table.pdf");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(count(pages[0], "Grand Total"), 0);
    EXPECT_EQ(count(pages[1], "Grand Total"), 0);
    EXPECT_EQ(count(pages[2], "Grand Total"), 1);
    int subTotals = 0;
    for (const std::string& p : pages) subTotals += count(p, "Sub Total");
    EXPECT_EQ(subTotals, g_table.rows / 4);
    EXPECT_NE(pages[2].find(std::to_string(g_table.rows)), std::string::npos);  // the grand total of ones
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("Page No " + std::to_string(i + 1)), std::string::npos);
        EXPECT_NE(pages[i].find("Region"), std::string::npos);  // the heading on every page
    }
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_EQ(presenter_->printRequests()[0].minPage, 1);
    EXPECT_EQ(presenter_->printRequests()[0].maxPage, 1001);
    EXPECT_EQ(LastTotalsSpec().dataCount, 1);
}

TEST_F(TablePrintTest, NoPrinter_ShowsTheMessageAndPrintsNothing) {
    openTableWindow();
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Printer Error");
    EXPECT_TRUE(presenter_->printRequests().empty());
}

TEST_F(TablePrintTest, NoTableWindowOrCancel_PrintNothing) {
    g_table.rows = 3;
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);  // no window: nothing to print
    EXPECT_TRUE(presenter_->printRequests().empty());
    openTableWindow('C');
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);  // a chart alone is no table
    EXPECT_TRUE(presenter_->printRequests().empty());
    openTableWindow();
    EXPECT_EQ(PrintTableWindow(0, nullptr), 1);  // no answer queued: cancelled
    EXPECT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(output_.file("Table.pdf")));
}
