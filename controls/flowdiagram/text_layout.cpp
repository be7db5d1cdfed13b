// Text layout of diagram objects: every text gets its rectangle (and a link text its anchor and
// turning angle) from its measured size and the object's kind, rectangle or route. Notes and
// sequence objects wrap their text, free text fields fit it, class boxes get compartments sized to
// their three texts and list objects get rows.
#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/text_metrics.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures through the window system in the texts' mapping, converting to diagram units.
class WindowTextMetrics final : public TextMetrics {
public:
    // Lays the text out in a dry run. DT_CALCRECT draws nothing and only grows the rectangle; with
    // no word-break flag a line ends solely at its own break, and DT_NOPREFIX makes an ampersand
    // count as a character like the rest.
    SIZE TextSize(const LOGFONTA& font, const char* text, int zoom) override {
        SIZE size{0, 0};
        withMapping(font, zoom, [&](HDC dc) {
            RECT r{0, 0, 0, 0};
            DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
            size = toDevice(dc, r.right - r.left, r.bottom - r.top);
        });
        return size;
    }
    // The extent comes back packed, width in the low word and height in the high word. With no tab
    // stops given, tabs go to the default ones.
    SIZE LineSize(const LOGFONTA& font, const char* line, int zoom) override {
        SIZE size{0, 0};
        withMapping(font, zoom, [&](HDC dc) {
            const DWORD extent = GetTabbedTextExtentA(dc, line, -1, 0, nullptr);
            size = toDevice(dc, LOWORD(extent), HIWORD(extent));
        });
        return size;
    }

private:
    // Runs `measure` on the screen's DC with the font and the zoomed mapping in place, then undoes
    // both. The old font has to be selected back before DeleteObject, because GDI doesn't delete a
    // font that a DC still holds.
    template <class Measure>
    static void withMapping(const LOGFONTA& font, int zoom, Measure measure) {
        HDC dc = GetDC(0);
        HFONT made = CreateFontIndirectA(&font);
        HGDIOBJ old = SelectObject(dc, made);
        const int mode = SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1440, 1440, nullptr);
        // Integer division makes the zoom count in steps of ten: 100 gives 1440 over 1440, one to
        // one, while 50 and 55 both give 720, half size. The floor of 1 keeps a zoom below 10 from
        // collapsing the extent to 0.
        SetViewportExtEx(dc, std::max(1, zoom / 10) * 144, std::max(1, zoom / 10) * 144, nullptr);
        measure(dc);
        SetMapMode(dc, mode);
        SelectObject(dc, old);
        DeleteObject(made);
        ReleaseDC(0, dc);
    }
    // Converts two points and subtracts them, so that an origin offset in the DC cancels out and
    // only the scale counts.
    static SIZE toDevice(HDC dc, int width, int height) {
        POINT p[2] = {{0, 0}, {width, height}};
        LPtoDP(dc, p, 2);
        return SIZE{p[1].x - p[0].x, p[1].y - p[0].y};
    }
};

WindowTextMetrics windowMetrics;
TextMetrics* currentMetrics = &windowMetrics;

// Breaks only at "\r\n"; a lone "\n" stays inside its line. An empty text gives one empty line and
// a trailing break adds one more, so the result has at least one entry and a line count taken from
// it is never 0.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

struct LineMeasure {
    int widest = 0;
    int tallest = 0;
    int count = 0;
};

// Keeps the tallest line and the count apart instead of a summed height, since the callers give
// every row the same height and add the pen width to each.
LineMeasure measureLines(TextMetrics& metrics, const LOGFONTA& font, const std::string& text, int zoom) {
    LineMeasure m;
    for (const std::string& line : splitLines(text)) {
        const SIZE size = metrics.LineSize(font, line.c_str(), zoom);
        m.widest = std::max<int>(m.widest, size.cx);
        m.tallest = std::max<int>(m.tallest, size.cy);
        ++m.count;
    }
    return m;
}

