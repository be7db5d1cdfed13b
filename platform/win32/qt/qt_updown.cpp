// Native widget of the "msctls_updown32" class: two arrow buttons, stacked (left and right with
// UDS_HORZ), in the manner of a spin box's arrows. Pressing one steps the control, releasing it ends
// the action; the buddy window shows the result itself. With UDS_ARROWKEYS the Up and Down keys in
// the buddy's widget step too (its widget keeps them otherwise).
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"

#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>

namespace win32 {

namespace {

class UpDownWidget : public QWidget, public NativeControl {
public:
    UpDownWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        bool horizontal = (StyleOf(hwnd) & UDS_HORZ) != 0;
        up_ = arrow(horizontal ? Qt::RightArrow : Qt::UpArrow, true);
        down_ = arrow(horizontal ? Qt::LeftArrow : Qt::DownArrow, false);
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        setEnabled(IsWindowEnabled(hwnd_));
        auto buddy = static_cast<HWND>(SendMessageA(hwnd_, UDM_GETBUDDY, 0, 0));
        QWidget* buddyWidget = buddy ? WidgetOf(buddy) : nullptr;
        if (buddyWidget != watched_.data()) {
            if (watched_) watched_->removeEventFilter(this);
            watched_ = buddyWidget;
            if (buddyWidget) buddyWidget->installEventFilter(this);
        }
    }

    QToolButton* upArrow() const { return up_; }
    QToolButton* downArrow() const { return down_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !(StyleOf(hwnd_) & UDS_ARROWKEYS)) return false;
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        UpDownUserStep(hwnd_, key == Qt::Key_Up);
        UpDownUserReleased(hwnd_);
        return true;
    }
    void resizeEvent(QResizeEvent*) override {
        if (StyleOf(hwnd_) & UDS_HORZ) {
            down_->setGeometry(0, 0, width() / 2, height());
            up_->setGeometry(width() / 2, 0, width() - width() / 2, height());
        } else {
            up_->setGeometry(0, 0, width(), height() / 2);
            down_->setGeometry(0, height() / 2, width(), height() - height() / 2);
        }
    }

private:
    QToolButton* arrow(Qt::ArrowType type, bool up) {
        auto* b = new QToolButton(this);
        b->setArrowType(type);
        b->setFocusPolicy(Qt::NoFocus);
        HWND hwnd = hwnd_;
        connect(b, &QToolButton::pressed, this, [hwnd, up] { UpDownUserStep(hwnd, up); });
        connect(b, &QToolButton::released, this, [hwnd] { UpDownUserReleased(hwnd); });
        return b;
    }

    HWND hwnd_;
    QPointer<QWidget> watched_;  // the buddy's widget
    QToolButton* up_;
    QToolButton* down_;
};

QWidget* createUpDownWidget(HWND hwnd, QWidget* parent) {
    auto* w = new UpDownWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kUpDownWidgets(kUpDownClass, createUpDownWidget);

}  // namespace

}  // namespace win32
