// The print engine of self-painting windows: page fields, the printer check with its message, the
// measured page, the pages of a request printed and previewed through the requester's painter, and
// the frame and bands the page painter draws.
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/window_printing.h"

#include "app/documents/organisation_files.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct PainterCalls {
    std::vector<std::pair<int32_t, int32_t>> pages;  // page, order flag
};

void RecordingPainter(void* context, HDC, int32_t page, int32_t acrossFirst) {
    static_cast<PainterCalls*>(context)->pages.emplace_back(page, acrossFirst);
}

class WindowPrintingTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();  // text needs fonts
        OrganisationFixture::SetUp();
        createOrganisation();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        painter_.paint = RecordingPainter;
        painter_.context = &calls_;
        token_ = MakeAddressToken(&painter_);
        PageSettings& s = PageSettingsOf(1);
        s.leftMargin = s.topMargin = s.rightMargin = s.bottomMargin = 50;
    }
    void TearDown() override {
        ReleaseAddressToken(token_);
        OrganisationFixture::TearDown();
    }
    // A request for `across` x `down` pages with the painter.
    std::vector<uint8_t> request(int32_t across, int32_t down) const {
        std::vector<uint8_t> r(30, 0);
        r[1] = 1;
        bytes::store_i32(r.data(), 18, down);
        bytes::store_i32(r.data(), 22, across);
        bytes::store_u32(r.data(), 26, token_);
        return r;
    }
    std::vector<std::string> outputFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The pages of a PDF as pdfinfo counts them, -1 when it cannot be read.
    static int pdfPages(const std::string& pdf) {
        const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char line[256];
        int pages = -1;
        while (std::fgets(line, sizeof line, pipe))
            if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
        pclose(pipe);
        return pages;
    }

    TempFolder output_;
    PainterCalls calls_;
    PrintContentsPainter painter_;
    DWORD token_ = 0;
};

TEST_F(WindowPrintingTest, ExpandPageFields_ReplacesFieldsAndKeepsAlignmentCodes) {
    uint8_t settings[416] = {};
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    std::memset(settings + 15, 0, 35);
    std::memcpy(settings + 15, "Acme Works", 10);
    ASSERT_EQ(WriteOrgSettings(settings), 0);
    struct Case { const char* text; int32_t page; int32_t maximum; const char* expanded; };
    const Case cases[] = {
        {"Page &P", 7, 100, "Page 7"},
        {"&LLeft&CMid&RRight", 1, 100, "&LLeft&CMid&RRight"},
        {"&O - &P", 12, 100, "Acme Works - 12"},
        {"&X&D.", 1, 100, "&X."},          // unknown code kept; no process open: nothing
        {"ABCDEFGHIJ&P", 3, 8, "ABCDEFG"},  // cut to the maximum with its terminator
        {"AB&O", 1, 5, "ABAc"},
        {"Page &P", 2, 100, "Page 2"},
        {"Page &P", 3, 100, "Page 3"},
        {"A&Qb", 1, 100, "A&Qb"},  // an ampersand and Q print as typed
    };
    for (const Case& c : cases) {
        char text[400] = {};
        std::strcpy(text, c.text);
        ExpandPageFields(text, c.page, c.maximum);
        EXPECT_STREQ(text, c.expanded) << c.text;
    }
    // A header of 250 characters is cut to 199 and its terminator.
    char header[400] = {};
    std::memset(header, 'h', 250);
    ExpandPageFields(header, 1, 200);
    EXPECT_EQ(std::strlen(header), 199u);
    // The view of the page settings in use: no window and no view of set 997, nothing.
    std::strcpy(header, "[&V]");
    ExpandPageFields(header, 1, 200);
    EXPECT_STREQ(header, "[]");
    // Date and time are filled in.
    std::strcpy(header, "&d &t");
    ExpandPageFields(header, 1, 200);
    EXPECT_GT(std::strlen(header), 5u);
    EXPECT_EQ(std::strchr(header, '&'), nullptr);
}

// The print engine tells it in the program's error box (the product's error caption, string 11893).
TEST_F(WindowPrintingTest, NoPrinter_TellsTheUserAndAnswersZero) {
    WriteProfileStringA("windows", "device", "Office,winspool");  // no port: no printer installed
    std::vector<uint8_t> r = request(2, 2);
    for (int32_t mode : {4, 0, 1}) {
        presenter_->clear();
        EXPECT_EQ(PrintWindowContents(mode, 0, r.data()), (std::array<int32_t, 4>{0, 0, 0, 0})) << mode;
        ASSERT_EQ(presenter_->boxes().size(), 1u) << mode;
        EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error ");
    }
    EXPECT_TRUE(calls_.pages.empty());
    EXPECT_TRUE(outputFiles().empty());
    EXPECT_EQ(PrintPreviewWindow(), 0u);
}

