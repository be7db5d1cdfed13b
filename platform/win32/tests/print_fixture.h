// Fixture for the printing tests: the GUI started (text needs fonts), a clean platform, an output
// folder that WIN.INI names as the print folder, PDFs rendered back to images with pdftoppm, and the
// test page that the job and preview tests draw.
#pragma once

#include "gdi_fixture.h"

#include "platform/win32/print.h"

#include <QImage>

#include <string>
#include <vector>

class PrintTest : public GdiTest {
protected:
    void SetUp() override;

    // The pages of a PDF as pdftoppm renders them at `dpi` (empty when it cannot be read).
    std::vector<QImage> renderPdf(const std::string& pdf, int dpi = 72);
    // The names of the files in the output folder (hidden ones too), sorted.
    std::vector<std::string> outputFiles() const;
    // Pixels darker than mid-grey inside [x0, x1) x [y0, y1).
    static int darkPixels(const QImage& image, int x0, int y0, int x1, int y1);
    static bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

    // Page `n` (1 or 2) of the test job at 600 dots per inch: a black box of one by half an inch and a
    // line of text below it. Page 1: box from (1 in, 1 in), text at (1 in, 2.5 in); page 2: box from
    // (4 in, 6 in), text at (4 in, 8 in).
    static void drawTestPage(HDC dc, int n);

    TempFolder output_;
};
