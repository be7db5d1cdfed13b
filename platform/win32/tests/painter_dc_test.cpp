// DCs over an existing QPainter (owner-drawn controls, printing): GDI calls reach the painter's
// device, inversion works on raster devices, and the device's resolution and kind show in the caps.
#include "gdi_fixture.h"

#include "gdi/window_surface.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

class PainterDc : public GdiTest {};

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

TEST_F(PainterDc, DrawsOnThePaintersImage) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    HDC dc = win32::CreatePainterDC(&painter, 0);
    ASSERT_NE(dc, 0u);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{5, 5, 15, 15};
    EXPECT_NE(FillRect(dc, &r, red), 0);
    MoveToEx(dc, 0, 30, nullptr);
    LineTo(dc, 40, 30);
    SetROP2(dc, R2_NOT);
    MoveToEx(dc, 20, 0, nullptr);
    LineTo(dc, 20, 40);
    RECT clip;
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 40);
    win32::ReleasePainterDC(dc);
    EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);  // released
    painter.end();
    DeleteObject(red);
    EXPECT_EQ(at(img, 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(at(img, 15, 15), qRgb(255, 255, 255));
    EXPECT_EQ(at(img, 10, 30), qRgb(0, 0, 0));
    EXPECT_EQ(at(img, 20, 10), qRgb(0, 0, 0));  // white inverted
    EXPECT_EQ(at(img, 20, 30), qRgb(255, 255, 255));  // black inverted
}

TEST_F(PainterDc, PrinterDevice_ReportsItsResolution) {
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("page.pdf"));
    pdf.setResolution(300);
    QPainter painter(&pdf);
    HDC dc = win32::CreatePainterDC(&painter, 0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), pdf.width());
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), pdf.width());
    SetMapMode(dc, MM_LOMETRIC);
    POINT p{254, 0};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 300);
    EXPECT_TRUE(TextOutA(dc, 100, -100, "Printed", 7));
    EXPECT_TRUE(Rectangle(dc, 100, -200, 500, -400));
    win32::ReleasePainterDC(dc);
    painter.end();
}

TEST_F(PainterDc, NoPainter_NoDc) { EXPECT_EQ(win32::CreatePainterDC(nullptr, 0), 0u); }

}  // namespace
