// Native widget of the "msctls_progress32" class: a QProgressBar showing the control's range and
// position, horizontal or (PBS_VERTICAL) vertical, without a percentage text.
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"

#include <QProgressBar>

namespace win32 {

namespace {

class ProgressWidget : public QProgressBar, public NativeControl {
public:
    ProgressWidget(HWND hwnd, QWidget* parent) : QProgressBar(parent), hwnd_(hwnd) {
        setTextVisible(false);
        setOrientation((StyleOf(hwnd) & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        PBRANGE range;
        SendMessageA(hwnd_, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        setRange(range.iLow, range.iHigh);
        setValue(static_cast<int>(SendMessageA(hwnd_, PBM_GETPOS, 0, 0)));
        setEnabled(IsWindowEnabled(hwnd_));
    }

private:
    HWND hwnd_;
};

QWidget* createProgressWidget(HWND hwnd, QWidget* parent) {
    auto* w = new ProgressWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kProgressWidgets(kProgressClass, createProgressWidget);

}  // namespace

}  // namespace win32
