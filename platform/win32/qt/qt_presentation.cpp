// The presentation of the window tree as Qt widgets. A window gets a widget when it is first shown
// (with its ancestors, hidden as they are, and its visible descendants): a top-level window a
// top-level widget, a child a child widget of its parent's client widget at its place. Control
// classes with a native widget factory get that widget; every other window is painted from its
// surface. The window records stay the truth: widgets follow them, and what the window system does
// to a top-level widget (move, size, close, activation) goes back as messages.
#include "qt/qt_internal.h"
#include "platform/win32/dragdrop.h"

#include "platform/win32/test_render.h"

#include "gdi/window_surface.h"
#include "platform/win32/menu.h"
#include "platform/win32/strings.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

// A class's native widget: its own, else that of the control class whose procedure it was registered
// with under another name (a superclass shows as the control it copies).
win32::NativeWidgetFactory nativeFactoryOf(const win32::WindowClass& cls) {
    if (win32::NativeWidgetFactory factory = win32::FindNativeWidgetFactory(cls.name)) return factory;
    for (const auto& [name, other] : win32::WindowState().classes) {
        if (other.get() == &cls || other->proc != cls.proc) continue;
        if (win32::NativeWidgetFactory factory = win32::FindNativeWidgetFactory(other->name)) return factory;
    }
    return nullptr;
}

struct View {
    QPointer<QWidget> outer;   // the whole window (or the native widget)
    QPointer<QWidget> client;  // painted windows only
    bool native = false;
    bool decorated = false;    // a top-level widget whose caption and border the window system draws
    bool captionActive = false;
};

QString titleOf(HWND hwnd) {
    char buffer[1024];
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return QString::fromStdString(CodePageToUtf8(buffer));
}

// A window that paints its own frame is a frameless surface with its frame on it.
bool isDecorated(const win32::Window& w) {
    return !(w.style & WS_CHILD) && (w.style & WS_CAPTION) == WS_CAPTION && !w.ownFrame;
}

