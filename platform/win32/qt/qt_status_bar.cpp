// Native widget of the "msctls_statusbar32" class: a row of labels placed at the control's part
// rectangles (one across the bar in simple mode), sunken unless SBT_NOBORDERS, raised with
// SBT_POPOUT, with a size grip for SBARS_SIZEGRIP.
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"

#include <QLabel>
#include <QSizeGrip>

#include <vector>

namespace win32 {

namespace {

// Keeps a row of labels in step with the parts of a status bar, reading text, style and place back
// from the control by messages instead of storing them here. createStatusWidget builds the widget,
// hands it to TrackNativeControl and runs the first syncFromState; a resize runs it again. A pass
// first matches the number of labels to the parts, then fills them in order, and places the size
// grip last.
class StatusBarWidget : public QWidget, public NativeControl {
public:
    StatusBarWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        if (StyleOf(hwnd) & SBARS_SIZEGRIP) grip_ = new QSizeGrip(this);
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        bool simple = SendMessageA(hwnd_, SB_ISSIMPLE, 0, 0) != 0;
        size_t count = simple ? 1 : static_cast<size_t>(SendMessageA(hwnd_, SB_GETPARTS, 0, 0));
        // Surplus labels go from the end, so a change from three parts to simple mode keeps
        // labels_[0] and reuses it.
        while (labels_.size() > count) {
            delete labels_.back();
            labels_.pop_back();
        }
        while (labels_.size() < count) {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->show();
            labels_.push_back(label);
        }
        for (size_t i = 0; i < count; ++i) {
            WPARAM part = simple ? SB_SIMPLEID : static_cast<WPARAM>(i);
            LRESULT info = SendMessageA(hwnd_, SB_GETTEXTLENGTHA, part, 0);
            // The low word is the length without the terminator, so one more byte is reserved for
            // it and cut off afterwards: "Ready" takes 6 bytes and keeps 5.
            std::string text(LOWORD(static_cast<uintptr_t>(info)) + 1, '\0');
            SendMessageA(hwnd_, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
            text.resize(LOWORD(static_cast<uintptr_t>(info)));
            WORD type = HIWORD(static_cast<uintptr_t>(info));
            int alignment = 0;
            QLabel* label = labels_[i];
            label->setText(ControlTextToQt(StatusPartDisplayText(text, &alignment)));
            label->setAlignment(Qt::AlignVCenter |
                                (alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft));
            int shadow = (type & SBT_POPOUT) ? QFrame::Raised : QFrame::Sunken;
            label->setFrameStyle((type & SBT_NOBORDERS) ? QFrame::NoFrame : (QFrame::Panel | shadow));
            RECT r;
            SendMessageA(hwnd_, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
            // The top moves down by 2 while the bottom edge stays: a part of 0,0,100,20 gives a
            // label at 0,2 sized 98 by 18.
            label->setGeometry(r.left, r.top + 2, r.right - r.left - 2, r.bottom - r.top - 2);
        }
        if (grip_) {
            // A bar of 200 by 22 gets a grip of 20 at 180,2; a height below 2 gives size 0. Labels
            // made later stack above it, hence the raise.
            int size = std::max(0, height() - 2);
            grip_->setGeometry(width() - size, height() - size, size, size);
            grip_->raise();
        }
        setEnabled(IsWindowEnabled(hwnd_));
    }

    const std::vector<QLabel*>& labels() const { return labels_; }

protected:
    void resizeEvent(QResizeEvent*) override { syncFromState(); }

private:
    HWND hwnd_;
    QSizeGrip* grip_ = nullptr;
    std::vector<QLabel*> labels_;
};

QWidget* createStatusWidget(HWND hwnd, QWidget* parent) {
    auto* w = new StatusBarWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kStatusBarWidgets(kStatusBarClass, createStatusWidget);

}  // namespace

}  // namespace win32
