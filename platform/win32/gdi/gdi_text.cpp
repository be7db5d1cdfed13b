// Text output: TextOut and ExtTextOut with the DC's alignment (left/right/centre, top/bottom/
// baseline, updating the current position), background mode, text colour, character spacing and
// the font's escapement; text extents and character widths. Texts are in the active code page.
#include "gdi/gdi_internal.h"

#include "platform/win32/strings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace win32 {
namespace {

QString qtText(std::string_view text) { return QString::fromStdString(CodePageToUtf8(text)); }

// The characters of a code-page text, each as its bytes (a double-byte character stays whole).
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::string buffer(text);
    const char* base = buffer.c_str();
    const char* p = base;
    const char* end = base + buffer.size();
    while (p < end) {
        const char* next = CharNextA(p);
        if (next <= p || next > end) next = p + 1;
        out.push_back(text.substr(static_cast<size_t>(p - base), static_cast<size_t>(next - p)));
        p = next;
    }
    return out;
}

// Device advance of each character, with the DC's extra spacing or the caller's widths. Glyphs
// advance by whole pixels, so a text is as wide as its characters' widths added up.
std::vector<double> advances(DeviceContext& dc, ScaledFont* font, std::string_view text, const INT* dx) {
    std::vector<double> out;
    double sx = std::fabs(ScaleX(dc));
    TEXTMETRICA tm;
    if (!font) TextMetricsFor(dc, &tm);
    size_t i = 0;
    for (std::string_view ch : characters(text)) {
        double w;
        if (dx)
            w = dx[i] * sx;
        else if (font && ch.size() == 1)
            w = font->Advance(static_cast<unsigned char>(ch[0])) + dc.st.charExtra * sx;
        else if (font)
            w = std::round(font->metrics.horizontalAdvance(qtText(ch))) + dc.st.charExtra * sx;
        else
            w = (tm.tmAveCharWidth + dc.st.charExtra) * sx;
        out.push_back(w);
        i += ch.size();
    }
    return out;
}

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// Draws a line of text; returns its width in logical units. `origin` is the reference point in
// logical units, alignment and escapement as in the DC; `deviceClip` limits drawing.
int drawLine(DeviceContext& dc, int x, int y, std::string_view text, const INT* dx, const QRect* deviceClip,
             int underlineIndex) {
    const LOGFONTA& lf = SelectedFont(dc);
    double sx = std::fabs(ScaleX(dc)), sy = std::fabs(ScaleY(dc));
    std::shared_ptr<ScaledFont> scaled = FontsAvailable() ? ScaledFontFor(lf, sy) : nullptr;
    std::vector<double> adv = advances(dc, scaled.get(), text, dx);
    double width = sum(adv);
    int logicalWidth = static_cast<int>(std::lround(width / sx));
    if (!scaled || text.empty()) return logicalWidth;

    const QFont& font = scaled->font;
    const QFontMetricsF& fm = scaled->metrics;
    TEXTMETRICA tm;
    TextMetricsFor(dc, &tm);
    double ascent = tm.tmAscent * sy, descent = tm.tmDescent * sy;
    UINT align = dc.st.align;
    double hx = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        hx = -width / 2;
    else if (align & TA_RIGHT)
        hx = -width;
    double base = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        base = 0;
    else if (align & TA_BOTTOM)
        base = -descent;
    else
        base = ascent;

    QPointF ref = ToDeviceF(dc, x, y);
    double angle = lf.lfEscapement / 10.0;
    QTransform place;
    place.translate(ref.x(), ref.y());
    place.rotate(-angle);
    QRectF cell(hx, base - ascent, width, ascent + descent);
    QRect bounds = place.mapRect(cell).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (deviceClip) bounds &= *deviceClip;
    Layer layer = MakeLayer(dc, bounds, R2_COPYPEN);
    if (layer.empty()) return logicalWidth;

    {
        LayerPainter painter(layer);
        QPainter& p = *painter;
        if (deviceClip) p.setClipRect(*deviceClip, Qt::IntersectClip);
        p.setRenderHint(QPainter::TextAntialiasing, lf.lfQuality != NONANTIALIASED_QUALITY);
        p.setTransform(place * p.transform());
        if (dc.st.bkMode == OPAQUE) p.fillRect(cell, QColor::fromRgb(ToQRgb(dc.st.bk)));
        p.setFont(font);
        p.setPen(QColor::fromRgb(ToQRgb(dc.st.text)));
        std::vector<std::string_view> chars = characters(text);
        // Each character stands at its whole-pixel advance. Where all are plain glyphs of the font
        // they go as one run, drawn as the characters one by one would be.
        QList<quint32> glyphs;
        QList<QPointF> positions;
        bool oneRun = !font.underline() && !font.strikeOut();
        double pos = hx;
        for (size_t i = 0; oneRun && i < chars.size(); ++i) {
            const quint32 g = chars[i].size() == 1 ? scaled->Glyph(static_cast<unsigned char>(chars[i][0])) : 0;
            oneRun = g != 0;
            glyphs.append(g);
            positions.append(QPointF(pos, base));
            pos += adv[i];
        }
        if (oneRun) {
            QGlyphRun run;
            run.setRawFont(scaled->raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            p.drawGlyphRun(QPointF(0, 0), run);
        } else {
            pos = hx;
            for (size_t i = 0; i < chars.size(); ++i) {
                p.drawText(QPointF(pos, base), qtText(chars[i]));
                pos += adv[i];
            }
        }
        if (underlineIndex >= 0 && static_cast<size_t>(underlineIndex) < chars.size()) {
            double from = hx;
            for (int i = 0; i < underlineIndex; ++i) from += adv[static_cast<size_t>(i)];
            double to = from + adv[static_cast<size_t>(underlineIndex)];
            double uy = base + std::max(1.0, std::round(fm.underlinePos()));
            p.fillRect(QRectF(from, uy, to - from, std::max(1.0, std::round(fm.lineWidth()))),
                       QColor::fromRgb(ToQRgb(dc.st.text)));
        }
    }
    CompositeLayer(dc, layer, R2_COPYPEN);
    return logicalWidth;
}

}  // namespace

