// Where drawing lands: the DC's target image (a window surface or a memory DC's bitmap) or its
// QPainter, the visible region (target bounds, update region while painting, clip region), and the
// raster operations that put a drawn layer or a block transfer onto the target pixel by pixel, so
// inverting and XOR drawing are exact and reversible; opaque copying goes straight onto bitmaps.
#include "gdi/gdi_internal.h"

#include "gdi/window_surface.h"

#include <QPainter>

namespace win32 {
namespace {

// The binary raster operation on 24-bit colours: bit (P << 1 | D) of (code - 1) gives the result.
inline uint32_t rop2(int code, uint32_t p, uint32_t d) {
    // Codes start at 1, so subtracting 1 gives the truth table. R2_COPYPEN is 13: 12 sets the two
    // terms with p, which together give p. R2_XORPEN is 7: 6 sets the two terms where p and d
    // differ.
    uint32_t t = static_cast<uint32_t>(code - 1);
    uint32_t r = 0;
    if (t & 1) r |= ~p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 4) r |= p & ~d;
    if (t & 8) r |= p & d;
    // The complements also set the top byte, so it is cut off here and callers put the alpha back.
    return r & 0xFFFFFFu;
}

// The ternary raster operation: bit (P << 2 | S << 1 | D) of the operation's index byte.
inline uint32_t rop3(uint32_t code, uint32_t p, uint32_t s, uint32_t d) {
    // Frequent operations skip the eight-step loop below; each gives the same result the loop
    // would.
    switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFu;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    default: break;
    }
    uint32_t r = 0;
    // Each set bit adds one combination of the three inputs. For 0x5A, bits 1, 3, 4 and 6 are set:
    // the first two need d without p, the others p without d, which makes p ^ d whatever s is.
    for (uint32_t i = 0; i < 8; ++i) {
        if (!(code & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFFu;
}

inline QRgb blendPixel(QRgb src, QRgb dst, int a) {
    // Adding 127 rounds to the nearest value: 255 over 0 at alpha 128 gives 32767 / 255 = 128.
    // Alpha 255 returns the source unchanged.
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)));
}

BitmapData* selectedBitmap(DeviceContext& dc) {
    if (dc.kind != DcKind::Memory) return nullptr;
    GdiObject* o = FindGdiObject(dc.st.bitmap, GdiType::Bitmap);
    return o ? &o->bitmap : nullptr;
}

QPainter::CompositionMode compositionFor(int rop2code) {
    // Black and white are not listed because CompositeLayer recolours the drawn pixels first and
    // then needs only plain drawing.
    switch (rop2code) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

void drawOnPainter(DeviceContext& dc, const QImage& image, QPoint at, QPainter::CompositionMode mode) {
    QPainter* p = dc.painter;
    // The painter is borrowed, so its clip and composition mode must be put back. Intersecting
    // also keeps any clip it already had.
    p->save();
    QRegion clip = VisibleRegion(dc);
    p->setClipRegion(clip, Qt::IntersectClip);
    p->setCompositionMode(mode);
    p->drawImage(at, image);
    p->restore();
}

}  // namespace

QImage* TargetImage(DeviceContext& dc) {
    QImage* image = nullptr;
    if (dc.kind == DcKind::Window) {
        // The overlay takes precedence over the frame surface when both flags are set.
        image = dc.overlay ? OverlaySurface(dc.hwnd) : dc.ownFrame ? FrameSurface(dc.hwnd) : WindowSurface(dc.hwnd);
    } else if (BitmapData* b = selectedBitmap(dc)) {
        // Runs before the image is handed out, as the counterpart of the SyncDibOut that
        // TargetChanged does after drawing.
        if (b->dib) SyncDibIn(*b);
        image = &b->image;
    }
    return image && !image->isNull() ? image : nullptr;
}

