// The diagram print job on the "PDF" printer (600 dots per inch): the page grid of a level, the page
// order, the range of the print dialog against the first page number, the job's failures ending the
// document, the printer check, and the orientation kept to the job.
#include "app/printing/diagram_print.h"
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"

#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The level the fake editor shows and what it was asked to paint.
struct FakeLevel {
    int32_t maxX = 0, maxY = 0;
    std::vector<POINT> painted;  // the window origin of each painted page
};
FakeLevel g_level;

void FakeExtent(int32_t* x, int32_t* y) {
    *x = g_level.maxX;
    *y = g_level.maxY;
}
void FakePaint(HDC dc, int32_t) {
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    g_level.painted.push_back(origin);
}

class DiagramPrintTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        g_level = FakeLevel{};
        SetDiagramPrintServices({FakeExtent, FakePaint});
        ResetPageSettings(0);
        PageSettings& s = PageSettingsOf(1);
        s.leftMargin = s.topMargin = s.rightMargin = s.bottomMargin = 0.5f;
        s.firstPage = 1;
        std::strcpy(s.footer, "Page No &P");
    }
    // The diagram settings' page size in logical units for the PDF printer (600 dpi).
    static std::pair<int32_t, int32_t> pageSize() {
        PageSettings& s = PageSettingsOf(1);
        HDC dc = CreatePrinterDC(s, nullptr, nullptr);
        const int32_t previous = SetPrintMode(1);
        SetupPrintMetrics(dc);
        SetPrintMode(previous);
        DeleteDC(dc);
        return {(s.pageArea.right - s.pageArea.left) / s.scale, (s.pageArea.bottom - s.pageArea.top) / s.scale};
    }
    PrintDialogAnswer pdf(DWORD range = PD_ALLPAGES, int from = 0, int to = 0) {
        PrintDialogAnswer a;
        a.choice.printer = "PDF";
        a.choice.orientation = 2;
        a.range = range;
        a.fromPage = from;
        a.toPage = to;
        return a;
    }
    std::vector<std::string> outputFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output_.path()))
            names.push_back(entry.path().filename().string());
        return names;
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
    int pdfPages(const std::string& file) const {
        int pages = -1;
        const std::string info = run("pdfinfo '" + output_.file(file) + "' 2>/dev/null");
        const size_t at = info.find("Pages:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Pages: %d", &pages);
        return pages;
    }
    // The footer numbers of the PDF's pages, in page order.
    std::vector<int> footerNumbers(const std::string& file) const {
        std::vector<int> numbers;
        const std::string text = run("pdftotext '" + output_.file(file) + "' - 2>/dev/null");
        for (size_t at = text.find("Page No "); at != std::string::npos; at = text.find("Page No ", at + 1))
            numbers.push_back(std::atoi(text.c_str() + at + 8));
        return numbers;
    }

    TempFolder output_;
};

TEST_F(DiagramPrintTest, PageGrid_ShapesOnePixelPastAPageNeedASecondPage_AndTheTableGrowsWithTheLevel) {
    struct Case { int32_t maxX, maxY; int32_t across, down; };
    const int32_t pw = 1000, ph = 700;
    const Case cases[] = {
        {pw + 1, ph, 2, 1}, {pw, ph, 1, 1}, {0, 0, 1, 1}, {12 * pw, 10 * ph, 12, 10},
    };
    for (const Case& c : cases) {
        const DiagramPageGrid g = BuildDiagramPageGrid(c.maxX, c.maxY, pw, ph);
        EXPECT_EQ(g.across, c.across) << c.maxX;
        EXPECT_EQ(g.down, c.down) << c.maxX;
        ASSERT_EQ(g.origins.size(), static_cast<size_t>(c.across * c.down));
        // The last page of a 12 x 10 level still has its own piece.
        EXPECT_EQ(g.originOf(c.across * c.down - 1, 1).x, (c.across - 1) * pw);
        EXPECT_EQ(g.originOf(c.across * c.down - 1, 1).y, (c.down - 1) * ph);
    }
}

