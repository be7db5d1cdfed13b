// Print preview: a DC with a printer's sheet and caps whose pages are recorded as pictures (the GDI
// calls of a page as the painter received them), and the replay of a recorded page into any DC at
// any scale. A page is replayed into an image of the target rectangle first and then put on the
// target through its clip region, since a picture replayed straight onto a painter resets the clip.
#include "print/print_device.h"

#include <QPainter>

using namespace win32;

HDC CreatePreviewDC(HDC printerDc) {
    PrinterDevice* source = PrinterDeviceOf(printerDc);
    if (!source) return 0;
    auto d = std::make_shared<PrinterDevice>();
    d->printer = source->printer;
    d->devMode = source->devMode;
    d->sheet = source->sheet;
    d->preview = true;
    return NewPrinterDc(std::move(d));
}

int GetPreviewPageCount(HDC previewDc) {
    PrinterDevice* d = PrinterDeviceOf(previewDc);
    if (!d || !d->preview) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return static_cast<int>(d->recorded.size());
}

BOOL PlayPreviewPage(HDC previewDc, int page, HDC target, const RECT* rect) {
    PrinterDevice* d = PrinterDeviceOf(previewDc);
    if (!d || !d->preview) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DeviceContext* t = FindDc(target);
    if (!t) return FALSE;
    if (!rect || page < 1 || page > static_cast<int>(d->recorded.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QRect area = DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom);
    QRegion visible = VisibleRegion(*t) & area;
    if (visible.isEmpty() || d->sheet.width <= 0 || d->sheet.height <= 0) return TRUE;
    QRect bounds = visible.boundingRect();

    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.translate(area.left() - bounds.left(), area.top() - bounds.top());
        p.scale(static_cast<double>(area.width()) / d->sheet.width, static_cast<double>(area.height()) / d->sheet.height);
        p.drawPicture(0, 0, *d->recorded[static_cast<size_t>(page - 1)]);
    }

    if (t->kind == DcKind::Painter) {
        QPainter* p = t->painter;
        p->save();
        p->setClipRegion(visible, Qt::IntersectClip);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->drawImage(bounds.topLeft(), layer);
        p->restore();
        return TRUE;
    }
    QImage* image = TargetImage(*t);
    if (!image) return TRUE;  // a screen DC shows nothing
    {
        QPainter p(image);
        p.translate(t->offset);
        p.setClipRegion(visible);
        p.drawImage(bounds.topLeft(), layer);
    }
    TargetChanged(*t, bounds);
    return TRUE;
}
