// Native widget of the "ScrollBar" class: a QScrollBar showing the control's range, page and
// position. What the user does becomes WM_HSCROLL / WM_VSCROLL through the control; the thumb then
// goes where the parent put the position (while dragging, it follows the mouse).
#include "qt/qt_internal.h"

#include "user/control_internal.h"

#include <QScrollBar>

namespace win32 {

namespace {

class ScrollBarWidget : public QScrollBar, public NativeControl {
public:
    ScrollBarWidget(HWND hwnd, QWidget* parent)
        : QScrollBar((StyleOf(hwnd) & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(hwnd) {
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { onAction(action); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            ScrollBarUserScrolled(hwnd_, SB_THUMBPOSITION, sliderPosition());
            if (IsWindow(hwnd_)) ScrollBarUserScrolled(hwnd_, SB_ENDSCROLL, 0);
        });
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        syncing_ = true;
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        SendMessageA(hwnd_, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
        int span = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
        setRange(info.nMin, std::max(info.nMin, info.nMax - span));
        setPageStep(info.nPage > 0 ? static_cast<int>(info.nPage) : 10);
        if (!isSliderDown()) setValue(info.nPos);
        setEnabled(IsWindowEnabled(hwnd_));
        syncing_ = false;
    }

private:
    void onAction(int action) {
        if (syncing_) return;
        int code;
        switch (action) {
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        case SliderMove: ScrollBarUserScrolled(hwnd_, SB_THUMBTRACK, sliderPosition()); return;
        default: return;
        }
        ScrollBarUserScrolled(hwnd_, code, 0);
        if (IsWindow(hwnd_)) ScrollBarUserScrolled(hwnd_, SB_ENDSCROLL, 0);
        // Qt would move the slider itself after this signal: it goes where the parent put it.
        if (IsWindow(hwnd_)) setSliderPosition(static_cast<int>(SendMessageA(hwnd_, SBM_GETPOS, 0, 0)));
    }

    HWND hwnd_;
    bool syncing_ = false;
};

QWidget* createScrollBarWidget(HWND hwnd, QWidget* parent) {
    auto* w = new ScrollBarWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, WM_CTLCOLORSCROLLBAR);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kScrollBarWidgets(kScrollBarClass, createScrollBarWidget);

}  // namespace

}  // namespace win32
