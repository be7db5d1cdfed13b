// Print preview: a preview DC answers as its printer DC does, records the pages drawn on it, and
// replays a page at any scale into a bitmap or a window, within the target's clip; nothing is printed.
#include "print_fixture.h"

#include "platform/testing/render_window.h"

namespace {

class Preview : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        printer_ = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        preview_ = CreatePreviewDC(printer_);
        ASSERT_NE(preview_, 0u);
    }
    void TearDown() override {
        DeleteDC(preview_);
        DeleteDC(printer_);
        PrintTest::TearDown();
    }
    void record(int pages) {
        for (int n = 1; n <= pages; ++n) {
            ASSERT_GT(StartPage(preview_), 0);
            drawTestPage(preview_, n);
            ASSERT_GT(EndPage(preview_), 0);
        }
    }
    static bool black(HDC dc, int x, int y) { return GetPixel(dc, x, y) == kBlack; }
    static int darkIn(HDC dc, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++n;
            }
        return n;
    }
    HDC printer_ = 0;
    HDC preview_ = 0;
};

TEST_F(Preview, AnswersAsItsPrinterDoes) {
    for (int index : {TECHNOLOGY, HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, PHYSICALWIDTH, PHYSICALHEIGHT, HORZSIZE,
                      VERTSIZE}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetDeviceCaps(preview_, index), GetDeviceCaps(printer_, index));
    }
}

TEST_F(Preview, ReplaysARecordedPageScaledIntoABitmap) {
    record(2);
    EXPECT_EQ(GetPreviewPageCount(preview_), 2);
    HDC sheet = canvas(595, 842);  // the A4 sheet at 72 dots per inch
    RECT whole{0, 0, 595, 842};
    ASSERT_TRUE(PlayPreviewPage(preview_, 1, sheet, &whole));
    EXPECT_TRUE(black(sheet, 73, 73));
    EXPECT_TRUE(black(sheet, 142, 106));
    EXPECT_FALSE(black(sheet, 70, 70));
    EXPECT_FALSE(black(sheet, 146, 110));
    EXPECT_GT(darkIn(sheet, 72, 178, 160, 200), 40);  // "Page one"
    EXPECT_EQ(darkIn(sheet, 280, 420, 370, 520), 0);  // page 2's box

    HDC half = canvas(400, 500);
    RECT smaller{100, 50, 100 + 298, 50 + 421};
    ASSERT_TRUE(PlayPreviewPage(preview_, 2, half, &smaller));
    // Page 2's box, from (288, 432) at full size, at half size from (100 + 144, 50 + 216).
    EXPECT_TRUE(black(half, 100 + 162, 50 + 225));
    EXPECT_FALSE(black(half, 100 + 140, 50 + 212));
    EXPECT_EQ(darkIn(half, 100 + 30, 50 + 30, 100 + 80, 50 + 60), 0);  // page 1's box is not on page 2
    EXPECT_EQ(darkIn(half, 0, 0, 100, 500), 0);  // nothing outside the rectangle
}

TEST_F(Preview, ReplayKeepsToTheTargetsClip) {
    record(1);
    HDC sheet = canvas(595, 842);
    IntersectClipRect(sheet, 0, 0, 100, 842);
    RECT whole{0, 0, 595, 842};
    ASSERT_TRUE(PlayPreviewPage(preview_, 1, sheet, &whole));
    EXPECT_TRUE(black(sheet, 90, 90));
    EXPECT_FALSE(black(sheet, 120, 90));
}

TEST_F(Preview, ReplaysIntoAWindow) {
    record(1);
    HDC preview = preview_;
    HWND shown = window(
        [preview](HDC dc, const PAINTSTRUCT&) {
            RECT r{0, 0, 298, 421};
            PlayPreviewPage(preview, 1, dc, &r);
        },
        0, 0, 298, 421);
    RenderedImage image = RenderWindowToImage(shown);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.pixel(54, 45), kBlack);  // the box, from (36, 36) to (72, 54)
    EXPECT_EQ(image.pixel(30, 30), kWhite);
}

TEST_F(Preview, JobsRecordPagesAndWriteNoFile) {
    record(2);
    DOCINFOA info;
    info.lpszDocName = "Preview";
    ASSERT_GT(StartDocA(preview_, &info), 0);
    EXPECT_EQ(GetPreviewPageCount(preview_), 0);  // a new job forgets the old pages
    record(1);
    EXPECT_GT(EndDoc(preview_), 0);
    EXPECT_EQ(GetPreviewPageCount(preview_), 1);
    ASSERT_GT(StartDocA(preview_, &info), 0);
    record(1);
    EXPECT_GT(AbortDoc(preview_), 0);
    EXPECT_EQ(GetPreviewPageCount(preview_), 0);
    EXPECT_TRUE(outputFiles().empty());
}

TEST_F(Preview, BadInput_Refused) {
    record(1);
    HDC sheet = canvas(50, 50);
    RECT r{0, 0, 50, 50};
    EXPECT_FALSE(PlayPreviewPage(preview_, 0, sheet, &r));
    EXPECT_FALSE(PlayPreviewPage(preview_, 2, sheet, &r));
    EXPECT_FALSE(PlayPreviewPage(preview_, 1, sheet, nullptr));
    EXPECT_FALSE(PlayPreviewPage(preview_, 1, 0xBAD, &r));
    EXPECT_FALSE(PlayPreviewPage(printer_, 1, sheet, &r));  // not a preview DC
    EXPECT_EQ(GetPreviewPageCount(printer_), -1);
    EXPECT_EQ(CreatePreviewDC(sheet), 0u);
    EXPECT_EQ(EndPage(preview_), SP_ERROR);
    EXPECT_EQ(darkIn(sheet, 0, 0, 50, 50), 0);
}

}  // namespace
