// The shapes' outlines as the drawing calls they make, the handles, the state pictures, and the
// bitmap routines: the 104-byte sixteen-colour header and pixels stretched or copied onto a context.
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_shapes.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <memory>
#include <string>

namespace {

class KitShapesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(120, 120, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 120, 120};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        PlatformTest::TearDown();
    }
    template <class Draw>
    std::vector<DrawCall> logOf(Draw draw) {
        StartDrawingLog(dc_);
        draw(dc_);
        return StopDrawingLog(dc_);
    }
    static std::vector<std::string> namesOf(const std::vector<DrawCall>& calls) {
        std::vector<std::string> out;
        for (const DrawCall& c : calls) out.push_back(c.name);
        return out;
    }
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(KitShapesTest, Octagon_CutsCornersBy12PercentAtLeast3) {
    struct Case {
        RECT r;
        std::vector<int> points;
    };
    const Case cases[] = {
        {{0, 0, 20, 20}, {3, 0, 17, 0, 20, 3, 20, 17, 17, 20, 3, 20, 0, 17, 0, 3}},
        {{10, 10, 110, 60}, {22, 10, 98, 10, 110, 16, 110, 54, 98, 60, 22, 60, 10, 54, 10, 16}},
    };
    COctagonShape octagon;
    for (const Case& c : cases) {
        const auto calls = logOf([&](HDC dc) { octagon.Draw(dc, c.r); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "Polygon");
        EXPECT_EQ(calls[0].args, c.points);
    }
    EXPECT_EQ(KitCornerCut(20), 3);
    EXPECT_EQ(KitCornerCut(100), 12);
    EXPECT_EQ(KitCornerCut(0), 3);
}

TEST_F(KitShapesTest, Handles_AreFourSmallSquaresOutsideTheEdgeMiddles) {
    CRectShape shape;
    const auto calls = logOf([&](HDC dc) { shape.DrawHandles(dc, RECT{10, 10, 50, 30}); });
    ASSERT_EQ(calls.size(), 4u);
    const std::vector<int> expected[] = {{28, 4, 32, 8}, {28, 32, 32, 36}, {4, 18, 8, 22}, {52, 18, 56, 22}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].name, "Rectangle");
        EXPECT_EQ(calls[i].args, expected[i]);
    }
}