QRect TargetBounds(DeviceContext& dc) {
    if (dc.kind == DcKind::Painter) {
        QRect device(QPoint(0, 0), dc.painterSize);
        // Maps the device size back through the painter's transform, into the coordinates drawing
        // uses: an 800 pixel wide device at scale 2 gives a width of 400.
        return dc.painter->transform().inverted().mapRect(device);
    }
    QImage* image = TargetImage(dc);
    if (!image) return QRect();
    // An image pixel is the device point plus the offset, so the bounds move the other way: offset
    // (10, 20) makes them start at (-10, -20).
    return image->rect().translated(-dc.offset);
}

QRegion VisibleRegion(DeviceContext& dc) {
    QRegion r(TargetBounds(dc));
    // An absent region does not restrict anything, while one that is present but empty hides
    // everything.
    if (dc.sysClip) r &= *dc.sysClip;
    if (dc.st.clip) r &= *dc.st.clip;
    return r;
}

void TargetChanged(DeviceContext& dc, const QRect& area) {
    if (area.isEmpty()) return;
    // Tested before the general window case, which would cut the area to the client rectangle.
    if (dc.kind == DcKind::Window && dc.ownFrame) {
        QRect shown = area.translated(dc.offset);
        // QRect's right and bottom are inclusive and RECT's exclusive, hence the added 1.
        WindowFrameChanged(dc.hwnd, RECT{shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1});
        return;
    }
    if (dc.kind == DcKind::Window) {
        QRect client = area.translated(dc.offset) & ClientQRect(dc.hwnd);
        if (client.isEmpty()) return;
        RECT r{client.left(), client.top(), client.right() + 1, client.bottom() + 1};
        if (dc.overlay)
            WindowOverlayChanged(dc.hwnd, r);
        else
            WindowSurfaceChanged(dc.hwnd, r);
        return;
    }
    BitmapData* b = selectedBitmap(dc);
    if (!b) return;
    // The image holds 32-bit pixels even for a monochrome bitmap, so drawn colours are snapped to
    // black or white. Pure red has grey value 87 and turns black. This must come before
    // SyncDibOut, so that it works from the final pixels.
    if (b->bpp == 1) {
        QRect px = area.translated(dc.offset) & b->image.rect();
        for (int y = px.top(); y <= px.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(b->image.scanLine(y));
            for (int x = px.left(); x <= px.right(); ++x) line[x] = qGray(line[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    if (b->dib) SyncDibOut(*b);
}

Layer MakeLayer(DeviceContext& dc, const QRect& deviceBounds, int rop2, LayerPixels pixels) {
    Layer layer;
    QRegion visible = VisibleRegion(dc);
    // Limiting the layer to the visible bounds keeps a huge shape from allocating a huge image.
    // With nothing visible the layer stays empty, and callers test for that.
    QRect r = deviceBounds.normalized() & visible.boundingRect();
    if (r.isEmpty()) return layer;
    if (dc.kind == DcKind::Painter && rop2 == R2_COPYPEN) {
        layer.direct = &dc;
        return layer;
    }
    // Copying opaque pixels needs no layer: what the layer would copy is what lands in place. Other
    // drawing modes combine with the bitmap only where the primitive drew, and blended pixels are
    // mixed on copy, so both keep their layer. A window's surface is an image as a bitmap is.
    if ((dc.kind == DcKind::Memory || dc.kind == DcKind::Window) && rop2 == R2_COPYPEN && pixels == LayerPixels::Opaque) {
        if (QImage* target = TargetImage(dc)) {
            layer.target = target;
            layer.offset = dc.offset;
            // The clip travels with the layer because drawing lands directly on the target, with
            // no later copy to cut it.
            layer.clip = visible & r;
            layer.at = r.topLeft();
            return layer;
        }
    }
    // Alpha 0 marks pixels the primitive did not touch, and CompositeLayer skips them; without the
    // fill they would hold random data.
    layer.image = QImage(r.size(), QImage::Format_ARGB32);
    layer.image.fill(Qt::transparent);
    layer.at = r.topLeft();
    return layer;
}

LayerPainter::LayerPainter(Layer& layer) : p_(&own_) {
    if (layer.target) {
        own_.begin(layer.target);
        // The shift has to come before the clip, since Qt reads clip coordinates through the
        // current transform and the layer's clip is in device units.
        own_.translate(layer.offset);
        own_.setClipRegion(layer.clip);
    } else if (layer.direct) {
        p_ = layer.direct->painter;
        // Matched by the restore in the destructor, so the borrowed painter gets its state back.
        p_->save();
        p_->setClipRegion(VisibleRegion(*layer.direct), Qt::IntersectClip);
        p_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        own_.begin(&layer.image);
        // Device point layer.at becomes pixel (0, 0) of the layer image.
        own_.translate(-layer.at);
    }
    // Without smoothing, shape edges have no half-covered pixels, which a raster operation could
    // not combine bit by bit.
    p_->setRenderHint(QPainter::Antialiasing, false);
}

// Ends the own painter or gives the borrowed one back. This must happen before CompositeLayer
// runs, which FillPathOnLayer ensures by letting its local painter go out of scope.
LayerPainter::~LayerPainter() {
    if (p_ != &own_)
        p_->restore();
    else
        own_.end();
}

void CompositeLayer(DeviceContext& dc, const Layer& layer, int code) {
    // The pixels were drawn in place, so only the change is left to report.
    if (layer.target) {
        TargetChanged(dc, layer.clip.boundingRect());
        return;
    }
    if (layer.empty() || layer.direct || code == R2_NOP) return;
    if (dc.kind == DcKind::Painter) {
        // A cheap shared copy; scanLine detaches it, so recolouring leaves the caller's layer
        // alone.
        QImage image = layer.image;
        // These two ignore both colours, so the drawn pixels are simply recoloured and untouched
        // ones stay transparent.
        if (code == R2_BLACK || code == R2_WHITE) {
            QRgb c = code == R2_BLACK ? 0xFF000000u : 0xFFFFFFFFu;
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(line[x])) line[x] = c;
            }
        }
        drawOnPainter(dc, image, layer.at, compositionFor(code));
        return;
    }
    QImage* target = TargetImage(dc);
    if (!target) return;
    QRect area(layer.at, layer.image.size());
    QRegion clip = VisibleRegion(dc) & area;
    // Row addresses from the images' first lines: asking each image per row costs more than the
    // pixels of a small layer.
    uchar* targetBits = target->bits();
    const qsizetype targetStride = target->bytesPerLine();
    const uchar* layerBits = layer.image.constBits();
    const qsizetype layerStride = layer.image.bytesPerLine();
    for (const QRect& r : clip) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Layer rows count from layer.at and target rows from the offset: with layer.at.y() 5
            // and offset 20, device row 7 reads layer row 2 and writes image row 27.
            const auto* src = reinterpret_cast<const QRgb*>(layerBits + (y - layer.at.y()) * layerStride);
            auto* dst = reinterpret_cast<QRgb*>(targetBits + (y + dc.offset.y()) * targetStride);
            for (int x = r.left(); x <= r.right(); ++x) {
                QRgb s = src[x - layer.at.x()];
                int a = qAlpha(s);
                if (a == 0) continue;
                QRgb& d = dst[x + dc.offset.x()];
                // Only copying can mix by alpha. The other operations work on whole bits, so a
                // pixel takes part when it is at least half opaque.
                if (code == R2_COPYPEN)
                    d = a == 255 ? (s | 0xFF000000u) : blendPixel(s, d, a);
                else if (a >= 128)
                    d = 0xFF000000u | rop2(code, s & 0xFFFFFFu, d & 0xFFFFFFu);
            }
        }
    }
    TargetChanged(dc, clip.boundingRect());
}