Qt::WindowFlags topLevelFlags(const win32::Window& w) {
    Qt::WindowFlags f = (w.owner && (w.style & WS_POPUP)) ? Qt::Dialog : Qt::Window;
    if (w.exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
    if (!isDecorated(w)) f |= Qt::FramelessWindowHint;
    if (w.exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    return f;
}

class QtPresentation : public win32::Presentation {
public:
    void windowCreated(HWND) override {}

    void windowDestroyed(HWND hwnd) override {
        View v = views_.take(hwnd);
        if (v.outer) {
            v.outer->hide();
            v.outer->deleteLater();
        }
    }

    void windowShown(HWND hwnd, bool visible) override {
        if (!visible) {
            if (View* v = existing(hwnd)) v->outer->hide();
            return;
        }
        View* v = ensure(hwnd);
        if (!v) return;
        place(hwnd, *v);
        v->outer->show();
    }

    void windowTextChanged(HWND hwnd) override {
        View* v = existing(hwnd);
        if (!v) return;
        if (v->outer->isWindow())
            v->outer->setWindowTitle(titleOf(hwnd));
        else if (!v->native)
            v->outer->update();
    }

    void windowMoved(HWND hwnd) override {
        if (View* v = existing(hwnd)) place(hwnd, *v);
    }

    // The widget goes with its window: into the new parent's client widget, or out as a window of
    // its own; shown again when the window is (Qt hides a widget it gives another parent).
    void windowParentChanged(HWND hwnd) override {
        View* v = existing(hwnd);
        win32::Window* w = win32::WindowState().windows.get(hwnd);
        if (!v || !w) return;
        const bool visible = (w->style & WS_VISIBLE) != 0;
        if ((w->style & WS_CHILD) && w->parent) {
            const HWND parentHandle = w->parent;
            View* p = ensure(parentHandle);
            v = existing(hwnd);
            if (!v) return;
            if (!p) {
                // A parent without widgets yet: the window's are made with its parent's later.
                View gone = views_.take(hwnd);
                gone.outer->hide();
                gone.outer->deleteLater();
                return;
            }
            v->outer->setParent(p->native ? p->outer.data() : p->client.data());
        } else {
            QWidget* ownerWidget = w->owner ? outerOf(w->owner) : nullptr;
            v->outer->setParent(ownerWidget, topLevelFlags(*w));
        }
        place(hwnd, *v);
        v->outer->setVisible(visible);
        if (w->parent) restack(w->parent);
    }

    void windowEnabled(HWND hwnd, bool enabled) override {
        View* v = existing(hwnd);
        if (!v) return;
        v->outer->setEnabled(enabled);
        // Owned windows are Qt children of their owner's widget, and Qt disables child windows
        // with their parent; a disabled owner must not disable the modal dialog it owns.
        if (!enabled) reenableOwnedWindows(hwnd);
    }

    void reenableOwnedWindows(HWND owner) {
        std::vector<HWND> tops = win32::WindowState().topLevel;
        for (HWND top : tops) {
            win32::Window* w = win32::WindowState().windows.get(top);
            if (!w || w->owner != owner) continue;
            if (View* v = existing(top); v && !(w->style & WS_DISABLED)) v->outer->setEnabled(true);
            reenableOwnedWindows(top);
        }
    }

    void windowActivated(HWND hwnd) override {
        View* v = existing(hwnd);
        // What the window system activated it has stacked as it sees fit. Asking for it again
        // would queue a request behind one still on its way (two windows activated in quick
        // succession would then take the activation from each other for ever), and raising it
        // under the pointer of a focus-follows-mouse window manager would move the focus on.
        if (!v || hwnd == following_) return;
        raiseWithOwned(hwnd);
        if (v->outer->isVisible()) v->outer->activateWindow();
    }

    // The shown, enabled window that `owner` owns, the topmost first; through a disabled one to
    // the window that one waits on. 0 when there is none.
    HWND enabledOwnedWindow(HWND owner) {
        const std::vector<HWND> tops = win32::WindowState().topLevel;  // topmost first
        for (HWND top : tops) {
            win32::Window* w = win32::WindowState().windows.get(top);
            if (!w || w->owner != owner || !(w->style & WS_VISIBLE)) continue;
            if (!(w->style & WS_DISABLED)) return top;
            if (HWND further = enabledOwnedWindow(top)) return further;
        }
        return 0;
    }

    // A window comes to the top with the windows it owns above it, in their order.
    void raiseWithOwned(HWND hwnd) {
        View* v = existing(hwnd);
        if (!v) return;
        v->outer->raise();
        const std::vector<HWND> tops = win32::WindowState().topLevel;  // topmost first
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            win32::Window* w = win32::WindowState().windows.get(*it);
            if (w && *it != hwnd && w->owner == hwnd && (w->style & WS_VISIBLE)) raiseWithOwned(*it);
        }
    }

    void followActivation(HWND hwnd) {
        if (!IsWindowEnabled(hwnd)) {
            // A disabled window waits on a window it owns (its modal dialog or question): that one
            // takes the activation and comes to the front above it, as the click on the greyed
            // window would give it.
            if (HWND waited = enabledOwnedWindow(hwnd)) {
                raiseWithOwned(waited);
                if (View* v = existing(waited); v && v->outer->isVisible()) v->outer->activateWindow();
                if (GetActiveWindow() != waited) SetActiveWindow(waited);
            }
            return;
        }
        HWND outer = following_;
        following_ = hwnd;
        SetActiveWindow(hwnd);
        following_ = outer;
    }

    void menuBarChanged(HWND hwnd) override {
        View* v = existing(hwnd);
        if (!v || v->native || !v->outer->isWindow()) return;
        if (auto* bar = v->outer->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
            win32::RebuildMenuBar(hwnd, bar);
        win32::LayoutPaintedWindow(v->outer);
    }

    RECT workArea() override {
        RECT r;
        QScreen* screen = QApplication::primaryScreen();
        QRect g = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        SetRect(&r, g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        return r;
    }

    void windowZOrderChanged(HWND hwnd) override {
        win32::Window* w = win32::WindowState().windows.get(hwnd);
        if (!w || !(w->style & WS_CHILD)) return;
        restack(w->parent);
    }

    void focusChanged(HWND hwnd) override {
        if (!hwnd) return;
        View* v = existing(hwnd);
        QWidget* target = v ? (v->native ? v->outer.data() : v->client.data()) : nullptr;
        if (target && !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
    }

    void captureChanged(HWND hwnd) override {
        if (grabbed_) {
            grabbed_->releaseMouse();
            grabbed_ = nullptr;
        }
        QWidget* client = hwnd ? win32::ClientWidgetOf(hwnd) : nullptr;
        if (client && client->isVisible()) {
            client->grabMouse();
            grabbed_ = client;
        }
    }

    bool measureControlText(HFONT font, std::string_view text, SIZE* size) override {
        if (!size) return false;
        const QFontMetrics metrics(win32::ControlFont(font));
        const QStringList lines = QString::fromStdString(CodePageToUtf8(text)).split('\n');
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
        size->cx = widest;
        size->cy = metrics.height() * static_cast<int>(lines.size());
        return true;
    }

    void captionActiveChanged(HWND hwnd, bool active) override {
        View* v = existing(hwnd);
        if (!v || v->native || v->captionActive == active) return;
        v->captionActive = active;
        v->outer->update();
    }

    void scrollBarsChanged(HWND hwnd) override {
        if (View* v = existing(hwnd); v && !v->native) win32::LayoutPaintedWindow(v->outer);
    }

    void caretChanged(HWND hwnd, const RECT& area) override {
        if (IsRectEmpty(&area)) {
            win32::CaretBlinkTimeChanged();
            return;
        }
        if (QWidget* client = win32::ClientWidgetOf(hwnd))
            client->update(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top).adjusted(-1, -1, 1, 1));
    }

    void cursorChanged() override {
        if (hovered_) win32::ApplyCursorTo(hovered_);
        if (grabbed_ && grabbed_ != hovered_) win32::ApplyCursorTo(grabbed_);
    }

    bool cursorPos(POINT* p) override {
        if (win32::LastMousePosition(p) && QGuiApplication::platformName() == QLatin1String("offscreen")) return true;
        QPoint q = QCursor::pos();
        *p = POINT{q.x(), q.y()};
        return true;
    }

    void moveCursor(int x, int y) override {
        win32::NoteMousePosition(x, y);
        QCursor::setPos(x, y);
    }

    bool openMenuByKey(HWND hwnd, int character) override {
        View* v = existing(hwnd);
        if (!v || v->native) return false;
        QMenuBar* bar = v->outer->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        return bar && win32::OpenMenuBarByKey(bar, character);
    }

    // ---- for the widget files ----

    QWidget* outerOf(HWND hwnd) {
        View* v = existing(hwnd);
        return v ? v->outer.data() : nullptr;
    }
    QWidget* clientOf(HWND hwnd) {
        View* v = existing(hwnd);
        return v && !v->native ? v->client.data() : nullptr;
    }
    bool captionActive(HWND hwnd) {
        View* v = existing(hwnd);
        return v && v->captionActive;
    }
    void setHovered(QWidget* w) { hovered_ = w; }
    QWidget* widgetFor(HWND hwnd) {
        View* v = ensure(hwnd);
        return v ? v->outer.data() : nullptr;
    }

private:
    View* existing(HWND hwnd) {
        auto it = views_.find(hwnd);
        if (it == views_.end() || !it->outer) return nullptr;
        return &*it;
    }

    // The window's widget, made with its ancestors' when missing.
    View* ensure(HWND hwnd) {
        if (View* v = existing(hwnd)) return v;
        win32::Window* w = win32::WindowState().windows.get(hwnd);
        if (!w || w->destroying || hwnd == win32::WindowState().desktop) return nullptr;
        const bool child = (w->style & WS_CHILD) && w->parent;
        QWidget* parent = nullptr;
        if (child) {
            View* p = ensure(w->parent);
            if (!p) return nullptr;
            // A visible child gets its widget with its parent's.
            if (View* made = existing(hwnd)) return made;
            parent = p->native ? p->outer.data() : p->client.data();
            w = win32::WindowState().windows.get(hwnd);
            if (!w) return nullptr;
        }
        if (!child) {
            win32::AskWhoPaintsTheFrame(hwnd);
            if (View* made = existing(hwnd)) return made;
            w = win32::WindowState().windows.get(hwnd);
            if (!w || w->destroying) return nullptr;
        }
        View v;
        if (win32::NativeWidgetFactory factory = nativeFactoryOf(*w->cls)) {
            v.outer = factory(hwnd, parent);
            v.native = v.outer != nullptr;
            if (v.outer && parent && v.outer->parentWidget() != parent) v.outer->setParent(parent);
        }
        if (!v.outer) {
            v.decorated = isDecorated(*w);
            v.outer = win32::CreatePaintedWindowWidget(hwnd, parent, v.decorated);
            v.client = win32::ClientPartOf(v.outer);
        }
        if (!child) {
            QWidget* ownerWidget = w->owner ? outerOf(w->owner) : nullptr;
            v.outer->setParent(ownerWidget, topLevelFlags(*w));
            v.outer->setWindowTitle(titleOf(hwnd));
        }
        v.outer->setEnabled(!(w->style & WS_DISABLED));
        v.outer->setVisible(false);
        views_.insert(hwnd, v);
        View* made = &views_[hwnd];
        place(hwnd, *made);
        // Children that are shown get their widgets now, in z-order.
        std::vector<HWND> children = w->children;
        for (HWND c : children) {
            win32::Window* cw = win32::WindowState().windows.get(c);
            if (cw && (cw->style & WS_VISIBLE))
                if (View* cv = ensure(c)) cv->outer->setVisible(true);
        }
        restack(hwnd);
        return existing(hwnd);
    }

    // Qt stacks later siblings on top: raise them from the bottom of the z-order up.
    void restack(HWND parent) {
        win32::Window* p = win32::WindowState().windows.get(parent);
        if (!p) return;
        for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
            if (View* v = existing(*it)) v->outer->raise();
        if (View* v = existing(parent); v && v->client) win32::RaiseClientOverlay(v->client);
    }

    void place(HWND hwnd, View& v) {
        win32::Window* w = win32::WindowState().windows.get(hwnd);
        if (!w || !v.outer) return;
        RECT r = w->rect;
        QRect g(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
        if (!v.native) {
            int ox = 0, oy = 0;
            win32::WindowWidgetOrigin(hwnd, v.decorated, &ox, &oy);
            win32::NonClientLayout l = win32::LayoutNonClient(hwnd);
            int right = v.decorated ? l.frame : 0;
            g = QRect(r.left + ox, r.top + oy, g.width() - ox - right, g.height() - oy - right);
        }
        if (v.outer->isWindow()) {
            g.setSize(g.size().expandedTo(QSize(1, 1)));
            if (w->style & WS_MINIMIZE) {
                if (!v.outer->isMinimized() && v.outer->isVisible()) v.outer->showMinimized();
                return;
            }
            if (v.outer->isMinimized()) v.outer->showNormal();
            if (v.outer->isMaximized() && (w->style & WS_MAXIMIZE)) {
                if (!v.native) win32::LayoutPaintedWindow(v.outer);
                return;
            }
        }
        if (v.outer->geometry() != g) {
            placing_ = true;
            v.outer->setGeometry(g);
            placing_ = false;
        }
        if (!v.native) win32::LayoutPaintedWindow(v.outer);
    }

public:
    bool placing() const { return placing_; }

private:
    QHash<HWND, View> views_;
    QPointer<QWidget> grabbed_;
    QPointer<QWidget> hovered_;
    bool placing_ = false;
    HWND following_ = 0;  // the window the window system is activating
};

QtPresentation* g_qtPresentation = nullptr;

QHash<QString, win32::NativeWidgetFactory>& factories() {
    static QHash<QString, win32::NativeWidgetFactory> map;
    return map;
}

void menusChanged(HMENU menu) { win32::MenuChangedForBars(menu); }

}  // namespace

QWidget* win32::WidgetOf(HWND hwnd) { return g_qtPresentation ? g_qtPresentation->outerOf(hwnd) : nullptr; }

QWidget* win32::ClientWidgetOf(HWND hwnd) { return g_qtPresentation ? g_qtPresentation->clientOf(hwnd) : nullptr; }

bool win32::CaptionShownActive(HWND hwnd) { return g_qtPresentation && g_qtPresentation->captionActive(hwnd); }

void win32::RegisterNativeWidgetFactory(const std::string& className, NativeWidgetFactory factory) {
    factories().insert(QString::fromStdString(className).toLower(), factory);
}

win32::NativeWidgetFactory win32::FindNativeWidgetFactory(const std::string& className) {
    return factories().value(QString::fromStdString(className).toLower(), nullptr);
}

void win32::WindowSurfaceChanged(HWND hwnd, const RECT& area) {
    if (QWidget* client = ClientWidgetOf(hwnd))
        client->update(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
}

void win32::NativeWindowInvalidated(HWND hwnd, const RECT& area) {
    if (QWidget* widget = NativeControlWidget(hwnd))
        widget->update(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
}

void win32::WindowOverlayChanged(HWND hwnd, const RECT& area) {
    if (QWidget* client = ClientWidgetOf(hwnd)) ShowClientOverlay(client, area);
}

void win32::WindowFrameChanged(HWND hwnd, const RECT& area) {
    if (QWidget* outer = WidgetOf(hwnd); outer && ClientPartOf(outer))
        outer->update(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
}

void win32::TopLevelGeometryChanged(HWND hwnd, QWidget* windowWidget) {
    if (!g_qtPresentation || g_qtPresentation->placing() || !windowWidget->isVisible() || windowWidget->isMinimized())
        return;
    Window* w = WindowState().windows.get(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    bool decorated = isDecorated(*w);
    int ox = 0, oy = 0;
    WindowWidgetOrigin(hwnd, decorated, &ox, &oy);
    int right = decorated ? LayoutNonClient(hwnd).frame : 0;
    QRect g = windowWidget->geometry();
    RECT want{g.left() - ox, g.top() - oy, g.left() + g.width() + right, g.top() + g.height() + right};
    if (EqualRect(&want, &w->rect)) return;
    SetWindowPos(hwnd, 0, want.left, want.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void win32::WindowSystemActivated(HWND hwnd) {
    if (g_qtPresentation) g_qtPresentation->followActivation(hwnd);
}

void win32::InstallQtPresentation() {
    if (!g_qtPresentation) g_qtPresentation = new QtPresentation;
    SetPresentation(g_qtPresentation);
    SetMenuChangedCallback(menusChanged);
    SetDragSourceRunner(RunQtDrag);
    StartCaretBlinking();
    ConnectSessionEnd();
}

void win32::RemoveQtPresentation() {
    StopCaretBlinking();
    SetDragSourceRunner(nullptr);
    SetMenuChangedCallback(nullptr);
    SetPresentation(nullptr);
    delete g_qtPresentation;
    g_qtPresentation = nullptr;
}

void win32::NoteHoveredWidget(QWidget* widget) {
    if (g_qtPresentation) g_qtPresentation->setHovered(widget);
}

// ---- For tests: windows as the toolkit shows them ----------------------------------------------------

namespace {
BOOL ImagePixels(const QImage& image, int* width, int* height, std::vector<COLORREF>* pixels) {
    *width = image.width();
    *height = image.height();
    pixels->resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)] =
                RGB(qRed(c), qGreen(c), qBlue(c));
        }
    return TRUE;
}
}  // namespace

BOOL GrabWindowForTests(HWND hwnd, int* width, int* height, std::vector<COLORREF>* pixels) {
    if (!g_qtPresentation || !width || !height || !pixels || !IsWindow(hwnd)) return FALSE;
    QWidget* widget = g_qtPresentation->widgetFor(hwnd);
    if (!widget) return FALSE;
    return ImagePixels(widget->grab().toImage().convertToFormat(QImage::Format_RGB32), width, height, pixels);
}

BOOL ShownWindowForTests(HWND hwnd, int* width, int* height, std::vector<COLORREF>* pixels) {
    if (!g_qtPresentation || !width || !height || !pixels || !IsWindow(hwnd)) return FALSE;
    QWidget* widget = g_qtPresentation->widgetFor(hwnd);
    if (!widget || !widget->isVisible()) return FALSE;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QWidget* top = widget->window();
    QScreen* screen = top->screen();
    if (!screen) return FALSE;
    // The screen's copy of the top-level window, cut to the widget's place in it.
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    const QImage whole = screen->grabWindow(top->winId()).toImage();
    if (whole.isNull()) return FALSE;
    const QImage part = whole.copy(QRect(at, widget->size())).convertToFormat(QImage::Format_RGB32);
    return ImagePixels(part, width, height, pixels);
}

BOOL MeasureControlTextForTests(HWND control, int wrapWidth, SIZE* size) {
    if (!size || !IsWindow(control) || !QApplication::instance()) return FALSE;
    char buffer[2048] = {};
    GetWindowTextA(control, buffer, sizeof buffer);
    // As the control shows it: '&' marks the mnemonic, "&&" shows one '&'.
    std::string shown;
    for (const char* p = buffer; *p; ++p) {
        if (*p == '\r') continue;
        if (*p == '&' && *++p == '\0') break;
        shown += *p;
    }
    const QFontMetrics metrics(win32::ControlFont(static_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0))));
    const QString text = QString::fromStdString(CodePageToUtf8(shown));
    const QRect bounds = wrapWidth > 0 ? metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, text)
                                       : metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text);
    size->cx = bounds.width();
    size->cy = bounds.height();
    return TRUE;
}