int TextWidth(DeviceContext& dc, std::string_view text) {
    std::shared_ptr<ScaledFont> scaled =
        FontsAvailable() ? ScaledFontFor(SelectedFont(dc), std::fabs(ScaleY(dc))) : nullptr;
    return static_cast<int>(std::lround(sum(advances(dc, scaled.get(), text, nullptr)) / std::fabs(ScaleX(dc))));
}

int DrawTextLine(DeviceContext& dc, int x, int y, std::string_view text, const QRect* clip, int underlineIndex) {
    return drawLine(dc, x, y, text, nullptr, clip, underlineIndex);
}

}  // namespace win32

using namespace win32;

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
    DrawCallNote note(hdc, "ExtTextOut", {x, y});
    if (note.call) {
        if (text) note.call->text.assign(text, count);
        note.call->format = options;
    }
    DeviceContext* dc = FindDc(hdc);
    if (!dc || (count > 0 && !text)) return FALSE;
    QRect clip;
    if (rect) clip = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if ((options & ETO_OPAQUE) && rect && !clip.isEmpty()) {
        Layer layer = MakeLayer(*dc, clip, R2_COPYPEN);
        if (!layer.empty()) {
            {
                LayerPainter p(layer);
                p->fillRect(clip, QColor::fromRgb(ToQRgb(dc->st.bk)));
            }
            CompositeLayer(*dc, layer, R2_COPYPEN);
        }
    }
    if (count == 0) return TRUE;
    bool updateCp = (dc->st.align & TA_UPDATECP) != 0;
    if (updateCp) {
        x = dc->st.pos.x;
        y = dc->st.pos.y;
    }
    std::string_view s(text, count);
    int width = drawLine(*dc, x, y, s, dx, (options & ETO_CLIPPED) && rect ? &clip : nullptr, -1);
    if (updateCp) {
        UINT h = dc->st.align & TA_CENTER;
        if (h == TA_LEFT)
            dc->st.pos.x += width;
        else if (h == TA_RIGHT)
            dc->st.pos.x -= width;
    }
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    if (count < 0) return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    TEXTMETRICA tm;
    TextMetricsFor(*dc, &tm);
    size->cx = count ? TextWidth(*dc, std::string_view(text, static_cast<size_t>(count))) : 0;
    size->cy = tm.tmHeight;
    return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, count, size);
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT* widths) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !widths || last < first || last > 0xFF) return FALSE;
    int extra = dc->st.charExtra;
    dc->st.charExtra = 0;
    for (UINT c = first; c <= last; ++c) {
        char ch = static_cast<char>(c);
        widths[c - first] = TextWidth(*dc, std::string_view(&ch, 1));
    }
    dc->st.charExtra = extra;
    return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths) { return GetCharWidthA(hdc, first, last, widths); }
