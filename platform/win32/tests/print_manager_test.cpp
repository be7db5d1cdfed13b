// The print manager on the PDF printer: measuring in screen units, a job's pages painted in order
// with the page painter's numbers and the contents at the answered origin (clipped to one page's
// contents), the preview window turning the recorded pages, and jobs that cannot run.
#include "print_fixture.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/print_manager.h"

#include <utility>
#include <vector>

namespace {

struct JobLog {
    std::vector<int32_t> pageNumbers;
    std::vector<std::pair<int32_t, int32_t>> contents;  // page, order flag
};

JobLog* gJobLog = nullptr;

RECT LoggedPagePainter(HDC, int32_t pageNumber) {
    gJobLog->pageNumbers.push_back(pageNumber);
    return RECT{100, 2, 100, 52};
}

void FillingContents(void* context, HDC dc, int32_t page, int32_t acrossFirst) {
    static_cast<JobLog*>(context)->contents.emplace_back(page, acrossFirst);
    RECT all{-5000, -5000, 5000, 5000};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Fills a band of the requester's page: its full width and 100 units high.
void BandContents(void* context, HDC dc, int32_t, int32_t) {
    const SIZE* page = static_cast<const SIZE*>(context);
    RECT band{0, 0, page->cx, 100};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

class PrintManager : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        gJobLog = &log_;
        painter_.paint = FillingContents;
        painter_.context = &log_;
    }
    void TearDown() override {
        gJobLog = nullptr;
        PrintTest::TearDown();
    }
    // The print dialog that a print asks first, answered with the PDF printer.
    void answerPdf(DWORD range = PD_ALLPAGES, int from = 0, int to = 0) {
        PrintDialogAnswer answer;
        answer.choice.printer = "PDF";
        answer.choice.orientation = 2;
        answer.range = range;
        answer.fromPage = from;
        answer.toPage = to;
        presenter_->answerPrint(answer);
    }
    PrintJobRecord job(int32_t across, int32_t down) {
        PrintJobRecord j;
        j.pagePainter = LoggedPagePainter;
        j.contents = &painter_;
        j.across = across;
        j.down = down;
        j.orientation = 2;
        j.page = RECT{0, 0, 1322, 893};  // the landscape A4 contents (1122 x 793) and 200 x 100 more
        return j;
    }
    static std::string title(HWND window) {
        char text[100] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    JobLog log_;
    PrintContentsPainter painter_;
};

TEST_F(PrintManager, Measure_AnswersThePrintableAreaInScreenUnits) {
    PrintJobRecord j;
    struct Case { int32_t orientation; std::array<int32_t, 4> size; };
    const Case cases[] = {{2, {1122, 793, 1122, 793}}, {1, {793, 1122, 793, 1122}}};
    for (const Case& c : cases) {
        j.orientation = c.orientation;
        EXPECT_EQ(Printer_Manager(4, 0, j), c.size) << c.orientation;
        EXPECT_EQ(Printer_Manager(3, 0, j), c.size) << c.orientation;
    }
}

TEST_F(PrintManager, Print_PaintsEveryPageInOrderWithItsNumber) {
    PrintJobRecord j = job(2, 3);
    j.firstPage = 5;
    j.pageOrder = 1;
    answerPdf();
    EXPECT_EQ(Printer_Manager(0, 0, j), (std::array<int32_t, 4>{1122, 793, 1122, 793}));
    EXPECT_EQ(log_.pageNumbers, (std::vector<int32_t>{5, 6, 7, 8, 9, 10}));
    const std::vector<std::pair<int32_t, int32_t>> contents{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    EXPECT_EQ(log_.contents, contents);
    ASSERT_EQ(outputFiles(), std::vector<std::string>{"Procyra.pdf"});
    std::vector<QImage> pages = renderPdf(output_.file("Procyra.pdf"));
    ASSERT_EQ(pages.size(), 6u);
    const QImage& one = pages[0];
    EXPECT_EQ(one.size(), QSize(842, 595));  // landscape A4 in points
    // The page of 1322 x 893 units is fitted to the sheet's width (scale 842 / 1322): the contents
    // start at (100, 52) units, (63.7, 33.1) points, and end 1122 units later, at 778.3 points.
    EXPECT_TRUE(dark(one, 66, 36));
    EXPECT_FALSE(dark(one, 61, 36));
    EXPECT_FALSE(dark(one, 66, 31));
    EXPECT_TRUE(dark(one, 776, 500));
    EXPECT_FALSE(dark(one, 781, 500));
}

// A requester's page twice as wide as the contents area (2244 x 793) is drawn at half size: its
// band of 100 units is 50 units high and its full width fits the 1122 units of the area.
TEST_F(PrintManager, Print_ShrinksALargerRequesterPageToFit) {
    PrintJobRecord j = job(1, 1);
    SIZE page{2244, 793};
    PrintContentsPainter band;
    band.paint = BandContents;
    band.context = &page;
    j.contents = &band;
    j.contentsPage = page;
    answerPdf();
    ASSERT_EQ(Printer_Manager(0, 0, j)[0], 1122);
    std::vector<QImage> pages = renderPdf(output_.file("Procyra.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    const QImage& one = pages[0];
    // Scale 842 / 1322: the band runs from (63.7, 33.1) to (778.3, 65.0) points.
    EXPECT_TRUE(dark(one, 66, 62));
    EXPECT_FALSE(dark(one, 66, 68));
    EXPECT_TRUE(dark(one, 776, 50));
    EXPECT_FALSE(dark(one, 781, 50));
}

TEST_F(PrintManager, Print_DownThenOverAndFirstPageZero_NumbersFromOne) {
    PrintJobRecord j = job(1, 2);
    j.firstPage = 0;
    answerPdf();
    Printer_Manager(0, 0, j);
    EXPECT_EQ(log_.pageNumbers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(log_.contents, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}}));
}

// A print asks where and what to print, as every print of the program does: the dialog offers the
// job's pages, a cancel prints nothing, and a range prints those pages only. It printed at once to
// the default printer.
TEST_F(PrintManager, Print_AsksForThePrinterAndThePages_CancelPrintsNothing) {
    const std::array<int32_t, 4> zero{0, 0, 0, 0};
    EXPECT_EQ(Printer_Manager(0, 0, job(2, 2)), zero);
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_EQ(presenter_->printRequests()[0].minPage, 1);
    EXPECT_EQ(presenter_->printRequests()[0].maxPage, 4);
    EXPECT_TRUE(log_.pageNumbers.empty());
    EXPECT_TRUE(outputFiles().empty());

    answerPdf(PD_PAGENUMS, 2, 3);
    EXPECT_EQ(Printer_Manager(0, 0, job(2, 2))[0], 1122);
    EXPECT_EQ(log_.pageNumbers, (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(outputFiles(), std::vector<std::string>{"Procyra.pdf"});
    EXPECT_EQ(renderPdf(output_.file("Procyra.pdf")).size(), 2u);
}

TEST_F(PrintManager, Preview_ShowsTheRecordedPagesAndPrintsNothing) {
    EXPECT_EQ(Printer_Manager(1, 0, job(3, 1)), (std::array<int32_t, 4>{1122, 793, 1122, 793}));
    EXPECT_EQ(log_.pageNumbers, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(outputFiles().empty());
    HWND preview = PrintPreviewWindow();
    ASSERT_NE(preview, 0u);
    EXPECT_EQ(title(preview), "Print Preview - Page 1 of 3");
    SendMessageA(preview, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageA(preview, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageA(preview, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(title(preview), "Print Preview - Page 3 of 3");
    SendMessageA(preview, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(title(preview), "Print Preview - Page 2 of 3");
    SendMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_EQ(PrintPreviewWindow(), 0u);
}

TEST_F(PrintManager, JobsThatCannotRun_AnswerZeroAndLeaveNoFile) {
    const std::array<int32_t, 4> zero{0, 0, 0, 0};
    EXPECT_EQ(Printer_Manager(0, 0, job(0, 3)), zero);
    PrintJobRecord empty = job(1, 1);
    empty.page = RECT{};
    EXPECT_EQ(Printer_Manager(0, 0, empty), zero);
    EXPECT_EQ(Printer_Manager(2, 0, job(1, 1)), zero);  // no such mode
    EXPECT_TRUE(log_.pageNumbers.empty());
    EXPECT_TRUE(outputFiles().empty());
}

}  // namespace
