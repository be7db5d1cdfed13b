// The caret on screen: drawn over the owner's client widget by inverting the pixels under it (grey
// carets at half strength), never into the window's surface, and blinking by a timer at the caret
// blink time.
#include "qt/qt_internal.h"
#include "user/caret_internal.h"

#include <QPainter>
#include <QTimer>

namespace {

QTimer* g_blink = nullptr;

}  // namespace

void win32::PaintCaret(HWND hwnd, QPainter& p) {
    CaretView caret = CurrentCaret();
    if (caret.owner != hwnd || !caret.shown) return;
    QRect r(caret.area.left, caret.area.top, caret.area.right - caret.area.left, caret.area.bottom - caret.area.top);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.fillRect(r, caret.grey ? QColor(128, 128, 128) : QColor(255, 255, 255));
    p.restore();
}

void win32::StartCaretBlinking() {
    if (!g_blink) {
        g_blink = new QTimer;
        QObject::connect(g_blink, &QTimer::timeout, [] { ToggleCaretBlink(); });
    }
    g_blink->start(static_cast<int>(GetCaretBlinkTime()));
}

void win32::StopCaretBlinking() {
    delete g_blink;
    g_blink = nullptr;
}

void win32::CaretBlinkTimeChanged() {
    if (g_blink) g_blink->start(static_cast<int>(GetCaretBlinkTime()));
}
