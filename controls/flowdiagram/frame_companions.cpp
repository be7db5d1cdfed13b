// The rulers and the bird's-eye window. The rulers are painted by the frame into its own client
// area: one pixel of a ruler is one pixel of the diagram window, shifted by its scroll position.
#include "controls/flowdiagram/frame_companions.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Draws the rulers above and to the left of the view, and connects the bird's-eye window to its
// frame. CRulers copies its settings, makes an upright and a turned font and measures its
// thickness on construction; Reposition then places the rectangles around the view and Paint fills
// them. Both painting methods step through the ruler one pixel at a time beside a counter that
// starts at the scroll position, and draw a mark where the counter divides evenly by the unit.
// Horizontal units 5 and 6 write node names instead. Scrolled only invalidates, leaving the
// drawing to a later Paint.
void rulerText(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))); }

void rulerNumber(HDC dc, int x, int y, int value) {
    // The longest 32-bit value takes 11 characters with its sign, so 16 bytes hold it and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    rulerText(dc, x, y, text);
}

void rulerLine(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    // LineTo leaves out its end point, so a mark drawn to bottom ends on row bottom - 1, the last
    // one inside the rectangle.
    LineTo(dc, x2, y2);
}

// The width depends on the font selected into dc at that moment, so the ruler font must be
// selected first. If measuring fails, the width stays 0.
int textWidth(HDC dc, const char* text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

}  // namespace

// A multiple of 4 lets quarter centimetres fall on whole pixels. For 1920 pixels over 500 mm,
// 19200 / 500 gives 38, the remainder 2 adds 2, and the result is 40; over 508 mm the division
// gives 37 and the remainder 1 brings it to 36. A device without a size gives 0, which the
// painting methods raise to 4.
int CentimetrePixels(int pixels, int millimetres) {
    if (millimetres <= 0) return 0;
    int c = pixels * 10 / millimetres;
    const int rest = c % 4;
    if (rest == 1) c -= 1;
    else if (rest > 1) c += 4 - rest;
    return c;
}

CRulers::CRulers(const DiagramTemplate& diagram, CFrame* frame) : template_(diagram), frame_(frame) {
    const records::RecordView ruler = diagram.Ruler();
    m_switch = ruler.get(ruler_settings::rulerSwitch) != 0;
    m_horizontalUnit = ruler.get(ruler_settings::horizontalUnit);
    m_verticalUnit = ruler.get(ruler_settings::verticalUnit);
    m_horizontalShown = ruler.get(ruler_settings::horizontalEnabled) != 0;
    m_verticalShown = ruler.get(ruler_settings::verticalEnabled) != 0;
    m_textColour = static_cast<COLORREF>(ruler.get(ruler_settings::trailingValue));
    m_font = LoadFont(ruler, ruler_settings::font);
    // The upright font must be made before the angles are changed, because both fonts come from
    // m_font. Afterwards m_font describes the turned one.
    horizontalFont_ = CreateFontIndirectA(&m_font);
    // Angles are in tenths of a degree, so 900 turns the text by 90 degrees and it reads upwards.
    m_font.lfEscapement = 900;
    m_font.lfOrientation = 900;
    verticalFont_ = CreateFontIndirectA(&m_font);
    // Without a frame window the handle is 0 and GetDC gives the screen's context, so the font can
    // still be measured.
    HWND window = frame && frame->m_hWnd ? frame->m_hWnd : 0;
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, horizontalFont_);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, "HH", 2, &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    m_thickness = size.cy + 8;
    const int t = m_thickness;
    // These places assume a view starting at (24, 24) and hold until Reposition is called. With a
    // text height of 13 the thickness is 21 and the corner runs from (3, 3) to (24, 25).
    corner_ = RECT{24 - t, 24 - t, 24, 25};
    horizontal_ = RECT{24, 24 - t, 1000, 25};
    vertical_ = RECT{24 - t, 24, 24, 1000};
}

CRulers::~CRulers() { CleanUp(); }

int CRulers::GridWidth() const { return template_.gridWidth; }

// A hidden ruler shrinks to an empty rectangle at the view's corner, and the corner piece needs
// both rulers. For a view from (24, 24) to (500, 400) and a thickness of 21, the horizontal ruler
// is (24, 3) to (500, 25) and the vertical one (3, 24) to (24, 400).
void CRulers::Reposition(const RECT& view) {
    view_ = view;
    const int t = m_thickness;
    const RECT none{view.left, view.top, view.left, view.top};
    horizontal_ = m_horizontalShown ? RECT{view.left, view.top - t, view.right, view.top + 1} : none;
    vertical_ = m_verticalShown ? RECT{view.left - t, view.top, view.left, view.bottom} : none;
    corner_ = m_horizontalShown && m_verticalShown ? RECT{view.left - t, view.top - t, view.left, view.top + 1} : none;
}

