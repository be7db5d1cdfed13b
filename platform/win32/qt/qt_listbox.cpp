// Native widget of the "ListBox" class: a QListWidget showing the items, the selection kind, the
// selection and the top item; owner-drawn lists paint through WM_DRAWITEM. Selections and double
// clicks of the user reach the control, which notifies; with LBS_WANTKEYBOARDINPUT the navigation
// keys go to the control so that its owner hears WM_VKEYTOITEM.
#include "qt/qt_internal.h"

#include "user/listbox_internal.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QListWidget>
#include <QStringList>

#include <algorithm>

namespace win32 {

namespace {

// Copies the control's ListBoxState into the rows of the widget and hands the user's choices back
// to the control. State flows in through syncFromState, which sets mode, rows, selection, caret,
// top row and horizontal range in that order, since the later steps address rows by index. User
// input flows out through the two signal handlers and keyPressEvent. The flag syncing_ separates
// the directions: while it is set, selection changes made by the sync are not reported as the
// user's.
class ListBoxWidget : public QListWidget, public NativeControl {
public:
    ListBoxWidget(HWND hwnd, QWidget* parent) : QListWidget(parent), hwnd_(hwnd) {
        if (ListOwnerDrawn(hwnd)) setItemDelegate(CreateOwnerDrawDelegate(hwnd, ODT_LISTBOX, this));
        setUniformItemSizes(!(StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE));
        // A line wider than the list is cut at the edge, as the system's list box does, not elided.
        setTextElideMode(Qt::ElideNone);
        // The signal also fires for setSelected calls made by syncFromState, so those are filtered
        // out first. Qt gives no row order for selectedItems, hence the sort before the rows are
        // reported.
        connect(this, &QListWidget::itemSelectionChanged, this, [this] {
            if (syncing_) return;
            std::vector<int> rows;
            for (QListWidgetItem* item : selectedItems()) rows.push_back(row(item));
            std::sort(rows.begin(), rows.end());
            ListBoxUserSelected(hwnd_, rows, currentRow());
        });
        connect(this, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { ListBoxUserDoubleClick(hwnd_, row(item)); });
    }

