/*
 * Points the print folder at a scratch directory, then reads back what the jobs left there, as
 * file names or as page images. The test page puts ink at known places, so that counts of dark
 * pixels can show where it landed.
 */
#include "print_fixture.h"

#include "platform/win32/profile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

void PrintTest::SetUp() {
    GdiTest::SetUp();
    WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
}

std::vector<QImage> PrintTest::renderPdf(const std::string& pdf, int dpi) {
    std::vector<QImage> pages;
    TempFolder scratch;
    // The quotes keep paths with spaces, such as "chosen report.pdf", whole in the shell.
    std::string command = "pdftoppm -r " + std::to_string(dpi) + " -png '" + pdf + "' '" + scratch.file("page") +
                          "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return pages;
    for (int n = 1;; ++n) {
        QImage page(QString::fromStdString(scratch.file("page-" + std::to_string(n) + ".png")));
        if (page.isNull()) break;
        pages.push_back(page.convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

std::vector<std::string> PrintTest::outputFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(output_.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int PrintTest::darkPixels(const QImage& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    // Clamping to the image means parts outside it count as 0.
    for (int y = std::max(0, y0); y < std::min(y1, image.height()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x)
            if (dark(image, x, y)) ++n;
    return n;
}

void PrintTest::drawTestPage(HDC dc, int n) {
    int x = n == 1 ? 600 : 2400;
    int y = n == 1 ? 600 : 3600;
    // At 72 dots per inch the first box, (600, 600) to (1200, 900), becomes (72, 72) to (144,
    // 108).
    RECT box{x, y, x + 600, y + 300};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HFONT font = CreateFontA(-120, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const char* text = n == 1 ? "Page one" : "Page two";
    TextOutA(dc, x, n == 1 ? 1500 : 4800, text, 8);
    // A font must not be deleted while selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
}
