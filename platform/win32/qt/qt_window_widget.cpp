// The widgets of a painted window: the window widget (frame, caption, menu bar, scroll bars) and,
// inside it, the client widget that shows the window's surface and the caret and turns mouse and
// keyboard events into messages. Qt exposing or growing a client area asks the window to paint it
// (InvalidateRect); what it paints reaches the screen through WindowSurfaceChanged.
#include "qt/qt_internal.h"

#include "gdi/window_surface.h"
#include "user/caret_internal.h"
#include "platform/win32/scroll.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

namespace {

constexpr char kClientProperty[] = "win32.client";

// Until the window paints its surface, its class background (a system colour + 1) shows.
QColor fallbackBackground(HWND hwnd) {
    win32::Window* w = win32::WindowState().windows.get(hwnd);
    HBRUSH brush = w && w->cls ? w->cls->background : 0;
    switch (brush) {
    case 13: return QColor(128, 128, 128);  // application workspace
    case 16: return QColor(192, 192, 192);  // button face
    default: return Qt::white;
    }
}

// The layer over the client area and the children: its pixels XORed onto what they paint, the
// mouse going through to them.
class OverlayWidget final : public QWidget {
public:
    OverlayWidget(HWND hwnd, QWidget* client) : QWidget(client), hwnd_(hwnd) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        const QImage* overlay = IsWindow(hwnd_) ? win32::ShownOverlay(hwnd_) : nullptr;
        if (!overlay) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QRect area = e->rect() & overlay->rect();
        p.drawImage(area.topLeft(), *overlay, area);
    }

private:
    HWND hwnd_;
};

