// A window's scroll bar as a toolkit scroll bar. The bar shows the state that SetScrollInfo keeps
// (range, page, position, disabled arrows); what the user does becomes WM_HSCROLL / WM_VSCROLL:
// arrows SB_LINEUP / SB_LINEDOWN, the trough SB_PAGEUP / SB_PAGEDOWN, dragging the thumb
// SB_THUMBTRACK (and the track position for GetScrollInfo), letting it go SB_THUMBPOSITION, and
// every gesture ends with SB_ENDSCROLL. As on the system, the thumb moves only when the window sets
// a new position; while dragged it follows the mouse.
#include "qt/qt_internal.h"

#include "platform/win32/window.h"
#include "user/scroll_internal.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr char kBar[] = "win32.bar";
constexpr char kScrollBarOwnerProperty[] = "win32.owner";

void send(HWND hwnd, int bar, int code, int pos) {
    UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(hwnd, message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

int codeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}

// The end of an arrow or trough gesture: the mouse lets go of the bar.
class GestureEnd : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* sb = static_cast<QScrollBar*>(object);
            if (!sb->isSliderDown()) {
                HWND hwnd = static_cast<HWND>(sb->property(kScrollBarOwnerProperty).toUInt());
                int bar = sb->property(kBar).toInt();
                if (IsWindow(hwnd)) send(hwnd, bar, SB_ENDSCROLL, 0);
            }
        }
        return false;
    }
};

}  // namespace

QScrollBar* win32::CreateWindowScrollBar(HWND hwnd, int bar, QWidget* parent) {
    auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, parent);
    sb->setProperty(kScrollBarOwnerProperty, QVariant::fromValue<uint>(hwnd));
    sb->setProperty(kBar, bar);
    sb->setFocusPolicy(Qt::NoFocus);
    sb->setTracking(false);
    sb->installEventFilter(new GestureEnd(sb));
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [sb, hwnd, bar](int action) {
        if (!IsWindow(hwnd)) return;
        int code = codeOf(action);
        if (code < 0) return;
        if (code == SB_THUMBTRACK) return;  // dragging: sliderMoved reports it
        send(hwnd, bar, code, 0);
        // The thumb shows the position the window set, not the one the toolkit stepped to.
        ScrollBarState state;
        if (IsWindow(hwnd) && GetWindowScrollBar(hwnd, bar, &state)) sb->setSliderPosition(state.pos);
    });
    QObject::connect(sb, &QAbstractSlider::sliderMoved, sb, [hwnd, bar](int track) {
        if (!IsWindow(hwnd)) return;
        SetScrollTracking(hwnd, bar, true, track);
        send(hwnd, bar, SB_THUMBTRACK, track);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [sb, hwnd, bar] {
        if (!IsWindow(hwnd)) return;
        int track = sb->sliderPosition();
        SetScrollTracking(hwnd, bar, true, track);
        send(hwnd, bar, SB_THUMBPOSITION, track);
        if (!IsWindow(hwnd)) return;
        SetScrollTracking(hwnd, bar, false, 0);
        send(hwnd, bar, SB_ENDSCROLL, 0);
        if (IsWindow(hwnd)) SyncWindowScrollBar(hwnd, bar, sb);
    });
    SyncWindowScrollBar(hwnd, bar, sb);
    return sb;
}

void win32::SyncWindowScrollBar(HWND hwnd, int bar, QScrollBar* sb) {
    ScrollBarState s;
    if (!GetWindowScrollBar(hwnd, bar, &s)) return;
    sb->setRange(s.min, MaxScrollPos(s));
    int page = s.page > 0 ? static_cast<int>(s.page) : std::max(1, (s.max - s.min) / 10);
    sb->setPageStep(page);
    sb->setSingleStep(1);
    if (!sb->isSliderDown()) {
        sb->setSliderPosition(s.pos);
        sb->setValue(s.pos);
    }
    sb->setEnabled(s.disabledArrows != ESB_DISABLE_BOTH && ScrollRangeUseful(s));
}