// The text's font as it is measured and drawn: the system font's character set, the face left to
// the font mapper.
void prepareFont(LOGFONTA& font) {
    // If the stock font can't be read, the text keeps the character set it had; the face is
    // cleared in either case.
    LOGFONTA system{};
    if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system)) font.lfCharSet = system.lfCharSet;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
}

// Right and bottom are derived from left and top, so an odd size survives the halving: a width of
// 31 on 0..100 gives 35..66.
RECT centredOn(const RECT& r, int width, int height) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int left = cx - width / 2, top = cy - height / 2;
    return RECT{left, top, left + width, top + height};
}

RECT grown(RECT r, int by) {
    InflateRect(&r, by, by);
    return r;
}

bool isListKind(ShapeKindFlags kind) {
    return kind == shape_kind::kListA || kind == shape_kind::kListB || kind == shape_kind::kListC;
}

}  // namespace

TextMetrics& CurrentTextMetrics() { return *currentMetrics; }

// Returns null when the window system's provider was in use, so a caller can hand the result
// straight back to restore what was there. Only the pointer is kept: the provider stays the
// caller's and must outlive its use here.
TextMetrics* SetTextMetrics(TextMetrics* metrics) {
    TextMetrics* previous = currentMetrics == &windowMetrics ? nullptr : currentMetrics;
    currentMetrics = metrics ? metrics : &windowMetrics;
    return previous;
}