void ApplyRop3(DeviceContext& dc, const QRect& rect, const QImage* source, DWORD rop) {
    // The index byte sits in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    uint32_t code = (rop >> 16) & 0xFF;
    // The high half of the table is for pattern bit 1, the low half for 0. Equal halves mean the
    // pattern has no effect: 0xCC needs none, 0xF0 does.
    bool usesPattern = ((code >> 4) & 0x0F) != (code & 0x0F);
    // Compares the odd table entries, destination bit 1, with the even ones. For 0xCC both give
    // 0x44, so the destination is unused; 0x66 gives 0x11 and 0x44.
    bool usesDest = ((code >> 1) & 0x55) != (code & 0x55);
    QRegion clip = VisibleRegion(dc) & rect;
    if (clip.isEmpty()) return;

    QImage pattern;
    if (usesPattern) {
        // Covers the whole rectangle, not just the visible part, so pattern and source share the
        // same indexes. It stays black when no brush can be made.
        pattern = QImage(rect.size(), QImage::Format_RGB32);
        pattern.fill(Qt::black);
        QBrush brush;
        const GdiObject* b = FindGdiObject(dc.st.brush, GdiType::Brush);
        int keepMode = dc.st.bkMode;
        dc.st.bkMode = OPAQUE;  // hatch gaps take the background colour in block transfers
        bool have = BrushFor(dc, b, &brush);
        dc.st.bkMode = keepMode;
        if (have) {
            QPainter p(&pattern);
            // Lets the brush be painted in device coordinates, so its origin holds and adjoining
            // blocks continue the same pattern.
            p.translate(-rect.topLeft());
            p.setBrushOrigin(QPoint(dc.st.brushOrg.x, dc.st.brushOrg.y));
            p.fillRect(rect, brush);
        }
    }
    auto pixelAt = [](const QImage& img, int x, int y) -> uint32_t {
        // Points outside the image, or a missing image, read as black, so a source smaller than
        // the rectangle is allowed.
        if (img.isNull() || x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
        return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFFu;
    };

    if (dc.kind == DcKind::Painter) {
        // Without access to the device's pixels the destination is taken as white, except for
        // the operations that Qt can do on the device itself.
        QImage out(rect.size(), QImage::Format_RGB32);
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        uint32_t effective = code;
        if (usesDest) {
            // For these operations the painter does the combining, so the loop below must output
            // the plain source (0xCC) or pattern (0xF0). DSTINVERT ignores the drawn colour, so
            // its code can stay.
            switch (rop) {
            case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; effective = 0xCC; break;
            case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; effective = 0xCC; break;
            case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; effective = 0xCC; break;
            case PATINVERT: mode = QPainter::RasterOp_SourceXorDestination; effective = 0xF0; break;
            case DSTINVERT: mode = QPainter::RasterOp_NotDestination; break;
            default: break;
            }
        }
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                line[x] = 0xFF000000u | rop3(effective, pixelAt(pattern, x, y), source ? pixelAt(*source, x, y) : 0,
                                             0xFFFFFFu);
        }
        drawOnPainter(dc, out, rect.topLeft(), mode);
        return;
    }

    QImage* target = TargetImage(dc);
    if (!target) return;
    for (const QRect& r : clip) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* dst = reinterpret_cast<QRgb*>(target->scanLine(y + dc.offset.y()));
            int sy = y - rect.top();
            for (int x = r.left(); x <= r.right(); ++x) {
                // Counted from the full rectangle rather than the clipped piece, so a partly
                // hidden block still reads the matching source pixels.
                int sx = x - rect.left();
                QRgb& d = dst[x + dc.offset.x()];
                uint32_t s = source ? pixelAt(*source, sx, sy) : 0;
                d = 0xFF000000u | rop3(code, pixelAt(pattern, sx, sy), s, d & 0xFFFFFFu);
            }
        }
    }
    // Reported once, after all pieces are written, so a monochrome or DIB bitmap is brought up to
    // date from finished pixels.
    TargetChanged(dc, clip.boundingRect());
}

}  // namespace win32