void CRulers::Paint(HDC dc) {
    if (!m_switch) return;
    // Rectangle fills with the selected brush. System colour brushes belong to Windows, so this
    // one is put back but not deleted.
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
    for (const RECT* r : {&horizontal_, &vertical_, &corner_}) Rectangle(dc, r->left, r->top, r->right, r->bottom);
    SelectObject(dc, oldBrush);
    const CMainView* view = frame_ ? frame_->m_view : nullptr;
    // Without a view the rulers count from 0.
    const int h = view ? view->m_scrollX : 0;
    const int v = view ? view->m_scrollY : 0;
    SetTextColor(dc, m_textColour);
    SetBkMode(dc, TRANSPARENT);
    const int width = horizontal_.right - horizontal_.left;
    const int height = vertical_.right - vertical_.left;
    // The frames are already drawn here. A horizontal ruler wider than 3000 pixels, or one with
    // reversed edges, leaves both rulers without marks.
    if (width > 3000 || width < 0 || height < 0 || height > 3000) return;
    if (m_horizontalShown) paintHorizontal(dc, h);
    if (m_verticalShown) paintVertical(dc, v);
}

void CRulers::paintHorizontal(HDC dc, int h) {
    HGDIOBJ oldFont = SelectObject(dc, horizontalFont_);
    // With centred text the x given to rulerNumber is the middle of the number, so half a unit is
    // added to put it midway between two long marks.
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    const int top = horizontal_.top, bottom = horizontal_.bottom;
    // The lower limits here and below keep the remainders from dividing by zero; cm needs at least
    // 4 because cm / 4 is a divisor too.
    const int zoom = std::max(1, GridWidth());
    const int inch = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const int cm = std::max(4, CentimetrePixels(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, HORZSIZE)));
    if (m_horizontalUnit <= 4) {
        // x is the place in the frame and p the diagram pixel shown there. Scrolled by 150, the
        // ruler starts at p = 150, so the long mark for 200 stands 50 pixels further on and its
        // number another 50 beyond.
        for (int x = horizontal_.left + 2, p = h; x < horizontal_.right; ++x, ++p) {
            switch (m_horizontalUnit) {
            case 0:
                if (p % 5 != 0) break;
                if (p % 100 == 0) {
                    rulerNumber(dc, x + 50, top + 1, p);
                    rulerLine(dc, x, top, x, bottom);
                } else {
                    // Tens get a mark of 10 pixels, the fives between them one of 5.
                    rulerLine(dc, x, bottom - (p % 10 == 0 ? 10 : 5), x, bottom);
                }
                break;
            case 1:
                if (p % inch == 0) {
                    rulerNumber(dc, x + inch / 2, top + 1, p / inch);
                    rulerLine(dc, x, top, x, bottom);
                } else if (inch >= 10 && p % (inch / 10) == 0) {
                    rulerLine(dc, x, bottom - 10, x, bottom);
                }
                break;
            case 2:
                if (p % cm == 0) {
                    rulerNumber(dc, x + cm / 2, top + 1, p / cm);
                    rulerLine(dc, x, top, x, bottom);
                } else if (p % (cm / 4) == 0) {
                    rulerLine(dc, x, bottom - 10, x, bottom);
                }
                break;
            default:
                // Cells are numbered from 1: with a grid of 20, p = 40 starts cell 3 and its
                // number is centred 10 pixels further on.
                if (p % zoom == 0) {
                    rulerNumber(dc, x + zoom / 2, top + 1, p / zoom + 1);
                    rulerLine(dc, x, top, x, bottom);
                }
                break;
            }
        }
    } else if (const CQz_FlowCtrl* control = frame_ ? frame_->Control() : nullptr) {
        // Names are placed by their left edge, with half the measured width subtracted by hand.
        SetTextAlign(dc, 0);
        for (const auto& [id, node] : control->m_nodes) {
            if (m_horizontalUnit == 5 && node->m_kind == shape_kind::kSequenceObject) {
                const char* name = node->m_texts[0].text;
                // The middle of the node is moved from diagram to frame coordinates. A node from
                // 100 to 180, scrolled by 30 in a view starting at 24, is centred at 140 - 30 + 24
                // = 134.
                const int x = (node->m_rect.left + node->m_rect.right) / 2 - h + view_.left;
                rulerText(dc, x - textWidth(dc, name) / 2, top + 4, name);
            } else if (m_horizontalUnit == 6 && node->m_kind == shape_kind::kSwimlane) {
                const char* name = node->m_name;
                const int a = node->m_rect.left + view_.left - textWidth(dc, name) / 2;
                // b becomes the nearest left edge of another swimlane before this one, or stays 0
                // if there is none. The name starts halfway between b and a: for lanes at 100 and
                // 300, a view at 24 and a name 40 wide, a is 304, b is 100 and the text starts at
                // 202 less the scroll position.
                int b = 0;
                for (const auto& [otherId, other] : control->m_nodes)
                    if (other != node && other->m_kind == shape_kind::kSwimlane && other->m_rect.left > 0 &&
                        other->m_rect.left < node->m_rect.left)
                        b = std::max<int>(b, other->m_rect.left);
                rulerText(dc, a - (a - b) / 2 - h, top + 4, name);
            }
        }
    }
    SetTextAlign(dc, 0);
    // The ruler font must leave the context before CleanUp deletes it, since GDI does not delete a
    // selected font.
    SelectObject(dc, oldFont);
}

