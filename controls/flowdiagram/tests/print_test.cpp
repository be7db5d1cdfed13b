// Printing: the scaled copy of the diagram, the pages it is cut into, the print job with its range
// and progress dialog, the printer set-up, and the print preview. Printed jobs go to the built-in
// "PDF" printer; the page steps are also watched on a logged printer context at 600 and 150 dpi.
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/frame_companions.h"
#include "controls/flowdiagram/print_pages.h"
#include "controls/flowdiagram/print_preview.h"
#include "controls/flowdiagram/print_snapshot.h"
#include "flow_fixture.h"

#include "platform/testing/render_window.h"

#include "platform/mfc/ui/winapp.h"
#include "platform/win32/controls.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A printer context of the "PDF" printer at the resolution.
HDC PdfPrinter(int dpi) {
    DEVMODEA mode;
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PRINTQUALITY | DM_YRESOLUTION;
    mode.dmPrintQuality = static_cast<short>(dpi);
    mode.dmYResolution = static_cast<short>(dpi);
    return CreateDCA("WINSPOOL", "PDF", nullptr, &mode);
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

int PdfPages(const std::string& path) {
    const std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class Printing : public FlowTest {
protected:
    void Init(int kind) {
        MakeControl();
        Call(flow_dispid::DiagramInit, VTS_I2, kind);
        events.clear();
    }
    // A shape of the kind whose right and bottom edges end where given.
    CNode* ShapeEndingAt(ShapeKindFlags kind, int right, int bottom) {
        CNode* node = CreateKind(kind, 200, 200);
        if (!node) return nullptr;
        const int w = node->m_rect.right - node->m_rect.left, h = node->m_rect.bottom - node->m_rect.top;
        View()->MoveNode(node, right - w - node->m_rect.left, bottom - h - node->m_rect.top, FALSE);
        return node;
    }
    // The printable area of the default "PDF" printer at 600 dpi, as one page shows it.
    PageGeometry Page600() {
        HDC dc = PdfPrinter(600);
        const PageGeometry g = PrinterPageGeometry(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
        DeleteDC(dc);
        return g;
    }
    void AnswerPrint(const std::string& file, int from = 0, int to = 0) {
        PrintDialogAnswer answer;
        answer.choice.printer = "PDF";
        if (from) {
            answer.range = PD_PAGENUMS;
            answer.fromPage = from;
            answer.toPage = to;
        }
        answer.outputFile = file;
        presenter_->answerPrint(answer);
    }
    TempFolder out_;
};

// ---- The scaled copy ----------------------------------------------------------------------------------

TEST(PrintSnapshot, ScaleCoordinate_RoundsUpOnlyAboveOneHalf) {
    const struct {
        int value;
        float factor;
        int expected;
    } cases[] = {{3, 1.5f, 4}, {5, 1.5f, 7}, {7, 1.3f, 9}, {3, 1.9f, 6}, {-3, 1.9f, -5}};
    for (const auto& c : cases) {
        int32_t v = c.value;
        ScaleCoordinate(v, c.factor);
        EXPECT_EQ(v, c.expected) << c.value << " x " << c.factor;
    }
    EXPECT_EQ(PrintZoom(100, 600), 400);
    EXPECT_EQ(PrintZoom(100, 400), 350);
    EXPECT_EQ(PrintZoom(125, 400), 437);
    EXPECT_EQ(PrintZoom(100, 300), 200);
    EXPECT_EQ(PrintZoom(100, 150), 100);
}

TEST_F(Printing, TheCopy_KeepsSwimlaneWidths_AndTheScreenObjects) {
    Init(8);
    CNode* lane = CreateKind(shape_kind::kSwimlane, 300, 200);
    ASSERT_NE(lane, nullptr);
    const RECT before = lane->m_rect;
    CPrintData copy(*control, 100);
    copy.Scale(400);
    const CNode* scaled = copy.m_nodes.Find(lane->m_id);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->m_rect.right - scaled->m_rect.left, before.right - before.left);
    EXPECT_EQ(scaled->m_rect.left, before.left * 4);
    EXPECT_EQ(lane->m_rect.left, before.left) << "the screen's object is untouched";
}

TEST_F(Printing, WithNoMessage_TheLifelinesOfTheCopyEndAt140) {
    Init(5);
    ASSERT_NE(CreateKind(shape_kind::kSequenceObject, 200, 100), nullptr);
    ASSERT_NE(CreateKind(shape_kind::kSequenceObject, 500, 100), nullptr);
    CPrintData copy(*control, 100);
    copy.Scale(100);
    for (const auto& [id, node] : copy.m_nodes) {
        ASSERT_GE(node->m_partCount, 2);
        EXPECT_EQ(node->m_parts[1].rect.bottom, 140);
        EXPECT_EQ(node->m_parts[1].rect.top, node->m_parts[0].rect.bottom);
    }
}

// ---- Pages ------------------------------------------------------------------------------------------

TEST_F(Printing, AnEmptyDiagramIsOnePage_AndOneUnitMoreThanAPageIsTwoColumns) {
    Init(1);
    HDC dc = PdfPrinter(600);
    CDC printer(dc);
    CPrintInfo info;
    View()->OnBeginPrinting(&printer, &info);
    EXPECT_EQ(info.GetMaxPage(), 1u);
    View()->OnEndPrinting(&printer, &info);
    DeleteDC(dc);
    const auto pages = CutIntoPages(SIZE{1001, 500}, 1000, 800);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].x, 1000);
    EXPECT_EQ(pages[1].y, 0);
    const auto grid = CutIntoPages(SIZE{1001, 801}, 1000, 800);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[2].x, 0);
    EXPECT_EQ(grid[2].y, 800);
}

