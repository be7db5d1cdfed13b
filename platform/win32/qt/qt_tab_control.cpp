// Native widget of the "SysTabControl32" class: a QTabBar along the top of a frame drawn around the
// display area. The widget is masked to the tab row, the frame and its own child windows, so the
// windows placed over the display area (property pages) show and take the mouse. The bar never
// changes its tab by itself: clicks and arrow keys go to the control, which may be refused by the
// parent, and the bar then shows the control's selection.
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"
#include "gdi/image_lists.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace win32 {

namespace {

// Shows a tab control as a QTabBar with a painted frame and a widget mask, and sends the user's
// input back to the control. TabBar hands clicks and arrow keys to the control without selecting
// anything, and TabControlWidget::syncFromState reads items, selection and enabled state back. Row
// height and frame width come from metrics(), which the layout, the painting and the mask share,
// so the three agree. Child windows that come, go, move or change visibility lead to a new mask
// through event() and eventFilter().
class TabBar : public QTabBar {
public:
    TabBar(HWND hwnd, QWidget* parent) : QTabBar(parent), hwnd_(hwnd) {
        setDrawBase(false);
        setExpanding(false);
        setUsesScrollButtons(true);  // a row of more tabs than fit scrolls, as the native control does
    }

protected:
    // QTabBar's own handler is not called, since it would select the tab at once. tabAt gives -1
    // beside the tabs, and such a press is swallowed without a click.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            int index = tabAt(event->pos());
            if (index >= 0) TabUserClicked(hwnd_, index);
        }
        event->accept();
    }
    // Moves and releases stay away from QTabBar too, as it has not seen the press they belong to.
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    // QTabBar would change the current tab on a wheel turn; ignoring the event passes it to the
    // parent widget instead.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            TabUserKey(hwnd_, event->key() == Qt::Key_Left ? VK_LEFT : VK_RIGHT);
            event->accept();
            return;
        }
        if (!ForwardDialogKey(hwnd_, event, true, false)) event->ignore();
    }
    void focusInEvent(QFocusEvent* event) override {
        ControlUserFocused(hwnd_);
        QTabBar::focusInEvent(event);
    }
    // With false Qt does not move the focus on Tab but delivers the key to keyPressEvent, where
    // ForwardDialogKey gets it.
    bool focusNextPrevChild(bool) override { return false; }

private:
    HWND hwnd_;
};

class TabControlWidget : public QWidget, public NativeControl {
public:
    TabControlWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        bar_ = new TabBar(hwnd, this);
        setFocusProxy(bar_);
        if (StyleOf(hwnd) & TCS_FOCUSNEVER) bar_->setFocusPolicy(Qt::NoFocus);
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        int count = static_cast<int>(SendMessageA(hwnd_, TCM_GETITEMCOUNT, 0, 0));
        auto imageList = static_cast<uint32_t>(SendMessageA(hwnd_, TCM_GETIMAGELIST, 0, 0));
        // Adding, removing and selecting tabs would otherwise emit currentChanged for changes that
        // come from the control itself.
        QSignalBlocker block(bar_);
        while (bar_->count() > count) bar_->removeTab(bar_->count() - 1);
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT | TCIF_STATE | TCIF_IMAGE;
            item.dwStateMask = TCIS_HIGHLIGHTED;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(hwnd_, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            QString label = ControlTextToQt(text);
            // Tabs are appended in order, so tab i exists after this step: with 2 tabs and 4
            // items, 0 and 1 are updated, 2 and 3 added. An unchanged text is not set again.
            if (i >= bar_->count())
                bar_->addTab(label);
            else if (bar_->tabText(i) != label)
                bar_->setTabText(i, label);
            QImage image = imageList && item.iImage >= 0 ? ImageListImage(imageList, item.iImage) : QImage();
            // The icon is set even when there is no image, so that one from an earlier pass is
            // cleared.
            bar_->setTabIcon(i, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
            bool highlighted = (item.dwState & TCIS_HIGHLIGHTED) != 0;
            // An invalid QColor gives the tab its normal palette colour back when the highlight
            // ends.
            bar_->setTabTextColor(i, highlighted ? palette().color(QPalette::Highlight) : QColor());
        }
        int selected = static_cast<int>(SendMessageA(hwnd_, TCM_GETCURSEL, 0, 0));
        // With no selection in the control (-1) the bar keeps its current tab.
        if (selected >= 0 && selected != bar_->currentIndex()) bar_->setCurrentIndex(selected);
        setEnabled(IsWindowEnabled(hwnd_));
        layoutParts();
        // Moves Qt's focus to the bar when the control already has the focus; a bar set to NoFocus
        // by TCS_FOCUSNEVER is left out.
        if (GetFocus() == hwnd_ && !bar_->hasFocus() && bar_->focusPolicy() != Qt::NoFocus) bar_->setFocus();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutParts(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = frameRect();
        frame.tabBarSize = bar_->sizeHint();
        frame.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
            auto* child = static_cast<QChildEvent*>(event)->child();
            // bar_ is still null while the constructor creates the bar, which already announces
            // itself as a child here; updateMask tests for that as well.
            if (bar_ && child && child->isWidgetType() && child != bar_) child->installEventFilter(this);
            updateMask();
        }
        return QWidget::event(event);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: updateMask(); break;
        default: break;
        }
        // The filter just watches: false lets the child handle its event as usual.
        return false;
    }

private:
    // The control's own geometry: the tab row's height and the frame's width.
    void metrics(int* row, int* border) const {
        // An empty rectangle comes back as the display area's offsets: left is the border, top is
        // the row plus the border. A result of left 4 and top 25 gives border 4 and row 21.
        RECT r{0, 0, 0, 0};
        SendMessageA(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        *border = r.left;
        *row = r.top - r.left;
    }
    QRect frameRect() const {
        int row = 0, border = 0;
        metrics(&row, &border);
        return QRect(0, row, width(), std::max(0, height() - row));
    }
    void layoutParts() {
        if (!IsWindow(hwnd_)) return;
        int row = 0, border = 0;
        metrics(&row, &border);
        // The bar starts and ends one border inside the widget: width 300 with border 4 and row 21
        // gives 4,0 sized 292 by 21.
        bar_->setGeometry(border, 0, std::max(0, width() - 2 * border), row);
        updateMask();
    }
    void updateMask() {
        if (!bar_ || !IsWindow(hwnd_)) return;
        int row = 0, border = 0;
        metrics(&row, &border);
        QRect frame = frameRect();
        QRegion region(bar_->geometry());
        // Adds the frame as a ring by taking its inside away. The inside stays out of the mask, so
        // drawing and mouse input there belong to whatever lies under the widget.
        region += QRegion(frame) - QRegion(frame.adjusted(border, border, -border, -border));
        // Hidden children add no area, so switching pages needs the Show and Hide events that
        // eventFilter watches.
        for (QObject* o : children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != bar_ && w->isVisible()) region += w->geometry();
        setMask(region);
    }

    HWND hwnd_;
    TabBar* bar_ = nullptr;
};

QWidget* createTabWidget(HWND hwnd, QWidget* parent) {
    auto* w = new TabControlWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kTabControlWidgets(kTabControlClass, createTabWidget);

}  // namespace

}  // namespace win32
