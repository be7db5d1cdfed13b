// Native widget of the "ToolbarWindow32" class: a QToolButton at each button's place, showing its
// image from the tool bar's bitmaps (light grey, the classic button face, taken as transparent),
// pressed while checked (a plain button as well as a check button), disabled and hidden as the
// control says. Clicks go to the control; when the mouse rests on a button the control's tooltip
// is asked for the tip.
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"
#include "gdi/gdi_internal.h"

#include <QEvent>
#include <QFrame>
#include <QPixmap>
#include <QToolButton>

#include <vector>

namespace win32 {

namespace {

QIcon iconOf(HWND toolbar, int image) {
    RECT source;
    HBITMAP bitmap = ToolbarImage(toolbar, image, &source);
    GdiObject* object = bitmap ? FindGdiObject(bitmap, GdiType::Bitmap) : nullptr;
    if (!object) return QIcon();
    QImage part = object->bitmap.image
                      .copy(source.left, source.top, source.right - source.left, source.bottom - source.top)
                      .convertToFormat(QImage::Format_ARGB32);
    const QRgb face = qRgb(192, 192, 192);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (face & 0xFFFFFF)) line[x] = 0;
    }
    return QIcon(QPixmap::fromImage(part));
}

class ToolbarWidget : public QWidget, public NativeControl {
public:
    ToolbarWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {}

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        int count = static_cast<int>(SendMessageA(hwnd_, TB_BUTTONCOUNT, 0, 0));
        // Parts go later: the one being clicked may be the sender of the signal running now.
        while (static_cast<int>(parts_.size()) > count) {
            discard(parts_.back());
            parts_.pop_back();
        }
        for (int i = 0; i < count; ++i) {
            TBBUTTON b;
            SendMessageA(hwnd_, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
            bool separator = (b.fsStyle & TBSTYLE_SEP) != 0;
            QWidget* part = i < static_cast<int>(parts_.size()) ? parts_[static_cast<size_t>(i)] : nullptr;
            bool isButton = part && qobject_cast<QToolButton*>(part);
            if (part && isButton == separator) {
                discard(part);
                part = nullptr;
            }
            if (!part) part = separator ? makeSeparator() : makeButton();
            if (i < static_cast<int>(parts_.size()))
                parts_[static_cast<size_t>(i)] = part;
            else
                parts_.push_back(part);
            RECT r;
            bool shown = SendMessageA(hwnd_, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != 0;
            // A separator of a column runs across it.
            if (auto* line = qobject_cast<QFrame*>(part))
                line->setFrameShape(r.right - r.left > r.bottom - r.top ? QFrame::HLine : QFrame::VLine);
            part->setVisible(shown);
            if (shown) part->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (auto* button = qobject_cast<QToolButton*>(part)) {
                button->setProperty("index", i);
                button->setIcon(iconOf(hwnd_, b.iBitmap));
                button->setCheckable((b.fsStyle & TBSTYLE_CHECK) != 0);
                button->setChecked((b.fsState & TBSTATE_CHECKED) != 0);
                // A plain button that is checked (the current tool of a palette) shows pressed.
                button->setDown((b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0 && !(b.fsStyle & TBSTYLE_CHECK));
                button->setEnabled((b.fsState & TBSTATE_ENABLED) != 0);
                button->setAutoRaise((StyleOf(hwnd_) & TBSTYLE_FLAT) != 0);
            }
        }
        setEnabled(IsWindowEnabled(hwnd_));
    }

    QToolButton* buttonAt(int index) const {
        return index >= 0 && index < static_cast<int>(parts_.size())
                   ? qobject_cast<QToolButton*>(parts_[static_cast<size_t>(index)])
                   : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            ToolbarUserHover(hwnd_, watched->property("index").toInt());
            return true;
        }
        // The tip was shown without a widget to follow, so nothing else takes it away once the
        // mouse has moved on to another window.
        if (event->type() == QEvent::Leave) ToolbarUserLeave(hwnd_);
        return false;
    }

private:
    static void discard(QWidget* part) {
        part->hide();
        part->deleteLater();
    }
    QWidget* makeButton() {
        auto* b = new QToolButton(this);
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
        HWND hwnd = hwnd_;
        connect(b, &QToolButton::clicked, this, [hwnd, b] { ToolbarUserClicked(hwnd, b->property("index").toInt()); });
        b->show();
        return b;
    }
    QWidget* makeSeparator() {
        auto* line = new QFrame(this);
        line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        line->show();
        return line;
    }

    HWND hwnd_;
    std::vector<QWidget*> parts_;
};

QWidget* createToolbarWidget(HWND hwnd, QWidget* parent) {
    auto* w = new ToolbarWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kToolbarWidgets(kToolbarClass, createToolbarWidget);

}  // namespace

}  // namespace win32
