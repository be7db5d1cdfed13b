// The sheet of a device mode: its paper and orientation as a Qt page layout without margins, and the
// resolution (dmPrintQuality when it gives dots per inch, else 600), so the caps a printer DC reports
// and the pages of the PDF it writes are the same size to the pixel.
#include "print/print_device.h"

#include <algorithm>

namespace win32 {

int ResolutionOf(const DEVMODEA& dm) {
    return dm.dmPrintQuality > 0 ? std::clamp<int>(dm.dmPrintQuality, 72, 1200) : 600;
}

QPageLayout PageLayoutOf(const DEVMODEA& dm) {
    int width = 0, length = 0;
    if (!PaperSizeOf(dm, &width, &length)) {
        DEVMODEA a4;
        SetPaper(a4, DMPAPER_A4, 0, 0);
        PaperSizeOf(a4, &width, &length);
    }
    QPageSize size(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    QPageLayout::Orientation orientation =
        dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0));
}

QPageLayout PageLayoutOf(const DEVMODEA& dm, const SheetGeometry& sheet) {
    QPageLayout layout = PageLayoutOf(dm);
    auto points = [&sheet](int pixels) { return pixels * 72.0 / sheet.dpi; };
    QMarginsF margins(points(sheet.offsetX), points(sheet.offsetY),
                      points(sheet.physicalWidth - sheet.offsetX - sheet.width),
                      points(sheet.physicalHeight - sheet.offsetY - sheet.height));
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(margins);
    return layout;
}

SheetGeometry SheetGeometryOf(const DEVMODEA& dm) {
    SheetGeometry g;
    g.dpi = ResolutionOf(dm);
    QRect full = PageLayoutOf(dm).fullRectPixels(g.dpi);
    g.physicalWidth = full.width();
    g.physicalHeight = full.height();
    g.width = g.physicalWidth;
    g.height = g.physicalHeight;
    return g;
}

}  // namespace win32