TEST_F(WindowPrintingTest, Measure_AnswersOnePageOfThePrinterInScreenUnits) {
    PageSettingsOf(1).orientation = 2;
    EXPECT_EQ(PrintWindowContents(4, 0, nullptr), (std::array<int32_t, 4>{1122, 793, 1122, 793}));
    PageSettingsOf(1).orientation = 1;
    EXPECT_EQ(PrintWindowContents(4, 0, nullptr), (std::array<int32_t, 4>{793, 1122, 793, 1122}));
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(WindowPrintingTest, Print_CallsThePainterForEveryPageAcrossTimesDown) {
    // The print manager asks for the printer first, each time.
    PrintDialogAnswer pdf;
    pdf.choice.printer = "PDF";
    pdf.choice.orientation = 2;
    presenter_->answerPrint(pdf);
    presenter_->answerPrint(pdf);
    std::vector<uint8_t> r = request(3, 2);
    EXPECT_EQ(PrintWindowContents(0, 0, r.data())[0], 1122);
    const std::vector<std::pair<int32_t, int32_t>> pages{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    EXPECT_EQ(calls_.pages, pages);
    ASSERT_EQ(outputFiles(), std::vector<std::string>{"Procyra.pdf"});
    EXPECT_EQ(pdfPages(output_.file("Procyra.pdf")), 6);
    // The page order of the settings reaches the painter.
    calls_.pages.clear();
    PageSettingsOf(1).pageOrder = 1;
    PrintWindowContents(0, 0, request(1, 2).data());
    EXPECT_EQ(calls_.pages, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}}));
}

TEST_F(WindowPrintingTest, Preview_RecordsThePagesIntoThePreviewWindow) {
    std::vector<uint8_t> r = request(2, 2);
    EXPECT_EQ(PrintWindowContents(1, 0, r.data())[2], 1122);
    EXPECT_EQ(calls_.pages.size(), 4u);
    EXPECT_TRUE(outputFiles().empty());
    HWND preview = PrintPreviewWindow();
    ASSERT_NE(preview, 0u);
    char title[80] = "";
    GetWindowTextA(preview, title, sizeof title);
    EXPECT_STREQ(title, "Print Preview - Page 1 of 4");
}

// With 50-pixel margins the page painter frames one page of contents (1122 x 793) from (50, 50) and
// puts the bands that are on below its top and bottom.
TEST_F(WindowPrintingTest, PagePainter_FramesTheContentsAndTheBandsThatAreOn) {
    PageSettings& s = PageSettingsOf(1);
    s.orientation = 2;
    s.border = 1;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 1300, 1100);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 1300, 1100};
    auto black = [&](int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); };

    s.headerOn = s.legendOn = s.footerOn = 0;
    PrintWindowContents(4, 0, nullptr);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT origin = EnginePagePainter(dc, 1);
    EXPECT_EQ(origin.left, 50);
    EXPECT_EQ(origin.top, 2);
    EXPECT_EQ(origin.right, 50);
    EXPECT_EQ(origin.bottom, 52);
    EXPECT_TRUE(black(50, 400));
    EXPECT_TRUE(black(1172, 400));
    EXPECT_TRUE(black(600, 50));
    EXPECT_TRUE(black(600, 843));
    EXPECT_FALSE(black(600, 845));

    // The header band moves the contents down by its height and is closed by a line.
    std::strcpy(s.header, "Header &P");
    s.headerOn = 1;
    PrintWindowContents(4, 0, nullptr);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    origin = EnginePagePainter(dc, 1);
    const int band = origin.bottom - 52;
    EXPECT_GT(band, 4);
    EXPECT_TRUE(black(600, 50 + band));
    EXPECT_TRUE(black(600, 843 + band));
    EXPECT_FALSE(black(600, 845 + band));
    int inked = 0;
    for (int y = 51; y < 50 + band; ++y)
        for (int x = 51; x < 300; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            inked += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128 ? 1 : 0;
        }
    EXPECT_GT(inked, 10);  // the header's text

    // A footer goes below the contents, with a line across at the contents' bottom.
    s.headerOn = 0;
    s.footerOn = 1;
    PrintWindowContents(4, 0, nullptr);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(EnginePagePainter(dc, 1).bottom, 52);
    EXPECT_TRUE(black(600, 843));
    EXPECT_TRUE(black(50, 846));  // the frame goes on around the footer band
    EXPECT_FALSE(black(600, 846));

    // The legend band below the contents: the legend's text in its left half, the symbol key in the
    // right half, starting with the Decision diamond 10 to 30 pixels right of the middle.
    s.footerOn = 0;
    s.legendOn = 1;
    std::strcpy(s.legend, "Done By :");
    PrintWindowContents(4, 0, nullptr);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EnginePagePainter(dc, 1);
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128 ? 1 : 0;
            }
        return n;
    };
    EXPECT_TRUE(black(600, 843));                   // the line across at the contents' bottom
    EXPECT_TRUE(black(611, 850));                   // the key's own line down from there
    EXPECT_GT(darkIn(55, 846, 300, 880), 10);       // "Done By :"
    EXPECT_GT(darkIn(621, 846, 641, 1000), 10);     // the diamond and the phi circle
    EXPECT_EQ(darkIn(300, 846, 600, 1000), 300);    // between legend and key only the frame's bottom

    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

}  // namespace