TEST_F(DiagramPrintTest, PageOrder_DownThenOverGoesBelow_AcrossThenDownGoesRight) {
    const DiagramPageGrid g = BuildDiagramPageGrid(3 * 100, 2 * 50, 100, 50);
    // Page 2 (k = 1): "Down, Then Over" (0) is the piece below page 1, "Across, Then Down" (1) the
    // piece to its right.
    EXPECT_EQ(g.originOf(1, 0).x, 0);
    EXPECT_EQ(g.originOf(1, 0).y, 50);
    EXPECT_EQ(g.originOf(1, 1).x, 100);
    EXPECT_EQ(g.originOf(1, 1).y, 0);
    EXPECT_EQ(g.originOf(2, 0).x, 100);  // then over to the next column
    EXPECT_EQ(g.originOf(2, 0).y, 0);
}

TEST_F(DiagramPrintTest, Print_ALevelOfThreeByTwoPages_PrintsEveryPageWithItsFooterInOrder) {
    const auto [pw, ph] = pageSize();
    ASSERT_GT(pw, 0);
    g_level.maxX = 2 * pw + 1;
    g_level.maxY = ph + 1;
    PageSettingsOf(1).pageOrder = 0;
    presenter_->answerPrint(pdf());
    EXPECT_EQ(PrintDiagramWindow(0, false), 0);
    ASSERT_EQ(outputFiles(), std::vector<std::string>{"Block Diagram.pdf"});
    EXPECT_EQ(pdfPages("Block Diagram.pdf"), 6);
    EXPECT_EQ(footerNumbers("Block Diagram.pdf"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(g_level.painted.size(), 6u);
    // Down, then over: page 2 shows the piece below page 1.
    EXPECT_EQ(g_level.painted[1].x, g_level.painted[0].x);
    EXPECT_EQ(g_level.painted[1].y, g_level.painted[0].y + ph);
    EXPECT_EQ(g_level.painted[2].x, g_level.painted[0].x + pw);
    // The print dialog offered the first page number and 100 more.
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_EQ(presenter_->printRequests()[0].minPage, 1);
    EXPECT_EQ(presenter_->printRequests()[0].maxPage, 101);
    EXPECT_EQ(PrintProgressDialog(), 0u);
}

TEST_F(DiagramPrintTest, Range_FirstPageFiveAndDialogRangeOneToThree_PrintsOnlyPageFive) {
    PageSettingsOf(1).firstPage = 5;
    presenter_->answerPrint(pdf(PD_PAGENUMS, 1, 3));
    EXPECT_EQ(PrintDiagramWindow(0, false), 0);
    EXPECT_EQ(pdfPages("Block Diagram.pdf"), 1);
    EXPECT_EQ(footerNumbers("Block Diagram.pdf"), std::vector<int>{5});
}

TEST_F(DiagramPrintTest, Cancel_PrintsNothingAndAnswersOne) {
    EXPECT_EQ(PrintDiagramWindow(0, false), 1);  // no answer queued: the dialog is cancelled
    EXPECT_TRUE(outputFiles().empty());
    EXPECT_TRUE(g_level.painted.empty());
}

TEST_F(DiagramPrintTest, NoPrinter_DeviceOfTwoTokens_ShowsTheMessageAndSpoolsNothing) {
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    EXPECT_EQ(PrintDiagramWindow(0, false), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Printer Error");
    presenter_->clear();
    PrintActiveWindow();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_NE(presenter_->boxes()[0].caption, "Printer Error");  // the program's error caption
    EXPECT_TRUE(presenter_->printRequests().empty());
    EXPECT_TRUE(outputFiles().empty());
}

// Every failing step ends the document: no job stays open and no file is left.
TEST_F(DiagramPrintTest, FailingSteps_AbortTheDocumentAndAnswerOne) {
    struct Case { const char* what; bool failPage; bool failStart; };
    for (const Case& c : {Case{"page", true, false}, Case{"start", false, true}}) {
        PRINTDLGA dialog;
        ASSERT_TRUE(GetDefaultPrintSetup(&dialog));
        HDC dc = CreatePrinterDC(PageSettingsOf(1), nullptr, nullptr);
        if (c.failStart) {
            DOCINFOA doc;
            doc.lpszDocName = "Held";
            ASSERT_GT(StartDocA(dc, &doc), 0);  // a job already open: the job's StartDoc fails
        }
        int32_t painted = 0;
        PrintJobSpec job;
        job.direct = true;
        job.directDc = dc;
        job.documentName = "Failing";
        job.dialog = &dialog;
        job.prepare = [](HDC, const PRINTDLGA&, int32_t* from, int32_t* to) {
            *from = 1;
            *to = 3;
            return true;
        };
        job.paintPage = [&](HDC, int32_t page) {
            ++painted;
            return !(c.failPage && page == 2);
        };
        EXPECT_EQ(RunPrintJob(job), 1) << c.what;
        EXPECT_EQ(painted, c.failPage ? 2 : 0) << c.what;
        EXPECT_TRUE(outputFiles().empty()) << c.what;
        EXPECT_EQ(dialog.hDevMode, 0u) << c.what;
    }
}

TEST_F(DiagramPrintTest, Orientation_ZeroLeavesThePrinter_AndJobsNeverRewriteItsDefaults) {
    const int32_t own = ReadPrinterDeviceMode();
    ASSERT_NE(own, 0);
    SetPrinterOrientation(0);
    EXPECT_EQ(ReadPrinterDeviceMode(), own);
    const int32_t other = own == 1 ? 2 : 1;
    SetPrinterOrientation(other);
    EXPECT_EQ(ReadPrinterDeviceMode(), other);
    // The printer's own default device mode is untouched.
    HANDLE printer = 0;
    ASSERT_TRUE(OpenPrinterA("PDF", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterA(printer, 2, buffer.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pDevMode->dmOrientation, own);
    ClosePrinter(printer);
    SetPrinterOrientation(own);
    EXPECT_EQ(ReadPrinterDeviceMode(), own);

    // A job in the other orientation puts the remembered one back at its end.
    PageSettingsOf(1).orientation = other;
    presenter_->answerPrint(pdf());
    EXPECT_EQ(PrintDiagramWindow(0, false), 0);
    EXPECT_EQ(ReadPrinterDeviceMode(), own);

    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    EXPECT_EQ(ReadPrinterDeviceMode(), 0);
}

// The user's Cancel in the progress dialog: the dialog goes at once, the owner is enabled again, the
// document is aborted and the job answers 1.
TEST_F(DiagramPrintTest, CancelInTheProgressDialog_AbortsTheJobAndEnablesTheOwner) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProcA(w, m, wp, lp); };
    wc.lpszClassName = "PrintOwnerTest";
    RegisterClassA(&wc);
    HWND owner = CreateWindowA("PrintOwnerTest", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0u);
    presenter_->answerPrint(pdf());
    PRINTDLGA dialog;
    ASSERT_TRUE(GetDefaultPrintSetup(&dialog));
    std::vector<int32_t> painted;
    bool ownerDisabledWhilePrinting = false;
    PrintJobSpec job;
    job.owner = owner;
    job.documentName = "Cancelled";
    job.dialog = &dialog;
    job.prepare = [](HDC, const PRINTDLGA&, int32_t* from, int32_t* to) {
        *from = 1;
        *to = 3;
        return true;
    };
    job.paintPage = [&](HDC, int32_t page) {
        painted.push_back(page);
        ownerDisabledWhilePrinting = !IsWindowEnabled(owner);
        if (page == 1) SendMessageA(PrintProgressDialog(), WM_COMMAND, IDCANCEL, 0);
        return true;
    };
    EXPECT_EQ(RunPrintJob(job), 1);
    EXPECT_EQ(painted, std::vector<int32_t>{1});
    EXPECT_TRUE(ownerDisabledWhilePrinting);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(PrintProgressDialog(), 0u);
    EXPECT_TRUE(outputFiles().empty());
    DestroyWindow(owner);
}

// On the 600-dpi printer a margin of 0.5 inch is 300 pixels after one computation and after two; a
// margin of 50 stays 50 pixels.
TEST_F(DiagramPrintTest, Metrics_HalfInchIs300PixelsOnThePrinter_Twice) {
    PageSettings& s = PageSettingsOf(1);
    s.leftMargin = 0.5f;
    s.rightMargin = 50.0f;
    HDC dc = CreatePrinterDC(s, nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    const int32_t previous = SetPrintMode(1);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(SetupPrintMetrics(dc), 0);
        EXPECT_EQ(s.leftMargin, 300.0f) << run;
        EXPECT_EQ(s.rightMargin, 50.0f) << run;
        EXPECT_EQ(s.pageArea.left, 300) << run;
    }
    SetPrintMode(previous);
    DeleteDC(dc);
}

}  // namespace