// Changes the stored text, not a copy: font, anchor and rectangle are written back to the object.
// The order of the cases matters, as lists and class boxes leave for LayoutCompartments before any
// single text is placed. There all three class texts are laid out together, whichever of them was
// asked for.
void CNode::LayoutText(int index, int zoom, const RECT* bounds) {
    if (index < 0 || index >= kNodeTextCount) return;
    NodeText& t = m_texts[index];
    prepareFont(t.font);
    TextMetrics& metrics = CurrentTextMetrics();
    const std::string text = t.text.str();

    if (index == 0 && isListKind(m_kind)) {
        LayoutCompartments(zoom, bounds);
        return;
    }
    if (index < 3 && m_kind == shape_kind::kClass) {
        LayoutCompartments(zoom, bounds);
        return;
    }
    if (IsLink()) {
        // A turning angle left from an earlier layout is cleared first, so that the size is that
        // of the level text.
        t.font.lfEscapement = t.font.lfOrientation = 0;
        const SIZE size = metrics.TextSize(t.font, text.c_str(), zoom);
        const int w = size.cx, h = size.cy;
        t.height = h + 1;
        // Without a segment there is nothing to lie along; the height is up to date by now, but
        // anchor and rectangle stay as they were.
        if (m_routeCount < 2) return;
        const bool twoLines = text.find("\r\n") != std::string::npos;
        const double x1 = m_route[0].x, y1 = m_route[0].y, x2 = m_route[1].x, y2 = m_route[1].y;
        if (m_textAlongLink) {
            // Tenths of a degree, with 22/7 for pi (1800 * 7 / 22). The diagram's y grows
            // downwards while font angles turn anticlockwise, hence the sign work: a segment
            // rising to the right at 45 degrees gives about 449, a falling one about 3150. A
            // segment running leftwards is turned by half a circle so the text isn't upside down,
            // and a level one ends at 1, not 0.
            double a = std::atan2(y2 - y1, x2 - x1) * 572.7272727;
            if (a > 0) a = 3600 - a;
            a = std::fabs(a);
            if (x1 > x2) a += y1 > y2 ? 1800 : -1800;
            a = std::max(a, 1.0);
            t.font.lfEscapement = t.font.lfOrientation = static_cast<LONG>(a);
            double slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0;
            // psi is the angle across the segment and divides by the slope, so 0 must not get
            // through. With 0.001 a level segment has psi near -89.9 degrees, which shifts the
            // anchor by about h in y.
            if (slope == 0 || !std::isfinite(slope)) slope = 0.001;
            const double phi = std::atan(slope), psi = std::atan(-1 / slope);
            // Distance from the route's end to the middle of the text: half its width and a gap of
            // 10.
            const double k = w / 2 + 10;
            double px, py;
            if (t.placement == 1) {
                const double sign = x2 >= x1 ? 1 : -1;
                px = x1 + sign * k * std::cos(phi);
                py = y1 + sign * k * std::sin(phi);
            } else if (t.placement == 3) {
                if (x2 >= x1) {
                    px = x2 - k * std::cos(phi);
                    py = y2 - (w / 2 + 6) * std::sin(phi);
                } else {
                    px = x2 + k * std::cos(phi);
                    py = y2 + k * std::sin(phi);
                }
            } else {
                px = x1 + (x2 - x1) / 2;
                py = y1 + (y2 - y1) / 2;
            }
            // Steps back from the text's middle to its start, then across by its height. For a
            // segment from (0,0) to (200,0), placement 1, w 40 and h 12, the middle is at x 30 and
            // the anchor becomes (9,12).
            t.x = static_cast<int32_t>(px - (w / 2) * std::cos(phi) - h * std::cos(psi));
            t.y = static_cast<int32_t>(py - (w / 2) * std::sin(phi) - h * std::sin(psi));
            if (twoLines) {
                t.font.lfEscapement = t.font.lfOrientation = 0;
                t.rect = RECT{t.x, t.y, t.x + w, t.y + h};
            } else {
                // The box of a turned text is a square about its anchor, the same for any angle: w
                // 40 and h 12 give 41 to each side.
                const int e = std::max(w, h) + 1;
                t.rect = RECT{t.x - e, t.y - e, t.x + e, t.y + e};
            }
            return;
        }
        // Beside a vertical or a horizontal segment the anchor stays where it is (a user may have
        // dragged it); beside none it goes to the reference segment.
        const int count = std::min(m_routeCount, kRoutePointCount);
        // k is the index of the reference segment's end point: the first segment for placement 1,
        // the last for 3, otherwise one in the middle. Four points give k = 2, the segment from
        // point 1 to point 2.
        int k = t.placement == 1 ? 1 : t.placement == 3 ? count - 1 : (count + 1) / 2;
        k = std::clamp(k, 1, count - 1);
        enum { kNone, kVertical, kHorizontal } beside = kNone;
        // Every segment is tried and a later match replaces an earlier one. To match, the anchor
        // must lie within the segment's span and closer than the text's width (vertical) or height
        // (horizontal) plus 3.
        for (int i = 0; i + 1 < count; ++i) {
            const POINT a = m_route[i], b = m_route[i + 1];
            if (a.x == b.x && std::abs(a.x - t.x) < w + 3 && t.y >= std::min(a.y, b.y) && t.y <= std::max(a.y, b.y))
                beside = kVertical;
            if (a.y == b.y && std::abs(a.y - t.y) < h + 3 && t.x >= std::min(a.x, b.x) && t.x <= std::max(a.x, b.x))
                beside = kHorizontal;
        }
        auto level = [&] {
            t.font.lfEscapement = t.font.lfOrientation = 0;
            t.rect = RECT{t.x, t.y, t.x + w + 2, t.y + h + 2};
        };
        // At 900, a quarter turn, the text runs upwards from its anchor, so the rectangle lies
        // above t.y and its width comes from the text's height.
        auto upright = [&] {
            t.font.lfEscapement = t.font.lfOrientation = 900;
            t.rect = RECT{t.x, t.y - w - 6, t.x + h + 2, t.y};
        };
        if (beside == kHorizontal) {
            level();
        } else if (beside == kVertical) {
            if (twoLines) level();
            else upright();
        } else {
            const POINT a = m_route[k - 1], b = m_route[k];
            const int xk = a.x, ym = std::min(a.y, b.y) + std::abs(b.y - a.y) / 2;
            if (twoLines) {
                t.x = xk - w / 2;
                t.y = ym - h / 2;
                level();
            } else {
                // Left of the segment's first point and centred on its middle height. From (100,0)
                // to (100,80) with w 40 and h 12 the anchor is (82,60) and the rectangle (82,14)
                // to (96,60).
                t.x = xk - h - 6;
                t.y = ym + w / 2;
                upright();
            }
        }
        return;
    }
    const bool grows = index == 0 && (m_kind == shape_kind::kNote || m_kind == shape_kind::kNoteLike ||
                                      m_kind == shape_kind::kSequenceObject);
    const SIZE size = metrics.TextSize(t.font, text.c_str(), zoom);
    if (grows) {
        // Centring on the present rectangle lets the object keep its middle while its text
        // changes; the text gets a margin of 3 and the object one of 10.
        const RECT measured = centredOn(m_rect, size.cx, size.cy);
        t.rect = grown(measured, 3);
        RECT wanted = grown(measured, 10);
        FitParts(wanted);
        return;
    }
    if (m_kind == shape_kind::kTextField) {
        // Measured from the text's own corner, so that laying it out again changes nothing.
        const RECT measured{t.rect.left, t.rect.top, t.rect.left + size.cx, t.rect.top + size.cy};
        t.rect = measured;
        m_rect = grown(measured, 1);
        return;
    }
    RECT r = centredOn(m_rect, size.cx, size.cy);
    const int w = size.cx, h = size.cy;
    // Starts from the centred rectangle, which code 5 and codes not listed keep. Codes 1 to 4 move
    // it outside one side with a gap of 4: an object from 100 to 200 and a text 30 wide give
    // 66..96 for code 1. Codes 6 to 9 sit above or below, lined up 4 beyond a corner; 10 and 11
    // stay 8 inside.
    switch (t.placement) {
    case 1: OffsetRect(&r, m_rect.left - 4 - r.right, 0); break;
    case 2: OffsetRect(&r, 0, m_rect.top - 4 - r.bottom); break;
    case 3: OffsetRect(&r, m_rect.right + 4 - r.left, 0); break;
    case 4: OffsetRect(&r, 0, m_rect.bottom + 4 - r.top); break;
    case 6: r = RECT{m_rect.left - 4, m_rect.top - 4 - h, m_rect.left - 4 + w, m_rect.top - 4}; break;
    case 7: r = RECT{m_rect.right + 4 - w, m_rect.top - 4 - h, m_rect.right + 4, m_rect.top - 4}; break;
    case 8: r = RECT{m_rect.left - 4, m_rect.bottom + 4, m_rect.left - 4 + w, m_rect.bottom + 4 + h}; break;
    case 9: r = RECT{m_rect.right + 4 - w, m_rect.bottom + 4, m_rect.right + 4, m_rect.bottom + 4 + h}; break;
    case 10: OffsetRect(&r, m_rect.left + 8 - r.left, 0); break;
    case 11: OffsetRect(&r, m_rect.right - 8 - r.right, 0); break;
    default: break;
    }
    t.rect = r;
}