TEST_F(Printing, SwimlaneTitles_HalfwayToTheLaneOnTheLeft) {
    CNodeMap map;
    CNode left, right;
    left.m_kind = right.m_kind = shape_kind::kSwimlane;
    left.m_rect = RECT{200, 0, 500, 1000};
    right.m_rect = RECT{500, 0, 800, 1000};
    map.SetAt(1, &left);
    map.SetAt(2, &right);
    EXPECT_EQ(SwimlaneTitleX(map, left, 40), 90);
    EXPECT_EQ(SwimlaneTitleX(map, right, 40), 340);
    map.RemoveAll();
}

TEST_F(Printing, At600Dpi_AndZoom100_APageIsDrawnAt400_WithTitlesInFontMinus64) {
    Init(8);
    CNode* lane = CreateKind(shape_kind::kSwimlane, 300, 200);
    ASSERT_NE(lane, nullptr);
    lane->m_name = "Sales";
    for (int dpi : {600, 150}) {
        HDC dc = PdfPrinter(dpi);
        ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
        CDC printer(dc);
        CPrintInfo info;
        View()->OnBeginPrinting(&printer, &info);
        info.m_nCurPage = 1;
        StartDrawingLog(dc);
        View()->OnPrint(&printer, &info);
        const std::vector<DrawCall> calls = StopDrawingLog(dc);
        View()->OnEndPrinting(&printer, &info);
        bool title = false, pageLabel = false;
        for (const DrawCall& call : calls) {
            if (call.text == "Sales") {
                title = true;
                EXPECT_EQ(call.fontHeight, -64) << dpi;
            }
            pageLabel = pageLabel || call.text == "Page 1";
        }
        EXPECT_TRUE(title) << dpi;
        EXPECT_TRUE(pageLabel) << dpi;
        EXPECT_EQ(View()->m_printMode, 0);
        DeleteDC(dc);
    }
    CPrintData copy(*control, 100);
    copy.Scale(PrintZoom(100, 600));
    EXPECT_EQ(copy.m_zoom, 400);
}

// ---- The print command ----------------------------------------------------------------------------

