// The frames the presentation draws itself (children and undecorated pop-ups): borders and edges,
// the caption with its title and buttons (active or not, as WM_NCACTIVATE last said), the size box.
// The mouse on them, and on the frame a top-level window paints itself, works as on any window: the
// caption drags and, twice clicked, maximizes or restores; its buttons send WM_SYSCOMMAND; a sizing
// border resizes. A press activates an MDI child.
#include "qt/qt_internal.h"

#include "platform/win32/cursor.h"
#include "platform/win32/menu.h"
#include "platform/win32/strings.h"
#include "user/nonclient.h"
#include "user/popup_menu_internal.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace {

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDark(0, 0, 0);
const QColor kActiveCaption(0, 0, 128);
const QColor kInactiveCaption(128, 128, 128);

// Moves a window rectangle into the painter's coordinates. RECT excludes its right and bottom, so
// left 4 and right 20 with ox 4 become x 0 and width 16.
QRect q(const RECT& r, int ox, int oy) { return QRect(r.left - ox, r.top - oy, r.right - r.left, r.bottom - r.top); }

// Two-colour bevel: light top-left, dark bottom-right (swapped for sunken).
void bevel(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the bottom-left and top-right corner pixels, shared by both pairs of lines,
    // take this colour.
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void drawButton(QPainter& p, const QRect& r, QStyle::StandardPixmap glyph) {
    // A button the window lacks has an empty rectangle, so PaintNonClient can ask for each one
    // without testing first.
    if (r.isEmpty()) return;
    p.fillRect(r, kFace);
    bevel(p, r.adjusted(0, 0, -1, -1), kLight, kDark);
    QIcon icon = QApplication::style()->standardIcon(glyph);
    icon.paint(&p, r.adjusted(2, 2, -2, -2));
}

// The window-menu box: a small raised plate with a bar across it.
void drawWindowMenuGlyph(QPainter& p, const QRect& r) {
    if (r.isEmpty()) return;
    QRect plate = r.adjusted(1, 1, -1, -1);
    p.fillRect(plate, kFace);
    bevel(p, plate.adjusted(0, 0, -1, -1), kLight, kDark);
    int y = plate.center().y();
    p.fillRect(QRect(plate.left() + 3, y - 1, plate.width() - 6, 2), kDark);
}

// The one press in progress, shared by all windows. hwnd is set even when kind stays None, so
// moves after a press on a part that does not drag are swallowed too. The starting point and
// rectangle stay fixed until the release, so each move is worked out from the total distance and
// rounding cannot add up.
struct Drag {
    enum Kind { None, Move, Size, Button } kind = None;
    HWND hwnd = 0;
    LRESULT part = HTNOWHERE;
    QPoint start;  // global
    RECT rect;     // the window's rectangle at the start, parent client coordinates
};
Drag g_drag;

RECT parentRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    HWND parent = GetParent(hwnd);
    // MoveWindow takes parent client coordinates for a child but screen coordinates otherwise. The
    // style has to be tested as well, because GetParent returns the owner for a pop-up.
    if (parent && (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_CHILD)) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(parent, &a);
        ScreenToClient(parent, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    return r;
}

Qt::CursorShape shapeFor(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// r is the rectangle at the press and d the whole distance since then; the edges named by part
// move and the opposite ones stay. HTTOPLEFT with d (-10, 5) makes the window 10 wider and 5 lower
// in height.
void resizeBy(HWND hwnd, LRESULT part, QPoint d, RECT r) {
    if (part == HTLEFT || part == HTTOPLEFT || part == HTBOTTOMLEFT) r.left += d.x();
    if (part == HTRIGHT || part == HTTOPRIGHT || part == HTBOTTOMRIGHT) r.right += d.x();
    if (part == HTTOP || part == HTTOPLEFT || part == HTTOPRIGHT) r.top += d.y();
    if (part == HTBOTTOM || part == HTBOTTOMLEFT || part == HTBOTTOMRIGHT) r.bottom += d.y();
    // Never smaller than the frame and caption with a little room.
    RECT in = win32::NonClientInsets(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), 0, false);
    // A size below the limit is dropped, not clamped: the window keeps its last size until the
    // mouse comes back. With side insets of 4 and 4 the least width is 32.
    if (r.right - r.left < in.left + in.right + 24 || r.bottom - r.top < in.top + in.bottom + 8) return;
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

// (ox, oy) is the window point that lies at the painter's origin, so it is subtracted from each
// position. The face colour goes down first and the other parts are painted over it.
void win32::PaintNonClient(HWND hwnd, QPainter& p, int ox, int oy) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    NonClientLayout l = LayoutNonClient(hwnd);
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    QRect outer(-ox, -oy, width, height);
    p.fillRect(outer, kFace);
    // Border: a sizing or dialog frame is raised, a plain border one dark line.
    if (l.frame == 1) {
        p.setPen(kDark);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, hence the smaller rectangle.
        p.drawRect(outer.adjusted(0, 0, -1, -1));
    } else if (l.frame > 1) {
        bevel(p, outer.adjusted(0, 0, -1, -1), kFace, kDark);
        bevel(p, outer.adjusted(1, 1, -2, -2), kLight, kShadow);
    }
    // Edges between the frame and the client area.
    RECT in = NonClientInsets(w->style & ~(WS_HSCROLL | WS_VSCROLL), w->exStyle, !IsRectEmpty(&l.menuBar));
    QRect inner(in.left - ox, in.top - oy, width - in.left - in.right, height - in.top - in.bottom);
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        int e = (w->exStyle & WS_EX_STATICEDGE) ? 3 : 2;
        QRect r = inner.adjusted(-e, -e, e - 1, e - 1);
        bevel(p, r, kShadow, kLight);
        bevel(p, r.adjusted(1, 1, -1, -1), kDark, kFace);
    } else if (w->exStyle & WS_EX_STATICEDGE) {
        bevel(p, inner.adjusted(-1, -1, 0, 0), kShadow, kLight);
    }
    if (!IsRectEmpty(&l.caption)) {
        bool active = CaptionShownActive(hwnd);
        QRect cap = q(l.caption, ox, oy);
        p.fillRect(cap, active ? kActiveCaption : kInactiveCaption);
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(active ? kLight : kFace);
        // The title runs from the window-menu box, or 3 pixels into the caption, to the minimize
        // button, else the close button, else the caption's end. Clamping at 0 keeps a very narrow
        // window from giving a negative width.
        int textLeft = IsRectEmpty(&l.sysMenuButton) ? cap.left() + 3 : q(l.sysMenuButton, ox, oy).right() + 4;
        int textRight = IsRectEmpty(&l.minButton) ? (IsRectEmpty(&l.closeButton) ? cap.right() : q(l.closeButton, ox, oy).left())
                                                  : q(l.minButton, ox, oy).left();
        QRect text(textLeft, cap.top(), std::max(0, textRight - textLeft - 2), cap.height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(QString::fromStdString(CodePageToUtf8(w->text)), Qt::ElideRight,
                                              text.width()));
        if (!IsRectEmpty(&l.sysMenuButton)) drawWindowMenuGlyph(p, q(l.sysMenuButton, ox, oy));
        drawButton(p, q(l.minButton, ox, oy), QStyle::SP_TitleBarMinButton);
        // The restore glyph matches the command sent by NonClientMouse, which is SC_RESTORE for a
        // maximized or minimized window.
        drawButton(p, q(l.maxButton, ox, oy),
                   (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton);
        drawButton(p, q(l.closeButton, ox, oy), QStyle::SP_TitleBarCloseButton);
    }
    if (!IsRectEmpty(&l.sizeBox)) p.fillRect(q(l.sizeBox, ox, oy), kFace);
}

// Returns true when the event is dealt with, which includes the window dying in one of its
// handlers; false is for a window already gone or an event type not treated here. (ox, oy) is
// added to turn a widget point into a window point.
bool win32::NonClientMouse(HWND hwnd, QWidget* widget, QMouseEvent* e, int ox, int oy) {
    if (!IsWindow(hwnd)) return false;
    const QPoint global = e->globalPosition().toPoint();
    const QPoint local = e->position().toPoint() + QPoint(ox, oy);  // window coordinates
    RECT r;
    GetWindowRect(hwnd, &r);
    // The casts keep the low 16 bits, so a negative coordinate on a screen to the left survives:
    // -5 travels as 0xFFFB.
    LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0,
                               MAKELPARAM(static_cast<WORD>(r.left + local.x()), static_cast<WORD>(r.top + local.y())));
    if (!IsWindow(hwnd)) return true;
    NoteMousePosition(global.x(), global.y());
    switch (e->type()) {
    case QEvent::MouseMove:
        if (g_drag.hwnd == hwnd && (e->buttons() & Qt::LeftButton)) {
            QPoint d = global - g_drag.start;
            RECT s = g_drag.rect;
            if (g_drag.kind == Drag::Move)
                MoveWindow(hwnd, s.left + d.x(), s.top + d.y(), s.right - s.left, s.bottom - s.top, TRUE);
            else if (g_drag.kind == Drag::Size)
                resizeBy(hwnd, g_drag.part, d, s);
            return true;
        }
        widget->setCursor(shapeFor(hit));
        return true;
    case QEvent::MouseButtonPress: {
        if (e->button() != Qt::LeftButton) return true;
        // Activation sends messages whose handlers may destroy the window, so it is tested again
        // before the drag is recorded.
        win32::ActivateOnPress(hwnd);
        if (!IsWindow(hwnd)) return true;
        g_drag = Drag{};
        g_drag.hwnd = hwnd;
        g_drag.part = hit;
        g_drag.start = global;
        g_drag.rect = parentRect(hwnd);
        // A top-level window is moved and sized by the window system, unless it paints its own frame.
        Window* w = WindowState().windows.get(hwnd);
        bool fixed = IsZoomed(hwnd) || !w || (!(w->style & WS_CHILD) && !w->ownFrame);
        // The sizing codes run without a gap from HTLEFT (10) to HTBOTTOMRIGHT (17), so one range
        // test covers the eight borders and corners. A fixed window keeps kind None here.
        if (hit == HTCAPTION && !fixed) g_drag.kind = Drag::Move;
        else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && !fixed) g_drag.kind = Drag::Size;
        else if (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON) g_drag.kind = Drag::Button;
        else if (hit == HTSYSMENU) {
            // Emptied before the menu opens, as the release may go to the menu and would then
            // leave a stale press behind.
            g_drag = Drag{};
            HMENU sys = GetSystemMenu(hwnd, FALSE);
            int chosen = TrackMenu(sys, TPM_RETURNCMD, global.x(), global.y(), hwnd, true);
            if (chosen && IsWindow(hwnd)) SendMessageA(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        Drag done = g_drag;
        // Cleared before the command is sent: SC_CLOSE may destroy the window or open a dialog
        // that handles mouse events of its own.
        g_drag = Drag{};
        // A button acts when the release falls on the part that was pressed; sliding off it
        // cancels the click.
        if (done.hwnd != hwnd || done.kind != Drag::Button || hit != done.part) return true;
        WPARAM command = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE
                         : (IsZoomed(hwnd) || IsIconic(hwnd)) ? SC_RESTORE : SC_MAXIMIZE;
        SendMessageA(hwnd, WM_SYSCOMMAND, command, 0);
        return true;
    }
    // The toolkit sends this in place of the second press, so no new drag is recorded and the
    // release that follows does nothing.
    case QEvent::MouseButtonDblClick:
        if (hit == HTCAPTION && (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_MAXIMIZEBOX))
            SendMessageA(hwnd, WM_SYSCOMMAND, (IsZoomed(hwnd) || IsIconic(hwnd)) ? SC_RESTORE : SC_MAXIMIZE, 0);
        else if (hit == HTSYSMENU)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    default: return false;
    }
}