void CNode::LayoutCompartments(int zoom, const RECT* bounds) {
    TextMetrics& metrics = CurrentTextMetrics();
    if (isListKind(m_kind)) {
        NodeText& t = m_texts[0];
        prepareFont(t.font);
        const LineMeasure m = measureLines(metrics, t.font, t.text.str(), zoom);
        // Room for one "H" on either side of the widest line.
        const int w = m.widest + 2 * metrics.LineSize(t.font, "H", zoom).cx;
        const int height = (static_cast<int>(m_penWidth) + m.tallest) * m.count;
        RECT text = centredOn(m_rect, w + 10, height);
        if (m_kind == shape_kind::kListC) {
            const int tenth = (m_rect.right - m_rect.left) / 10;
            OffsetRect(&text, tenth, 0);
            m_rect.left -= tenth;
            m_rect.right += tenth;
        }
        t.rect = text;
        // The object gets a tenth of the text's size on each side. Two lines of 50 by 13 with an
        // "H" 8 wide and a pen of 1 make a text of 76 by 28 and an object of 90 by 32.
        const int dx = (text.right - text.left) / 10, dy = (text.bottom - text.top) / 10;
        RECT wanted{text.left - dx, text.top - dy, text.right + dx, text.bottom + dy};
        FitParts(wanted);
        // For a list this entry isn't a place on the diagram: x holds the number of rows and y the
        // height of the tallest.
        m_route[0] = POINT{m.count, m.tallest};
        return;
    }
    // Class box: name, attributes and operations, each a compartment of its own.
    const int texts = std::min<int>(m_textCount, 3);
    // The defaults stand in for texts the box doesn't have: no height for the compartment, rows 15
    // apart.
    int widths[3] = {0, 0, 0}, heights[3] = {0, 0, 0};
    int rowStep[3] = {15, 15, 15};
    int attributeLines = 1;
    for (int i = 0; i < texts; ++i) {
        NodeText& t = m_texts[i];
        prepareFont(t.font);
        const LineMeasure m = measureLines(metrics, t.font, t.text.str(), zoom);
        const SIZE letter = metrics.LineSize(t.font, "H", zoom);
        widths[i] = m.widest + 2 * letter.cx + 5;
        heights[i] = (static_cast<int>(m_penWidth) + m.tallest) * m.count;
        if (i > 0) rowStep[i] = letter.cy;
        if (i == 1) attributeLines = m.count;
    }
    int W = *std::max_element(widths, widths + 3) + 25;
    int H = heights[0] + heights[1] + heights[2] + 5;
    // Given bounds set the width outright, even below what the texts need, but the height only
    // upwards, so the compartments keep their room.
    if (bounds) {
        W = bounds->right - bounds->left;
        H = std::max<int>(H, bounds->bottom - bounds->top);
    }
    const int cx = (m_rect.left + m_rect.right) / 2, cy = (m_rect.top + m_rect.bottom) / 2;
    RECT wanted{cx - W / 2, cy - H / 2, cx - W / 2 + W, cy - H / 2 + H};
    FitParts(wanted);
    // Read after FitParts, because everything below is placed within the rectangle the object has
    // by then. With top 100 and heights 14, 28 and 14 the dividers are at 115 and 144, and the
    // texts span 101..115, 116..144 and 145..159 in a box 61 high.
    const RECT m = m_rect;
    const int y1 = m.top + heights[0] + 1, y2 = m.top + heights[0] + heights[1] + 2;
    m_partCount = std::max<uint16_t>(m_partCount, 3);
    m_parts[0] = NodePart{m, 0, 1};
    m_parts[1] = NodePart{RECT{m.left, y1, m.right, y1}, 0, 20};
    m_parts[2] = NodePart{RECT{m.left, y2, m.right, y2}, 0, 20};
    m_texts[0].rect = RECT{m.left + 2, m.top + 1, m.right - 1, y1};
    // The indent of 27 leaves room for the row boxes, which take 5 to 21 from the left edge.
    if (m_textCount > 1) m_texts[1].rect = RECT{m.left + 27, m.top + heights[0] + 2, m.right - 1, y2};
    if (m_textCount > 2) m_texts[2].rect = RECT{m.left + 27, y2 + 1, m.right - 1, m.bottom - 2};
    // One 16 x 15 box for each attribute and operation line.
    const int textOneTop = m_textCount > 1 ? m_texts[1].rect.top : y1 + 1;
    // Running offset of the next row box. The 3 added after the last attribute carries it over the
    // divider. With two attributes, a row step of 13 and a text top of 116, the boxes start at
    // 119, 132 and 148. Only their rectangles change; extra and kind stay.
    int a = 1;
    for (int j = 3; j < m_partCount && j < kNodePartCount; ++j) {
        const int box = j - 3;
        const int y = textOneTop + 2 + a;
        m_parts[j] = NodePart{RECT{m.left + 5, y, m.left + 21, y + 15}, m_parts[j].extra, m_parts[j].kind};
        if (box < attributeLines) {
            a += rowStep[1];
            if (box == attributeLines - 1) a += 3;
        } else {
            a += rowStep[2];
        }
    }
}