TEST_F(Printing, ARangeFrom3To1_Prints3Then2Then1_AndAToPagePastTheEndStopsAtTheLast) {
    Init(1);
    const PageGeometry g = Page600();
    // Three pages side by side at the print zoom of 400: the shape ends inside the third column.
    ASSERT_NE(ShapeEndingAt(shape_kind::kClass, (2 * g.width + 40) / 4, 200), nullptr);
    const std::string backwards = out_.file("backwards.pdf");
    AnswerPrint(backwards, 3, 1);
    View()->PrintDiagramPages();
    ASSERT_EQ(PdfPages(backwards), 3);
    const std::string text = Shell("pdftotext '" + backwards + "' - 2>/dev/null");
    const size_t p3 = text.find("Page 3"), p2 = text.find("Page 2"), p1 = text.find("Page 1");
    ASSERT_NE(p3, std::string::npos);
    EXPECT_LT(p3, p2);
    EXPECT_LT(p2, p1);

    const std::string tail = out_.file("tail.pdf");
    AnswerPrint(tail, 2, 99);
    View()->PrintDiagramPages();
    EXPECT_EQ(PdfPages(tail), 2);
    EXPECT_EQ(View()->m_printingDialog, nullptr);
}

// The progress dialog is cancelled from a message waiting when the first page ends.
LRESULT CALLBACK cancelProgress(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 7) {
        auto* view = reinterpret_cast<CMainView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (view && view->m_printingDialog)
            SendMessageA(view->m_printingDialog->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Printing, CancelInTheProgressDialog_PrintsNoFurtherPage_AndEndsTheJob) {
    Init(1);
    const PageGeometry g = Page600();
    ASSERT_NE(ShapeEndingAt(shape_kind::kClass, (2 * g.width + 40) / 4, 200), nullptr);
    WNDCLASSA type{};
    type.lpfnWndProc = &cancelProgress;
    type.lpszClassName = "PrintCancelProbe";
    RegisterClassA(&type);
    HWND probe = CreateWindowA("PrintCancelProbe", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(probe, 0u);
    SetWindowLongPtrA(probe, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(View()));
    PostMessageA(probe, WM_USER + 7, 0, 0);
    const std::string file = out_.file("cancelled.pdf");
    AnswerPrint(file);
    View()->PrintDiagramPages();
    EXPECT_FALSE(Exists(file)) << "the job was aborted: no document";
    EXPECT_EQ(View()->m_printingDialog, nullptr);
    DestroyWindow(probe);
}

TEST_F(Printing, PrinterSetupClosedWithCancel_GivesTheProgramCopiesOfTheViewsSettings) {
    CWinApp app("Host");
    Init(1);
    ASSERT_NE(View()->m_printerDevNames, 0u);
    const HGLOBAL mode = View()->m_printerDevMode, names = View()->m_printerDevNames;
    presenter_->cancelPrint();
    View()->SetupPrinter();
    EXPECT_EQ(View()->m_printerDevMode, mode);
    EXPECT_EQ(View()->m_printerDevNames, names);
    ASSERT_NE(app.m_hDevNames, 0u);
    EXPECT_NE(app.m_hDevNames, names) << "a copy: the view frees its own";
    EXPECT_NE(app.m_hDevMode, mode);
    ASSERT_EQ(GlobalSize(app.m_hDevNames), GlobalSize(names));
    const void* a = GlobalLock(app.m_hDevNames);
    const void* b = GlobalLock(names);
    EXPECT_EQ(std::memcmp(a, b, GlobalSize(names)), 0);
    GlobalUnlock(app.m_hDevNames);
    GlobalUnlock(names);
    ReleaseControl();
    GlobalFree(app.m_hDevMode);
    GlobalFree(app.m_hDevNames);
    app.m_hDevMode = app.m_hDevNames = 0;
}

// ---- The preview ------------------------------------------------------------------------------------

bool Pushed(HWND dialog, int id) { return (SendMessageA(GetDlgItem(dialog, id), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

TEST_F(Printing, Preview_WithoutPrinterSettings_SaysSoAndCloses) {
    Init(1);
    GlobalFree(View()->m_printerDevNames);
    View()->m_printerDevNames = 0;
    Call(flow_dispid::PrintPreview, VTS_NONE);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Error: Could not create a printer DC!");
    EXPECT_EQ(View()->m_printMode, 0);
}

TEST_F(Printing, Preview_OnePage_GreysBothSteps_ZoomStopsAt450_AndBandsAndRulersComeBack) {
    Init(1);
    View()->SetZoom(425, FALSE);
    control->m_template.Bands().set(band_settings::enabled, 1);
    CRulers* rulers = Frame()->m_rulers;
    ASSERT_NE(rulers, nullptr);
    rulers->m_switch = TRUE;
    std::vector<int> zooms;
    presenter_->onDialog("#110", [&](HWND dialog) {
        auto* preview = static_cast<CPreview*>(CWnd::FromHandle(dialog));
        EXPECT_EQ(preview->PageCount(), 1);
        EXPECT_TRUE(Pushed(dialog, preview_button::kPrevious));
        EXPECT_TRUE(Pushed(dialog, preview_button::kNext));
        EXPECT_EQ(control->m_template.Bands().get(band_settings::enabled), 0) << "off while previewing";
        EXPECT_FALSE(rulers->m_switch);
        SendMessageA(dialog, WM_COMMAND, preview_button::kNext, 0);
        EXPECT_EQ(preview->m_info.m_nCurPage, 1u);
        zooms.push_back(preview->ZoomValue());
        SendMessageA(dialog, WM_COMMAND, preview_button::kZoomIn, 0);
        zooms.push_back(preview->ZoomValue());
        EXPECT_TRUE(Pushed(dialog, preview_button::kZoomIn));
        SendMessageA(dialog, WM_COMMAND, preview_button::kZoomIn, 0);
        zooms.push_back(preview->ZoomValue());
        SendMessageA(dialog, WM_COMMAND, preview_button::kClose, 0);
    });
    Call(flow_dispid::PrintPreview, VTS_NONE);
    EXPECT_EQ(zooms, (std::vector<int>{425, 450, 450}));
    EXPECT_EQ(control->m_template.Bands().get(band_settings::enabled), 1);
    EXPECT_TRUE(rulers->m_switch);
    EXPECT_EQ(View()->m_printMode, 0);
    EXPECT_EQ(View()->m_printCopy, nullptr);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The preview's buttons show pictures in place of their texts: the stepping buttons greyed at their
// limits and usable elsewhere, Print and Close their own; the pictures go with the preview.
TEST_F(Printing, Preview_ButtonsShowTheirPictures_GreyedAtTheirLimits) {
    Init(1);
    View()->SetZoom(425, FALSE);
    std::vector<HBITMAP> pictures;
    auto shown = [](HWND dialog, int id) {
        return static_cast<HBITMAP>(SendMessageA(GetDlgItem(dialog, id), BM_GETIMAGE, IMAGE_BITMAP, 0));
    };
    // Pixels of the picture in pure black: the greyed pictures have none.
    auto blackPixels = [](HBITMAP picture) {
        BITMAP info{};
        GetObjectA(picture, sizeof info, &info);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, picture);
        int black = 0;
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) black += GetPixel(dc, x, y) == 0;
        SelectObject(dc, old);
        DeleteDC(dc);
        return black;
    };
    // The pixels of a picture in the colour.
    auto inkOf = [](HBITMAP picture, COLORREF colour) {
        BITMAP info{};
        GetObjectA(picture, sizeof info, &info);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, picture);
        std::vector<POINT> points;
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x)
                if (GetPixel(dc, x, y) == colour) points.push_back(POINT{x, y});
        SelectObject(dc, old);
        DeleteDC(dc);
        return points;
    };
    presenter_->onDialog("#110", [&](HWND dialog) {
        auto* preview = static_cast<CPreview*>(CWnd::FromHandle(dialog));
        pictures = preview->m_bitmaps;
        ASSERT_EQ(pictures.size(), 10u) << "268, 272, 269, 273, 277, 274, 267, 275, 270, 271";
        for (int id : {1024, 1025, 1026, 1027, 1028, 1029})
            EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_BITMAP) << id;
        EXPECT_EQ(shown(dialog, 1029), pictures[8]) << "the printer";
        EXPECT_EQ(shown(dialog, 1028), pictures[9]) << "the close cross";
        EXPECT_EQ(shown(dialog, 1024), pictures[3]) << "Previous greyed on the one page";
        EXPECT_EQ(shown(dialog, 1025), pictures[1]) << "Next greyed";
        EXPECT_EQ(shown(dialog, 1026), pictures[4]) << "ZoomIn usable at 425";
        EXPECT_EQ(shown(dialog, 1027), pictures[6]) << "ZoomOut usable";
        SendMessageA(dialog, WM_COMMAND, 1026, 0);
        EXPECT_EQ(shown(dialog, 1026), pictures[5]) << "ZoomIn greyed at 450";
        for (int i = 0; i < 18; ++i) SendMessageA(dialog, WM_COMMAND, 1027, 0);
        EXPECT_EQ(shown(dialog, 1027), pictures[6]) << "ZoomOut usable at 40";
        SendMessageA(dialog, WM_COMMAND, 1027, 0);
        EXPECT_EQ(shown(dialog, 1027), pictures[7]) << "ZoomOut greyed at 30";
        EXPECT_EQ(shown(dialog, 1026), pictures[4]);
        for (int usable : {0, 2, 4, 6, 8}) EXPECT_GT(blackPixels(pictures[static_cast<size_t>(usable)]), 0) << usable;
        for (int greyed : {1, 3, 5, 7}) EXPECT_EQ(blackPixels(pictures[static_cast<size_t>(greyed)]), 0) << greyed;
        // A greyed picture is its usable one in grey: grey wherever the usable one is black.
        for (int usable : {0, 2, 4, 6}) {
            const std::vector<POINT> black = inkOf(pictures[static_cast<size_t>(usable)], 0x000000);
            const std::vector<POINT> grey = inkOf(pictures[static_cast<size_t>(usable + 1)], 0x808080);
            for (POINT p : black)
                EXPECT_TRUE(std::any_of(grey.begin(), grey.end(), [p](POINT q) { return q.x == p.x && q.y == p.y; }))
                    << usable << " at " << p.x << "," << p.y;
        }
        SendMessageA(dialog, WM_COMMAND, 1028, 0);
    });
    Call(flow_dispid::PrintPreview, VTS_NONE);
    ASSERT_EQ(pictures.size(), 10u);
    for (HBITMAP picture : pictures) EXPECT_EQ(GetObjectType(picture), 0u) << "released with the preview";
}

// The magnifiers of Zoom In and Zoom Out, pixel for pixel ('#' black): a lens with its handle down
// to the right, crossed by a bar from one pixel inside its left rim to its right rim, and for Zoom In
// a stroke down through the bar.
TEST_F(Printing, PreviewPictures_TheMagnifiers_APlusOrABarAlone) {
    const struct {
        int resource;
        const char* rows[16];
    } pictures[] = {
        {277, {"........................", "......#######...........", ".....#########..........",
               "....###.....###.........", "....##...#...##.........", "....##...##..##.........",
               "....##.########.........", "....##..#######.........", "....##...##..##.........",
               "....###..##.###.........", ".....####.####..........", "......#########.........",
               ".............####.......", "...............###......", "................####....",
               "..................##...."}},
        {267, {"........................", "......#######...........", ".....#########..........",
               "....###.....###.........", "....##.......##.........", "....##.......##.........",
               "....##.########.........", "....##..#######.........", "....##.......##.........",
               "....###.....###.........", ".....####.####..........", "......#########.........",
               ".............####.......", "...............###......", "................####....",
               "..................##...."}},
    };
    for (const auto& picture : pictures) {
        HBITMAP bitmap = MakePreviewButtonImage(picture.resource);
        ASSERT_TRUE(bitmap) << picture.resource;
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < 16; ++y) {
            std::string row;
            for (int x = 0; x < 24; ++x) row += GetPixel(dc, x, y) == 0 ? '#' : '.';
            EXPECT_EQ(row, picture.rows[y]) << picture.resource << " row " << y;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

// A text in the preview is as large as on paper, in its laid-out place: a class's name, centred in
// its compartment, leaves the compartment's sides free.
TEST_F(Printing, Preview_ATextIsAsLargeAsPrinted_AndStaysInsideItsCompartment) {
    Init(1);
    CNode* node = CreateKind(shape_kind::kClass, 300, 200);
    ASSERT_NE(node, nullptr);
    node->m_texts[0].text = "Invoice";
    View()->UpdateNode(node->m_id, FALSE);
    int inText = -1, besideText = -1;
    presenter_->onDialog("#110", [&](HWND dialog) {
        auto* preview = static_cast<CPreview*>(CWnd::FromHandle(dialog));
        const RenderedImage image = RenderWindowToImage(dialog);
        ASSERT_FALSE(image.empty());
        const CNode* copy = preview->m_copy->m_nodes.Find(node->m_id);
        ASSERT_NE(copy, nullptr);
        // The copy's coordinates on the screen, as the preview maps the page onto its inner frame.
        const RECT& page = preview->m_pageRect;
        const int w = page.right - page.left, h = page.bottom - page.top;
        const RECT inner{page.left + w * 5 / 100, page.top + h * 5 / 100, page.right - w * 5 / 100, page.bottom - h * 5 / 100};
        const CRect& draw = preview->m_info.m_rectDraw;
        auto sx = [&](int x) { return inner.left + x * (inner.right - inner.left) / draw.Width(); };
        auto sy = [&](int y) { return inner.top + y * (inner.bottom - inner.top) / draw.Height(); };
        const RECT& box = copy->m_texts[0].rect;
        const int left = sx(box.left) + 2, right = sx(box.right) - 2, top = sy(box.top) + 2, bottom = sy(box.bottom) - 2;
        const int sixth = (right - left) / 6;
        inText = image.countDark(RECT{left, top, right, bottom});
        besideText = image.countDark(RECT{left, top, left + sixth, bottom}) + image.countDark(RECT{right - sixth, top, right, bottom});
        SendMessageA(dialog, WM_COMMAND, preview_button::kClose, 0);
    });
    Call(flow_dispid::PrintPreview, VTS_NONE);
    EXPECT_GT(inText, 0) << "the name is shown";
    EXPECT_EQ(besideText, 0) << "no larger than its compartment";
}

TEST_F(Printing, AZoomBetweenTheSteps_TakesTheNearest) {
    EXPECT_EQ(NearestZoomStep(100), 7);
    EXPECT_EQ(NearestZoomStep(10), 0);
    EXPECT_EQ(NearestZoomStep(1000), 19);
    EXPECT_EQ(NearestZoomStep(130), 8);
}

// The longest case by far (the PDF writer's buffers of each page, under the sanitizers): a suite of
// its own, so that it runs as a test entry of its own.
using LongPrintJob = Printing;

TEST_F(LongPrintJob, ADiagramOf200Pages_PrintsAndPreviewsEveryPage) {
    Init(1);
    const PageGeometry g = Page600();
    // 20 columns and 10 rows at the print zoom of 400.
    ASSERT_NE(ShapeEndingAt(shape_kind::kClass, (19 * g.width + 40) / 4, (9 * g.height + 40) / 4), nullptr);
    const std::string file = out_.file("large.pdf");
    AnswerPrint(file);
    View()->PrintDiagramPages();
    EXPECT_EQ(PdfPages(file), 200);
    int last = 0, count = 0;
    presenter_->onDialog("#110", [&](HWND dialog) {
        auto* preview = static_cast<CPreview*>(CWnd::FromHandle(dialog));
        count = preview->PageCount();
        for (int i = 1; i < 200; ++i) SendMessageA(dialog, WM_COMMAND, preview_button::kNext, 0);
        last = static_cast<int>(preview->m_info.m_nCurPage);
        EXPECT_TRUE(Pushed(dialog, preview_button::kNext));
        UpdateWindow(dialog);
        SendMessageA(dialog, WM_COMMAND, preview_button::kClose, 0);
    });
    Call(flow_dispid::PrintPreview, VTS_NONE);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(last, 200);
}

}  // namespace
