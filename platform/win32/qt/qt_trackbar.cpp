// Native widget of the "msctls_trackbar32" class: a QSlider with the control's range, steps and
// ticks (vertical ones with the minimum at the top). Its actions go to the control, which moves
// and notifies the parent; the slider then shows where the control is.
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"

#include <QKeyEvent>
#include <QSlider>

namespace win32 {

namespace {

// Shows a track bar's range, steps, ticks and position on a QSlider and turns the slider's actions
// into TB_ codes for the control. syncFromState copies from control to slider with syncing_ set;
// onAction goes the other way and then reads the position back, so both end at the same place. A
// drag sends TB_THUMBTRACK as it moves, and the release sends TB_THUMBPOSITION followed by
// TB_ENDTRACK.
class TrackBarWidget : public QSlider, public NativeControl {
public:
    TrackBarWidget(HWND hwnd, QWidget* parent)
        : QSlider((StyleOf(hwnd) & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(hwnd) {
        // Qt puts the minimum of a vertical slider at the bottom. Inverting the appearance moves
        // it to the top, and inverting the controls makes the Down key add, which onAction reports
        // as TB_LINEDOWN.
        setInvertedAppearance(orientation() == Qt::Vertical);
        setInvertedControls(orientation() == Qt::Vertical);
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { onAction(action); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            TrackBarUserAction(hwnd_, TB_THUMBPOSITION, sliderPosition());
            TrackBarUserAction(hwnd_, TB_ENDTRACK, 0);
        });
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        syncing_ = true;
        DWORD style = StyleOf(hwnd_);
        int min = static_cast<int>(SendMessageA(hwnd_, TBM_GETRANGEMIN, 0, 0));
        int max = static_cast<int>(SendMessageA(hwnd_, TBM_GETRANGEMAX, 0, 0));
        // The range goes first because setValue clamps to it: with an old range of 0 to 10, a
        // position of 50 would end as 10.
        setRange(min, max);
        setSingleStep(static_cast<int>(SendMessageA(hwnd_, TBM_GETLINESIZE, 0, 0)));
        setPageStep(static_cast<int>(SendMessageA(hwnd_, TBM_GETPAGESIZE, 0, 0)));
        // While the user holds the handle its place is left alone, so a sync during a drag does
        // not pull it away.
        if (!isSliderDown()) setValue(static_cast<int>(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)));
        if (style & TBS_NOTICKS)
            setTickPosition(NoTicks);
        else if (style & TBS_BOTH)
            setTickPosition(TicksBothSides);
        else
            setTickPosition((style & TBS_TOP) ? TicksAbove : TicksBelow);
        int frequency = TrackBarTicFrequency(hwnd_);
        // Without a frequency the interval spans the whole range, 100 for 0 to 100, as Qt would
        // choose its own for 0. An empty range gives 1.
        setTickInterval(frequency > 0 ? frequency : std::max(1, max - min));
        setEnabled(IsWindowEnabled(hwnd_));
        syncing_ = false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (ForwardDialogKey(hwnd_, event, true, false)) return;
        QSlider::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        ControlUserFocused(hwnd_);
        QSlider::focusInEvent(event);
    }

private:
    void onAction(int action) {
        if (syncing_) return;
        int code;
        switch (action) {
        case SliderSingleStepAdd: code = TB_LINEDOWN; break;
        case SliderSingleStepSub: code = TB_LINEUP; break;
        case SliderPageStepAdd: code = TB_PAGEDOWN; break;
        case SliderPageStepSub: code = TB_PAGEUP; break;
        case SliderToMinimum: code = TB_TOP; break;
        case SliderToMaximum: code = TB_BOTTOM; break;
        // Qt has already updated sliderPosition when it emits the action, so this is the new
        // place. TB_ENDTRACK waits for the release.
        case SliderMove: TrackBarUserAction(hwnd_, TB_THUMBTRACK, sliderPosition()); return;
        default: return;
        }
        TrackBarUserAction(hwnd_, code, 0);
        // The parent may destroy the control while handling the notice, so the window is tested
        // before each further call.
        if (IsWindow(hwnd_)) TrackBarUserAction(hwnd_, TB_ENDTRACK, 0);
        // Qt applies the step itself after this signal: it lands where the control went.
        if (IsWindow(hwnd_)) setSliderPosition(static_cast<int>(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)));
    }

    HWND hwnd_;
    bool syncing_ = false;
};

QWidget* createTrackBarWidget(HWND hwnd, QWidget* parent) {
    auto* w = new TrackBarWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kTrackBarWidgets(kTrackBarClass, createTrackBarWidget);

}  // namespace

}  // namespace win32