class ClientWidget final : public QWidget {
public:
    ClientWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        // Every window takes input-method text, as every window has an input context by default.
        setAttribute(Qt::WA_InputMethodEnabled);
        setProperty(kClientProperty, QVariant::fromValue<uint>(hwnd));
        // Drags reach the window's drop target; a window without one lets them through.
        setAcceptDrops(true);
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        if (query == Qt::ImCursorRectangle) {
            // The input method's windows open at the caret.
            win32::CaretView caret = win32::CurrentCaret();
            if (caret.owner == hwnd_)
                return QRect(caret.area.left, caret.area.top, caret.area.right - caret.area.left,
                             caret.area.bottom - caret.area.top);
        }
        return QWidget::inputMethodQuery(query);
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Keys are the window's: no toolkit shortcut (menu mnemonics included) takes them first.
            e->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            win32::DeliverKeyEvent(hwnd_, static_cast<QKeyEvent*>(e));
            return true;
        case QEvent::InputMethod:
            win32::DeliverInputMethodEvent(hwnd_, static_cast<QInputMethodEvent*>(e), false);
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            win32::DeliverDragEvent(hwnd_, e);
            return e->isAccepted();
        default: return QWidget::event(e);
        }
    }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        QRect area = e->rect();
        QImage* surface = IsWindow(hwnd_) ? win32::WindowSurface(hwnd_) : nullptr;
        QRegion rest(area);
        if (surface && !surface->isNull()) {
            QRect shown = area.intersected(surface->rect());
            p.drawImage(shown.topLeft(), *surface, shown);
            rest -= QRegion(surface->rect());
        }
        QColor background = fallbackBackground(hwnd_);
        for (const QRect& r : rest) p.fillRect(r, background);
        win32::PaintCaret(hwnd_, p);
    }

    void mousePressEvent(QMouseEvent* e) override { win32::DeliverMouseEvent(hwnd_, this, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { win32::DeliverMouseEvent(hwnd_, this, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { win32::DeliverMouseEvent(hwnd_, this, e); }
    void mouseMoveEvent(QMouseEvent* e) override { win32::DeliverMouseEvent(hwnd_, this, e); }
    void wheelEvent(QWheelEvent* e) override { win32::DeliverWheelEvent(hwnd_, this, e); }

    // The mouse entering asks the window for its cursor as a move over it does: a window that comes
    // up under a resting mouse would otherwise keep the pointer shown before it (the busy one). Only
    // the window the mouse is over asks: an ancestor entered with it would name itself after the
    // child had, and the frame would drop the child's hover tip.
    void enterEvent(QEnterEvent* e) override {
        win32::NoteHoveredWidget(this);
        const QPoint at = e->globalPosition().toPoint();
        if (IsWindow(hwnd_) && !GetCapture() && childAt(mapFromGlobal(at)) == nullptr) {
            const LRESULT hit = SendMessageA(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
            if (IsWindow(hwnd_))
                SendMessageA(hwnd_, WM_SETCURSOR, static_cast<WPARAM>(hwnd_),
                             MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
        }
        win32::ApplyCursorTo(this);
    }

    void showEvent(QShowEvent*) override {
        if (IsWindow(hwnd_)) InvalidateRect(hwnd_, nullptr, TRUE);
    }

    // A class with CS_HREDRAW / CS_VREDRAW repaints whole when that dimension changes; otherwise only
    // what the growth uncovered needs painting.
    void resizeEvent(QResizeEvent* e) override {
        if (overlay_) overlay_->setGeometry(rect());
        if (!IsWindow(hwnd_) || !isVisible()) return;
        QSize was = e->oldSize(), now = e->size();
        UINT cs = static_cast<UINT>(GetClassLongA(hwnd_, GCL_STYLE));
        bool whole = was.width() < 0 || ((cs & CS_HREDRAW) && was.width() != now.width()) ||
                     ((cs & CS_VREDRAW) && was.height() != now.height());
        if (whole) {
            InvalidateRect(hwnd_, nullptr, TRUE);
            return;
        }
        if (now.width() > was.width()) {
            RECT r{was.width(), 0, now.width(), now.height()};
            InvalidateRect(hwnd_, &r, TRUE);
        }
        if (now.height() > was.height()) {
            RECT r{0, was.height(), now.width(), now.height()};
            InvalidateRect(hwnd_, &r, TRUE);
        }
    }

public:
    void overlayChanged(const QRect& area) {
        if (!win32::ShownOverlay(hwnd_)) {
            if (overlay_) overlay_->hide();
            return;
        }
        if (!overlay_) overlay_ = new OverlayWidget(hwnd_, this);
        overlay_->setGeometry(rect());
        overlay_->raise();
        if (overlay_->isHidden()) overlay_->show();
        else overlay_->update(area);
    }
    void raiseOverlay() {
        if (overlay_ && overlay_->isVisible()) overlay_->raise();
    }

private:
    HWND hwnd_;
    OverlayWidget* overlay_ = nullptr;
};

class WindowWidget final : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent, bool decorated)
        : QWidget(parent), hwnd_(hwnd), decorated_(decorated), client_(new ClientWidget(hwnd, this)) {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(true);
        setAttribute(Qt::WA_InputMethodEnabled);
    }

    ClientWidget* client() const { return client_; }

    void relayout() {
        win32::Window* w = win32::WindowState().windows.get(hwnd_);
        if (!w) return;
        win32::NonClientLayout l = win32::LayoutNonClient(hwnd_);
        int ox = 0, oy = 0;
        win32::WindowWidgetOrigin(hwnd_, decorated_, &ox, &oy);
        auto local = [&](const RECT& r) { return QRect(r.left - ox, r.top - oy, r.right - r.left, r.bottom - r.top); };
        client_->setGeometry(local(l.client));

        bool wantBar = !(w->style & WS_CHILD) && !IsRectEmpty(&l.menuBar);
        if (wantBar && !menuBar_) menuBar_ = win32::CreateMenuBar(hwnd_, this);
        if (!wantBar && menuBar_) {
            menuBar_->hide();
            menuBar_->deleteLater();
            menuBar_ = nullptr;
        }
        if (menuBar_) {
            menuBar_->setGeometry(local(l.menuBar));
            menuBar_->show();
        }
        const RECT* places[2] = {&l.hscroll, &l.vscroll};
        for (int b = SB_HORZ; b <= SB_VERT; ++b) {
            if (IsRectEmpty(places[b])) {
                if (bars_[b]) bars_[b]->hide();
                continue;
            }
            if (!bars_[b]) bars_[b] = win32::CreateWindowScrollBar(hwnd_, b, this);
            bars_[b]->setGeometry(local(*places[b]));
            win32::SyncWindowScrollBar(hwnd_, b, bars_[b]);
            bars_[b]->show();
        }
        // Shown or resized, a window that paints its own frame paints it (again).
        win32::RefreshOwnFrame(hwnd_);
        update();
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::ShortcutOverride: e->accept(); return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // No client widget holds the toolkit's focus: the keys still go where the window's go.
            win32::DeliverKeyEvent(hwnd_, static_cast<QKeyEvent*>(e));
            return true;
        case QEvent::InputMethod:
            win32::DeliverInputMethodEvent(hwnd_, static_cast<QInputMethodEvent*>(e), false);
            return true;
        default: return QWidget::event(e);
        }
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        return QWidget::inputMethodQuery(query);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        int ox = 0, oy = 0;
        win32::WindowWidgetOrigin(hwnd_, decorated_, &ox, &oy);
        if (QImage* frame = IsWindow(hwnd_) ? win32::FrameSurface(hwnd_) : nullptr)
            p.drawImage(-ox, -oy, *frame);
        else
            win32::PaintNonClient(hwnd_, p, ox, oy);
    }

    void mousePressEvent(QMouseEvent* e) override { nonClient(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { nonClient(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { nonClient(e); }
    void mouseMoveEvent(QMouseEvent* e) override { nonClient(e); }

    void closeEvent(QCloseEvent* e) override {
        // The window decides: WM_CLOSE may destroy it, or not.
        e->ignore();
        if (IsWindow(hwnd_) && IsWindowEnabled(hwnd_)) SendMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void moveEvent(QMoveEvent*) override {
        if (isWindow()) win32::TopLevelGeometryChanged(hwnd_, this);
    }

    void resizeEvent(QResizeEvent*) override {
        if (isWindow()) win32::TopLevelGeometryChanged(hwnd_, this);
        relayout();
    }

    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (!isWindow() || !IsWindow(hwnd_)) return;
        if (e->type() == QEvent::ActivationChange) {
            // A window the program has hidden since it asked for its activation stays inactive; a
            // disabled one passes it on to the window it waits on.
            if (QApplication::activeWindow() == this && IsWindowVisible(hwnd_) && GetActiveWindow() != hwnd_)
                win32::WindowSystemActivated(hwnd_);
        } else if (e->type() == QEvent::WindowStateChange && e->spontaneous()) {
            Qt::WindowStates st = windowState();
            if ((st & Qt::WindowMinimized) && !IsIconic(hwnd_))
                SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            else if ((st & Qt::WindowMaximized) && !IsZoomed(hwnd_))
                SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            else if (!(st & (Qt::WindowMinimized | Qt::WindowMaximized)) && (IsIconic(hwnd_) || IsZoomed(hwnd_)))
                SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
    }

private:
    void nonClient(QMouseEvent* e) {
        int ox = 0, oy = 0;
        win32::WindowWidgetOrigin(hwnd_, decorated_, &ox, &oy);
        win32::NonClientMouse(hwnd_, this, e, ox, oy);
    }

    HWND hwnd_;
    bool decorated_;
    ClientWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    QScrollBar* bars_[2] = {nullptr, nullptr};
};

}  // namespace

QWidget* win32::CreatePaintedWindowWidget(HWND hwnd, QWidget* parent, bool decorated) {
    return new WindowWidget(hwnd, parent, decorated);
}

QWidget* win32::ClientPartOf(QWidget* windowWidget) {
    auto* w = dynamic_cast<WindowWidget*>(windowWidget);
    return w ? w->client() : nullptr;
}

void win32::ShowClientOverlay(QWidget* client, const RECT& area) {
    if (auto* c = dynamic_cast<ClientWidget*>(client))
        c->overlayChanged(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
}

void win32::RaiseClientOverlay(QWidget* client) {
    if (auto* c = dynamic_cast<ClientWidget*>(client)) c->raiseOverlay();
}

void win32::LayoutPaintedWindow(QWidget* windowWidget) {
    if (auto* w = dynamic_cast<WindowWidget*>(windowWidget)) w->relayout();
}

void win32::WindowWidgetOrigin(HWND hwnd, bool decorated, int* x, int* y) {
    *x = *y = 0;
    if (!decorated) return;
    NonClientLayout l = LayoutNonClient(hwnd);
    *x = l.frame;
    *y = IsRectEmpty(&l.caption) ? l.frame : l.caption.bottom;
}

HWND win32::WindowOfClientWidget(const QWidget* widget) {
    if (!widget) return 0;
    QVariant v = widget->property(kClientProperty);
    return v.isValid() ? static_cast<HWND>(v.toUInt()) : 0;
}
