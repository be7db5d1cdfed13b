// Mouse events as window messages, in the order and with the encodings of the system: before each
// message the window under the mouse is hit-tested (WM_NCHITTEST) and asked for its cursor
// (WM_SETCURSOR); a press first activates the window (an MDI child through its client) and tells
// the ancestors (WM_PARENTNOTIFY); then the message is posted with the MK_* flags and the client
// point. A double click arrives as DOWN, UP, DBLCLK, UP for classes with CS_DBLCLKS and as two
// clicks otherwise. While a window has the capture, every mouse message goes to it, relative to it.
#include "qt/qt_internal.h"

#include "platform/win32/cursor.h"
#include "platform/win32/test_input.h"
#include "user/mdi_internal.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace {

POINT g_lastMouse;
bool g_mouseSeen = false;

WPARAM keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM mk = 0;
    if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
    if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
    return mk;
}

// The message for a button event; 0 for buttons the system has no message for.
UINT buttonMessage(QEvent::Type type, Qt::MouseButton button, bool doubleClicks) {
    int index;
    switch (button) {
    case Qt::LeftButton: index = 0; break;
    case Qt::RightButton: index = 1; break;
    case Qt::MiddleButton: index = 2; break;
    default: return 0;
    }
    UINT down = WM_LBUTTONDOWN + 3 * static_cast<UINT>(index);
    switch (type) {
    case QEvent::MouseButtonPress: return down;
    case QEvent::MouseButtonRelease: return down + 1;
    case QEvent::MouseButtonDblClick: return doubleClicks ? down + 2 : down;
    default: return 0;
    }
}

LPARAM pointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y))); }

// The client widget (and its window) at a screen point, for moves with a button held and no
// capture, which go to the window under the mouse.
HWND windowAt(const QPoint& global, QWidget** client) {
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (HWND h = win32::WindowOfClientWidget(w)) {
            *client = w;
            return h;
        }
    return 0;
}

void syncModifiers(Qt::KeyboardModifiers mods) {
    win32::SetKeyDown(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
    win32::SetKeyDown(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
    win32::SetKeyDown(VK_MENU, (mods & Qt::AltModifier) != 0);
}

// WM_PARENTNOTIFY to each ancestor, up to the first window that asked not to tell its parent.
void notifyAncestors(HWND target, UINT message, POINT client) {
    HWND h = target;
    while (IsWindow(h)) {
        DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
        DWORD ex = static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE));
        if (!(style & WS_CHILD) || (ex & WS_EX_NOPARENTNOTIFY)) return;
        HWND parent = GetParent(h);
        if (!parent) return;
        POINT p = client;
        MapWindowPoints(target, parent, &p, 1);
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(message), 0), pointParam(p.x, p.y));
        h = parent;
    }
}

}  // namespace

void win32::ActivateOnPress(HWND target) {
    for (HWND h = target; h; h = (static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & WS_CHILD) ? GetParent(h) : 0) {
        if (win32::MdiClientState* s = win32::MdiStateOfChild(h))
            if (s->active != h) SendMessageA(s->client, WM_MDIACTIVATE, h, 0);
        if (!IsWindow(target)) return;
    }
    HWND top = win32::TopLevelOf(target);
    if (top && GetActiveWindow() != top && IsWindowEnabled(top)) SetActiveWindow(top);
}

bool win32::LastMousePosition(POINT* point) {
    if (!g_mouseSeen) return false;
    *point = g_lastMouse;
    return true;
}

void win32::NoteMousePosition(int x, int y) {
    g_lastMouse = POINT{x, y};
    g_mouseSeen = true;
}

