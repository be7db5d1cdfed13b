// The bridge between the standard controls and their native widgets: which widget shows which
// control, the state changes that reach it, the colours a parent gives through WM_CTLCOLOR* before
// each paint, focus from the widget, and the dialog keys a widget hands to the dialog manager.
#include "qt/qt_internal.h"

#include "gdi/gdi_internal.h"

#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "user/control_internal.h"
#include "user/window_internal.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

struct Tracked {
    QPointer<QWidget> widget;
    NativeControl* control = nullptr;
    UINT colorMessage = 0;
    HFONT font = 0;  // the font last applied
};

QHash<HWND, Tracked>& tracked() {
    static QHash<HWND, Tracked> map;
    return map;
}

QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Asks the parent for the control's colours as a paint would; a solid brush and the DC's text
// colour become the widget's palette, no brush gives back the widget's own.
void applyColors(HWND hwnd, QWidget* widget, UINT message) {
    HWND parent = GetParent(hwnd);
    if (!parent || !message) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    auto brush = static_cast<HBRUSH>(SendMessageA(parent, message, dc, static_cast<LPARAM>(hwnd)));
    LOGBRUSH lb;
    bool solid = brush && GetObjectA(brush, sizeof lb, &lb) == static_cast<int>(sizeof lb) && lb.lbStyle == BS_SOLID;
    COLORREF text = GetTextColor(dc);
    ReleaseDC(hwnd, dc);
    if (!IsWindow(hwnd)) return;
    QPalette palette = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
    if (solid) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, toQColor(lb.lbColor));
        // A disabled control keeps the grey text whatever colour its parent gives.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, toQColor(text));
    }
    if (palette != widget->palette()) widget->setPalette(palette);
    widget->setAutoFillBackground(solid);
}

// The control's font (WM_SETFONT) as the widget's; none gives back the widget's own.
void applyFont(HWND hwnd, Tracked& t) {
    auto font = static_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    if (font == t.font || !t.widget) return;
    t.font = font;
    LOGFONTA lf;
    if (!font || GetObjectA(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) {
        t.widget->setFont(QFont());
        return;
    }
    t.widget->setFont(ControlFont(font));
}

class ControlEvents : public QObject {
public:
    explicit ControlEvents(HWND hwnd) : hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto it = tracked().find(hwnd_);
        if (it == tracked().end() || !it->widget) return false;
        switch (event->type()) {
        case QEvent::Paint:
            if (watched == it->widget.data() || watched == viewportOf(it->widget)) applyColors(hwnd_, it->widget, it->colorMessage);
            break;
        case QEvent::FocusIn: ControlUserFocused(hwnd_); break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Keys that reach a control of a window just hidden (an ended dialog whose toolkit input
            // was still being delivered) are the next focus window's, not this control's; and while
            // keys typed before them still wait in the queue, they wait behind them.
            if (!IsWindowVisible(TopLevelOf(hwnd_)) || HasTypeAheadInput()) {
                DeliverKeyEvent(hwnd_, static_cast<QKeyEvent*>(event));
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static QObject* viewportOf(QWidget* w) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        return area ? area->viewport() : nullptr;
    }
    HWND hwnd_;
};

}  // namespace

QFont ControlFont(HFONT font) {
    QFont f = QApplication::font();
    LOGFONTA lf;
    if (!font || GetObjectA(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return f;
    // The family a device context draws this font in (the classic faces and an empty face by its
    // pitch and family taken to the families drawn for them): the control shows its text as wide as
    // a window measures it on its DC.
    f.setFamily(QtFontFor(lf, 1.0).family());
    if (lf.lfHeight != 0) f.setPixelSize(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
    if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

void TrackNativeControl(HWND hwnd, QWidget* widget, NativeControl* control, UINT ctlColorMessage) {
    tracked().insert(hwnd, Tracked{widget, control, ctlColorMessage});
    applyFont(hwnd, tracked()[hwnd]);
    auto* filter = new ControlEvents(hwnd);
    filter->setParent(widget);
    widget->installEventFilter(filter);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(filter);
    QObject::connect(widget, &QObject::destroyed, [hwnd, widget] {
        auto it = tracked().find(hwnd);
        if (it != tracked().end() && (!it->widget || it->widget == widget)) tracked().erase(it);
    });
}

NativeControl* NativeControlOf(HWND hwnd) {
    auto it = tracked().find(hwnd);
    return it != tracked().end() && it->widget ? it->control : nullptr;
}

QWidget* NativeControlWidget(HWND hwnd) {
    auto it = tracked().find(hwnd);
    return it != tracked().end() ? it->widget.data() : nullptr;
}

void NativeControlChanged(HWND hwnd) {
    if (tracked().isEmpty()) return;
    auto it = tracked().find(hwnd);
    if (it == tracked().end() || !it->widget) return;
    applyFont(hwnd, *it);
    if (NativeControl* c = NativeControlOf(hwnd)) c->syncFromState();
}

QString ControlTextToQt(const std::string& text) { return QString::fromStdString(CodePageToUtf8(text)); }
std::string ControlTextFromQt(const QString& text) { return Utf8ToCodePage(text.toStdString()); }

bool RefuseTextOutsideCodePage(HWND hwnd, const QString& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    BOOL lost = FALSE;
    if (text.isEmpty() || !WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(text.size()), nullptr, 0, nullptr, &lost) ||
        !lost)
        return false;
    QString letter;
    for (qsizetype i = 0; i < text.size() && letter.isEmpty(); ++i) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        BOOL one = FALSE;
        WideCharToMultiByte(CP_ACP, 0, units + i, length, nullptr, 0, nullptr, &one);
        if (one) letter = text.mid(i, length);
        i += length - 1;
    }
    NativeControlChanged(hwnd);  // the widget shows the control's own text again
    MessageBeep(MB_ICONWARNING);
    if (QWidget* widget = NativeControlWidget(hwnd)) {
        const QString notice = QString::fromUtf8("Code page %1 has no \"%2\": it is not taken.").arg(GetACP()).arg(letter);
        QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), notice, widget);
    }
    return true;
}

bool ForwardDialogKey(HWND hwnd, QKeyEvent* event, bool enterToo, bool arrows) {
    // Alt and a letter or digit is a mnemonic or a menu key, never typed: it goes the way of a key
    // pressed on a window (a system key and its character), which the dialog manager and the menus read.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::AltModifier) {
        const int key = event->key();
        const bool letterOrDigit = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
        if (!letterOrDigit && (event->text().isEmpty() || !event->text().at(0).isPrint())) return false;
        DeliverKeyEvent(hwnd, event);
        event->accept();
        return true;
    }
    if (held) return false;
    int vk = 0;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: vk = VK_TAB; break;
    case Qt::Key_Escape: vk = VK_ESCAPE; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: vk = enterToo ? VK_RETURN : 0; break;
    case Qt::Key_Left: vk = arrows ? VK_LEFT : 0; break;
    case Qt::Key_Right: vk = arrows ? VK_RIGHT : 0; break;
    case Qt::Key_Up: vk = arrows ? VK_UP : 0; break;
    case Qt::Key_Down: vk = arrows ? VK_DOWN : 0; break;
    default: break;
    }
    if (!vk) return false;
    bool shift = (event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab;
    SetKeyDown(VK_SHIFT, shift);
    PostKeyboardMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, -1);
    event->accept();
    return true;
}

}  // namespace win32