TEST_F(KitShapesTest, CentredOutlines_AroundTheirPoint) {
    struct Case {
        const char* what;
        std::unique_ptr<CKitShape> shape;
        std::string call;
        std::vector<int> args;
    };
    Case cases[] = {
        {"square of side w", std::make_unique<CRectShape>(), "Rectangle", {80, 80, 120, 120}},
        {"circle of diameter w", std::make_unique<CEllipseShape>(), "Ellipse", {80, 80, 120, 120}},
        {"ellipse with half-axes k w, k h", std::make_unique<CTwinEllipseShape>(), "Ellipse", {92, 98, 108, 102}},
        {"picture frame with half-axes k w, k h", std::make_unique<CBitmapShape>(), "Rectangle", {96, 99, 104, 101}},
        {"cut corners at x -/+ 2c, y -/+ 2d", std::make_unique<CCutCornerShape>(), "Polyline",
         {80, 98, 90, 96, 110, 96, 120, 98, 120, 102, 110, 104, 90, 104, 80, 102, 80, 98}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto calls = logOf([&](HDC dc) { c.shape->DrawCentred(dc, 100, 100, 40, 10); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, c.call);
        EXPECT_EQ(calls[0].args, c.args);
        if (c.call != "Polyline") {
            EXPECT_EQ(calls[0].brushStyle, static_cast<UINT>(BS_NULL));
        }
    }
}

TEST_F(KitShapesTest, FilledShapes_DrawTheirOutlines) {
    struct Case {
        const char* what;
        std::unique_ptr<CKitShape> shape;
        std::vector<std::string> calls;
        std::vector<int> firstArgs;
    };
    Case cases[] = {
        {"rectangle", std::make_unique<CRectShape>(), {"Rectangle"}, {10, 20, 90, 60}},
        {"ring: an inner ellipse of half the size", std::make_unique<CRingShape>(), {"Ellipse", "Ellipse"},
         {10, 20, 90, 60}},
        {"diamond through the edge middles", std::make_unique<CDiamondShape>(), {"Polygon"},
         {50, 20, 90, 40, 50, 60, 10, 40}},
        {"cut corners on quarter points", std::make_unique<CCutCornerShape>(), {"Polygon"},
         {10, 30, 30, 20, 70, 20, 90, 30, 90, 50, 70, 60, 30, 60, 10, 50}},
        {"twin ellipses of two thirds", std::make_unique<CTwinEllipseShape>(), {"Ellipse", "Ellipse"},
         {10, 20, 64, 60}},
        {"spindle", std::make_unique<CSpindleShape>(), {"Ellipse", "LineTo", "LineTo", "LineTo"}, {10, 20, 90, 60}},
        {"barred hexagon", std::make_unique<CBarredHexagonShape>(), {"Polygon", "LineTo", "LineTo"},
         {10, 40, 30, 20, 70, 20, 90, 40, 70, 60, 30, 60}},
        {"flow icon", std::make_unique<CFlowIconShape>(),
         {"Polyline", "Rectangle", "Rectangle", "Rectangle", "LineTo", "LineTo", "LineTo", "LineTo", "LineTo",
          "LineTo"},
         {20, 20, 80, 20, 90, 30, 90, 50, 80, 60, 20, 60, 10, 50, 10, 30, 20, 20}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto calls = logOf([&](HDC dc) { c.shape->Draw(dc, RECT{10, 20, 90, 60}); });
        EXPECT_EQ(namesOf(calls), c.calls);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].args, c.firstArgs);
    }
    CNotchedShape notched;
    const auto calls = logOf([&](HDC dc) { notched.Draw(dc, RECT{0, 0, 100, 50}); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.size(), 32u);  // sixteen points
    EXPECT_EQ(calls[0].args[4], 50);       // the top point, 0.22 of the height above the edge
    EXPECT_EQ(calls[0].args[5], -11);
}

TEST_F(KitShapesTest, TwinEllipse_PutsTheCallersBrushBack) {
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    HGDIOBJ old = SelectObject(dc_, brush);
    CTwinEllipseShape shape;
    const auto calls = logOf([&](HDC dc) { shape.Draw(dc, RECT{0, 0, 30, 30}); });
    EXPECT_EQ(calls[0].brushStyle, static_cast<UINT>(BS_NULL));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
    SelectObject(dc_, old);
    DeleteObject(brush);
}

TEST_F(KitShapesTest, StatePictures_State0And1DrawOthersAnswerStateMinus1) {
    HBITMAP pictures[2] = {CreateBitmap(8, 8, 1, 32, nullptr), CreateBitmap(8, 8, 1, 32, nullptr)};
    COctagonShape shape;
    shape.SetStateBitmaps(pictures[0], pictures[1]);
    for (int32_t state : {0, 1}) {
        const auto calls = logOf([&](HDC dc) { EXPECT_EQ(shape.DrawStateBitmap(dc, state, RECT{0, 0, 16, 16}), 0); });
        EXPECT_EQ(namesOf(calls), (std::vector<std::string>{"StretchBlt"}));
    }
    const auto none = logOf([&](HDC dc) { EXPECT_EQ(shape.DrawStateBitmap(dc, 2, RECT{0, 0, 16, 16}), 1); });
    EXPECT_TRUE(none.empty());
    CRectShape plain;
    EXPECT_EQ(plain.DrawStateBitmap(dc_, 0, RECT{0, 0, 16, 16}), 0);
    DeleteObject(pictures[0]);
    DeleteObject(pictures[1]);
}

TEST_F(KitShapesTest, TheDibHeader_Is104BytesWithTheSixteenColours) {
    uint8_t header[104];
    BuildKitDibHeader(header, 32, 32, 4);
    EXPECT_EQ(bytes::load_u32(header, 0), 40u);
    EXPECT_EQ(bytes::load_i32(header, 4), 32);
    EXPECT_EQ(bytes::load_i32(header, 8), 32);
    EXPECT_EQ(bytes::load_u16(header, 12), 1);
    EXPECT_EQ(bytes::load_u16(header, 14), 4);
    EXPECT_EQ(bytes::load_u32(header, 16), 0u);
    struct Colour {
        int index, red, green, blue;
    };
    for (const Colour c : {Colour{0, 0, 0, 0}, Colour{1, 128, 0, 0}, Colour{3, 128, 128, 0}, Colour{7, 128, 128, 128},
                           Colour{8, 192, 192, 192}, Colour{9, 255, 0, 0}, Colour{12, 0, 0, 255},
                           Colour{15, 255, 255, 255}}) {
        SCOPED_TRACE(c.index);
        const uint8_t* quad = header + 40 + 4 * c.index;
        EXPECT_EQ(quad[0], c.blue);
        EXPECT_EQ(quad[1], c.green);
        EXPECT_EQ(quad[2], c.red);
        EXPECT_EQ(quad[3], 0);
    }
}

TEST_F(KitShapesTest, APixelBlock_IsStretched3PixelsBeyondTheRectangle) {
    HGLOBAL block = GlobalAlloc(GHND, 512);
    auto* pixels = static_cast<uint8_t*>(GlobalLock(block));
    for (int i = 0; i < 512; ++i) pixels[i] = 0x99;  // red, colour 9
    GlobalUnlock(block);
    CBitmapShape shape;
    shape.SetPixelBlock(block);
    const auto calls = logOf([&](HDC dc) { shape.Draw(dc, RECT{20, 20, 60, 50}); });
    ASSERT_EQ(namesOf(calls), (std::vector<std::string>{"StretchDIBits"}));
    EXPECT_EQ(calls[0].args[0], 17);
    EXPECT_EQ(calls[0].args[1], 17);
    EXPECT_EQ(GetPixel(dc_, 17, 17), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 62, 52), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 64, 54), RGB(255, 255, 255));
}

TEST_F(KitShapesTest, ABitmapOfAnyWidth_IsStretchedThroughItsDeviceIndependentCopy) {
    // 26 pixels at 4 bits make 13 bytes a row, padded to 16: the copy must hold whole rows.
    HDC source = CreateCompatibleDC(0);
    HBITMAP picture = CreateBitmap(26, 20, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(source, picture);
    RECT left{0, 0, 13, 20}, right{13, 0, 26, 20};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255)), green = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(source, &left, blue);
    FillRect(source, &right, green);
    SelectObject(source, old);
    DeleteDC(source);
    const std::vector<uint8_t> dib = ReadBitmapAsKitDib(picture);
    EXPECT_EQ(dib.size(), 104u + 16u * 20u);
    CBitmapShape shape;
    shape.SetBitmap(picture);
    shape.DrawOutline(dc_, RECT{0, 0, 52, 40});
    EXPECT_EQ(GetPixel(dc_, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc_, 45, 35), RGB(0, 128, 0));
    CopyBitmapUnscaled(dc_, picture, 60, 60);
    EXPECT_EQ(GetPixel(dc_, 60, 60), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc_, 85, 79), RGB(0, 128, 0));
    EXPECT_EQ(GetPixel(dc_, 86, 80), RGB(255, 255, 255));
    DeleteObject(picture);
    DeleteObject(blue);
    DeleteObject(green);
}

}  // namespace