void win32::DeliverMouseEvent(HWND hwnd, QWidget* client, QMouseEvent* event) {
    if (!IsWindow(hwnd)) return;
    const QPoint global = event->globalPosition().toPoint();
    NoteMousePosition(global.x(), global.y());
    syncModifiers(event->modifiers());

    HWND capture = GetCapture();
    HWND target = hwnd;
    QWidget* targetWidget = client;
    if (capture) {
        target = capture;
        targetWidget = ClientWidgetOf(capture);
    } else if (event->type() == QEvent::MouseMove && event->buttons() != Qt::NoButton) {
        QWidget* under = nullptr;
        if (HWND h = windowAt(global, &under)) {
            target = h;
            targetWidget = under;
        }
    }
    POINT local;
    if (targetWidget == client) {
        QPoint p = event->position().toPoint();
        local = POINT{p.x(), p.y()};
    } else if (targetWidget) {
        QPoint p = targetWidget->mapFromGlobal(global);
        local = POINT{p.x(), p.y()};
    } else {
        local = POINT{global.x(), global.y()};
        ScreenToClient(target, &local);
    }

    UINT message = WM_MOUSEMOVE;
    if (event->type() != QEvent::MouseMove) {
        bool dbl = (GetClassLongA(target, GCL_STYLE) & CS_DBLCLKS) != 0;
        message = buttonMessage(event->type(), event->button(), dbl);
        if (!message) return;
    }
    if (!capture) {
        POINT screen = local;
        ClientToScreen(target, &screen);
        LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, pointParam(screen.x, screen.y));
        if (!IsWindow(target)) return;
        SendMessageA(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
        if (!IsWindow(target)) return;
        if (targetWidget) ApplyCursorTo(targetWidget);
    }
    bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                 message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    if (press) {
        win32::ActivateOnPress(target);
        if (!IsWindow(target)) return;
        notifyAncestors(target, message, local);
        if (!IsWindow(target)) return;
    }
    PostMessageA(target, message, keyFlags(event->buttons(), event->modifiers()), pointParam(local.x, local.y));
}

void win32::DeliverWheelEvent(HWND hwnd, QWidget*, QWheelEvent* event) {
    if (!IsWindow(hwnd)) return;
    const QPoint global = event->globalPosition().toPoint();
    NoteMousePosition(global.x(), global.y());
    int delta = event->angleDelta().y();
    if (delta == 0) return;
    // The wheel turns what has the keyboard, when that is in the same window.
    HWND focus = GetFocus();
    HWND target = focus && TopLevelOf(focus) == TopLevelOf(hwnd) ? focus : hwnd;
    POINT screen{global.x(), global.y()};
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(keyFlags(event->buttons(), event->modifiers())),
                               static_cast<WORD>(static_cast<SHORT>(delta)));
    PostMessageA(target, WM_MOUSEWHEEL, wParam, pointParam(screen.x, screen.y));
}

BOOL SendLeftButtonForTests(HWND hwnd, UINT kind, int x, int y) {
    RECT window;
    if (!GetWindowRect(hwnd, &window)) return FALSE;
    const QPoint global(window.left + x, window.top + y);
    // While the button is held the widget it was pressed on takes the mouse, as the toolkit does.
    static QPointer<QWidget> pressed;
    QWidget* target = kind == WM_LBUTTONDOWN ? nullptr : pressed.data();
    for (QWidget* candidate : {win32::ClientWidgetOf(hwnd), win32::WidgetOf(hwnd)})
        if (!target && candidate && candidate->isVisible() && candidate->rect().contains(candidate->mapFromGlobal(global))) {
            target = candidate;
            break;
        }
    if (!target) return FALSE;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons held = Qt::LeftButton;
    if (kind == WM_LBUTTONDOWN) {
        type = QEvent::MouseButtonPress;
        button = Qt::LeftButton;
    } else if (kind == WM_LBUTTONUP) {
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        held = Qt::NoButton;
    } else if (kind != WM_MOUSEMOVE) {
        return FALSE;
    }
    if (kind == WM_LBUTTONDOWN) pressed = target;
    if (kind == WM_LBUTTONUP) pressed = nullptr;
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return TRUE;
}