// Units other than 0, 1 and 2 count grid cells here; the vertical ruler has no names.
void CRulers::paintVertical(HDC dc, int v) {
    HGDIOBJ oldFont = SelectObject(dc, verticalFont_);
    // For the turned font, centring works along the vertical text line, so y is the middle of the
    // number and x the top side of its characters.
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    const int left = vertical_.left, right = vertical_.right;
    const int zoom = std::max(1, GridWidth());
    const int inch = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    const int cm = std::max(4, CentimetrePixels(GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, VERTSIZE)));
    for (int y = vertical_.top + 1, p = v; y < vertical_.bottom; ++y, ++p) {
        switch (m_verticalUnit) {
        case 0:
            if (p % 5 != 0) break;
            if (p % 100 == 0) {
                rulerNumber(dc, left + 1, y + 50, p);
                rulerLine(dc, left, y, right, y);
            } else {
                rulerLine(dc, right - (p % 10 == 0 ? 10 : 5), y, right, y);
            }
            break;
        case 1:
            if (p % inch == 0) {
                rulerNumber(dc, left + 1, y + inch / 2, p / inch);
                rulerLine(dc, left, y, right, y);
            } else if (inch >= 10 && p % (inch / 10) == 0) {
                rulerLine(dc, right - 10, y, right, y);
            }
            break;
        case 2:
            if (p % cm == 0) {
                rulerNumber(dc, left + 1, y + cm / 2, p / cm);
                rulerLine(dc, left, y, right, y);
            } else if (p % (cm / 4) == 0) {
                rulerLine(dc, right - 10, y, right, y);
            }
            break;
        default:
            if (p % zoom == 0) {
                rulerNumber(dc, left + 1, y + zoom / 2, p / zoom + 1);
                rulerLine(dc, left, y, right, y);
            }
            break;
        }
    }
    SetTextAlign(dc, 0);
    SelectObject(dc, oldFont);
}

// The position is not used because Paint reads the scroll position from the view, which must
// therefore hold the new value by the time the ruler is repainted.
void CRulers::Scrolled(int bar, int) {
    if (!frame_ || !frame_->m_hWnd) return;
    InvalidateRect(frame_->m_hWnd, bar == 0 ? &horizontal_ : &vertical_, TRUE);
}

// Clearing each handle makes a second call harmless, as when the destructor follows an explicit
// CleanUp.
void CRulers::CleanUp() {
    for (HFONT* font : {&horizontalFont_, &verticalFont_}) {
        if (*font) DeleteObject(*font);
        *font = 0;
    }
}

CZoomWnd::CZoomWnd() = default;

void CZoomWnd::SetUp(CFrame* frame) {
    m_frame = frame;
    if (m_hWnd) {
        SetScrollRange(m_hWnd, SB_HORZ, 0, 5000, FALSE);
        SetScrollRange(m_hWnd, SB_VERT, 0, 5000, FALSE);
    }
    // The frame now points to this object, which deletes itself in PostNcDestroy, so the pointer
    // must not be used once the window is gone.
    if (frame) frame->m_birdsEye = this;
}

// The window does not destroy itself here; closing is handed to the frame, and without a frame
// nothing happens.
void CZoomWnd::OnClose() {
    if (m_frame) m_frame->CloseBirdsEye();
}