    void syncFromState() override {
        ListBoxState* s = ListBoxStateOf(hwnd_);
        if (!s) return;
        syncing_ = true;
        switch (ListSelectionKind(hwnd_)) {
        case ListSelection::Single: setSelectionMode(QAbstractItemView::SingleSelection); break;
        case ListSelection::Multiple: setSelectionMode(QAbstractItemView::MultiSelection); break;
        case ListSelection::Extended: setSelectionMode(QAbstractItemView::ExtendedSelection); break;
        case ListSelection::None: setSelectionMode(QAbstractItemView::NoSelection); break;
        }
        syncItems(s);
        std::vector<int> selected = ListBoxSelection(s);
        // Rows that already agree are left alone, so an unchanged selection causes no signals or
        // repaints here.
        for (int i = 0; i < count(); ++i) {
            bool want = std::find(selected.begin(), selected.end(), i) != selected.end();
            if (item(i)->isSelected() != want) item(i)->setSelected(want);
        }
        // In a single-selection list the caret follows the current item when that index is valid.
        // Otherwise, and for the other kinds, the separate caret index is used.
        int caret = ListSelectionKind(hwnd_) == ListSelection::Single && s->items.valid(s->current) ? s->current : s->caret;
        // NoUpdate moves the current row without touching the selection that was just set.
        if (s->items.valid(caret) && currentRow() != caret) setCurrentRow(caret, QItemSelectionModel::NoUpdate);
        // The list is scrolled here only when the top differs from the one last applied, so a sync
        // for another reason does not pull the view back.
        if (s->top != shownTop_ && s->items.valid(s->top)) scrollToItem(item(s->top), QAbstractItemView::PositionAtTop);
        shownTop_ = s->top;
        setEnabled(IsWindowEnabled(hwnd_));
        if (GetFocus() == hwnd_ && !hasFocus()) setFocus();
        // The extent is kept in the widget because resizeEvent and updateGeometries need it
        // outside a sync.
        extent_ = s->horizontalExtent;
        followHorizontalExtent();
        syncing_ = false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (ForwardDialogKey(hwnd_, event, true, false)) return;
        if (StyleOf(hwnd_) & LBS_WANTKEYBOARDINPUT) {
            int vk = 0;
            switch (event->key()) {
            case Qt::Key_Up: vk = VK_UP; break;
            case Qt::Key_Down: vk = VK_DOWN; break;
            case Qt::Key_Home: vk = VK_HOME; break;
            case Qt::Key_End: vk = VK_END; break;
            case Qt::Key_PageUp: vk = VK_PRIOR; break;
            case Qt::Key_PageDown: vk = VK_NEXT; break;
            default: break;
            }
            if (vk) {
                // The key goes to the control instead of QListWidget, so the row does not move
                // twice. Keys without a mapping above keep vk at 0 and get the toolkit's own
                // handling.
                SendMessageA(hwnd_, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
                event->accept();
                return;
            }
        }
        QListWidget::keyPressEvent(event);
    }
    // Returning false keeps Qt from moving the focus on Tab by its own order.
    bool focusNextPrevChild(bool) override { return false; }

    void resizeEvent(QResizeEvent* event) override {
        QListWidget::resizeEvent(event);
        followHorizontalExtent();
    }

    // The base class works out the scroll range from the contents, so the range from the extent
    // has to be set again after it. With an extent of 300 and a viewport of 200 the range becomes
    // 0 to 100.
    void updateGeometries() override {
        QListWidget::updateGeometries();
        if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            horizontalScrollBar()->setRange(0, std::max(0, extent_ - viewport()->width()));
    }

private:
    // As the system's list box: it scrolls sideways only as far as its horizontal extent reaches
    // beyond its width (WS_HSCROLL and LB_SETHORIZONTALEXTENT), never for the texts alone.
    void followHorizontalExtent() {
        const bool scrolls = (StyleOf(hwnd_) & WS_HSCROLL) && extent_ > viewport()->width();
        const Qt::ScrollBarPolicy policy = scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
        if (scrolls) horizontalScrollBar()->setRange(0, std::max(0, extent_ - viewport()->width()));
    }

    // Replaces just the stretch of rows that differs. With A B C D shown and A X D wanted, one row
    // agrees at the front and one at the back, so rows 2 and 1 are removed and X is inserted at
    // row 1. A list without strings compares empty texts, so there the number of rows decides.
    void syncItems(const ListBoxState* s) {
        const bool strings = ListHasStrings(hwnd_);
        const auto wanted = [&](int i) { return strings ? ControlTextToQt(s->items.at(i).text) : QString(); };
        const int shown = count(), want = s->items.count();
        const AgreeingEnds ends = FindAgreeingEnds(shown, want, [&](int at, int of) { return item(at)->text() == wanted(of); });
        if (ends.front == shown && ends.front == want) return;
        // Going backwards keeps the remaining indices valid, and takeItem passes ownership to the
        // caller, hence the delete.
        for (int i = shown - ends.back - 1; i >= ends.front; --i) delete takeItem(i);
        QStringList added;
        for (int i = ends.front; i < want - ends.back; ++i) added << wanted(i);
        if (!added.isEmpty()) insertItems(ends.front, added);
        // Changed rows can shift the view, so forgetting the shown top makes syncFromState apply
        // the state's top again.
        shownTop_ = -1;
    }

    HWND hwnd_;
    bool syncing_ = false;
    int shownTop_ = -1;
    int extent_ = 0;
};

QWidget* createListBoxWidget(HWND hwnd, QWidget* parent) {
    auto* w = new ListBoxWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, WM_CTLCOLORLISTBOX);
    // The first sync fills the widget from whatever the control already holds, without waiting for
    // its next change.
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kListBoxWidgets(kListBoxClass, createListBoxWidget);

}  // namespace

}  // namespace win32
