// Native widget of the "SysListView32" class: a QTreeWidget used as a flat list with one column per
// list view column (its header shows the list view's header child: titles, widths, alignment), the
// items' texts, small icons, check boxes, selection and focus. The widget changes nothing by
// itself: presses, releases, double clicks, drags, keys, title clicks and divider drags go to the
// controls, which notify in the system's order and then have the widget show the outcome.
#include "qt/qt_internal.h"

#include "comctl/listview_internal.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QBrush>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace win32 {

namespace {

// Shows a list view's state in tree rows and turns mouse, key and header input into calls on the
// control. syncFromState takes the columns first, then the items, the top row and the label
// editor, because the later steps use the icon size and rows set up before. Rows carry the item's
// id under kIdRole, which lets them be matched after a reorder, and their indent under
// kIndentRole, which painting, hit testing and editor placement share. Mouse handlers find the
// item with itemAtPoint and keep the press in press_ for the moves and release that follow. The
// flag syncing_ stops nested syncs and keeps the sync's own column resizing from counting as a
// divider drag.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kIndentRole = Qt::UserRole + 2;  // pixels the first column's picture and text move in

// A row colour the list was given (LVM_SETTEXTCOLOR, LVM_SETTEXTBKCOLOR); none for the defaults.
QBrush listBrush(COLORREF colour) {
    // An empty brush leaves the cell without a colour of its own, so the palette's applies.
    if (colour == CLR_DEFAULT || colour == CLR_NONE) return QBrush();
    return QBrush(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

// Draws the first column of an indented item (LVIF_INDENT) that many pictures' widths further in.
class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Cells of other columns, and first cells without a positive indent, are painted unchanged.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int indent = index.column() == 0 ? index.data(kIndentRole).toInt() : 0;
        if (indent <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem moved = option;
        // The left edge stops at the right one, so a narrow column never gives an inverted
        // rectangle: with edges 0 and 49 and an indent of 64, left becomes 49.
        moved.rect.setLeft(std::min(moved.rect.right(), moved.rect.left() + indent));
        QStyledItemDelegate::paint(painter, moved, index);
    }
};

// Only the justification bits count; other header format flags are masked off, and whatever is
// neither right nor centred is aligned left.
Qt::Alignment alignmentOf(int fmt) {
    switch (fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case HDF_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

class ListViewWidget : public QTreeWidget, public NativeControl {
public:
    ListViewWidget(HWND hwnd, QWidget* parent) : QTreeWidget(parent), hwnd_(hwnd) {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setItemDelegate(new IndentingDelegate(this));
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        header()->setStretchLastSection(false);
        header()->setSectionsClickable(true);
        header()->setSectionsMovable(false);
        // Mouse events of the header arrive at its viewport, so the filter has to sit there for
        // eventFilter to see the release that ends a divider drag.
        header()->viewport()->installEventFilter(this);
        connect(header(), &QHeaderView::sectionClicked, this, [this](int index) {
            if (ListViewState* s = ListStateOf(hwnd_)) HeaderUserClick(s->header, index, 0);
        });
        // A drag emits this signal at many widths. Only the latest is noted here, and eventFilter
        // reports it once, when the button is released.
        connect(header(), &QHeaderView::sectionResized, this, [this](int index, int, int width) {
            if (syncing_) return;
            resizing_ = index;
            resizedTo_ = width;
        });
    }

    void syncFromState() override {
        ListViewState* s = ListStateOf(hwnd_);
        if (!s || syncing_) return;
        syncing_ = true;
        syncColumns(s);
        syncItems();
        // The state is looked up again because syncItems fetches texts through the control, and
        // the pointer taken before that may no longer hold.
        if ((s = ListStateOf(hwnd_))) {
            // The top row is also checked against the rows present, since syncItems can stop
            // before it has built them all.
            if (s->top != shownTop_ && ListValid(s, s->top) && s->top < topLevelItemCount())
                scrollToItem(topLevelItem(s->top), QAbstractItemView::PositionAtTop);
            shownTop_ = s->top;
            placeEditor(s);
        }
        setEnabled(IsWindowEnabled(hwnd_));
        if (GetFocus() == hwnd_ && !hasFocus()) setFocus();
        syncing_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == header()->viewport() && event->type() == QEvent::MouseButtonRelease && resizing_ >= 0) {
            int index = resizing_, width = resizedTo_;
            // The pending resize is cleared before the report, so one drag is reported once. The
            // sync after it sets the section to the width the header then holds, whatever the user
            // dragged it to.
            resizing_ = -1;
            if (ListViewState* s = ListStateOf(hwnd_)) HeaderUserResized(s->header, index, width);
            syncFromState();
        }
        return QTreeWidget::eventFilter(watched, event);
    }
    // The event is not passed to QTreeWidget, which would otherwise select rows itself. The focus
    // is moved and announced before the press is reported, and buttons other than left and right
    // do no more than that.
    void mousePressEvent(QMouseEvent* e) override {
        noteMouse(e);
        setFocus(Qt::MouseFocusReason);
        ControlUserFocused(hwnd_);
        bool right = e->button() == Qt::RightButton;
        if (!right && e->button() != Qt::LeftButton) return;
        UINT hit = 0;
        int sub = 0;
        int index = itemAtPoint(e->position().toPoint(), &hit, &sub);
        ListViewUserPress(hwnd_, index, sub, hit, right, keyFlags(e->modifiers()));
        // Remembers the item and part under the press, so the release names them even if the
        // pointer has since moved to another row.
        press_ = Press{true, index, sub, e->position().toPoint(), right};
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        noteMouse(e);
        if (deliverToCapture(e)) return;
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 right and
        // 4 down begins a drag, while 5 and 4 does not.
        if (!press_.active || (e->position().toPoint() - press_.at).manhattanLength() < QApplication::startDragDistance())
            return;
        // Ending the press here makes the drag begin once and keeps the later release from being
        // reported as a click.
        press_.active = false;
        if (press_.index >= 0) ListViewUserBeginDrag(hwnd_, press_.index, press_.right);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        noteMouse(e);
        // A release that went to the capturing window also ends the press, so the next move cannot
        // start a drag from it.
        if (deliverToCapture(e)) {
            press_.active = false;
            return;
        }
        bool right = e->button() == Qt::RightButton;
        // Releasing the other button leaves the press in place until its own button comes up.
        if (!press_.active || press_.right != right) return;
        press_.active = false;
        ListViewUserRelease(hwnd_, press_.index, press_.subItem, right, keyFlags(e->modifiers()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        noteMouse(e);
        // Qt sends a double click in place of the second press, so with no press active the
        // release after it is not reported.
        press_.active = false;
        UINT hit = 0;
        int sub = 0;
        int index = itemAtPoint(e->position().toPoint(), &hit, &sub);
        ListViewUserDoubleClick(hwnd_, index, sub, e->button() == Qt::RightButton);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (ForwardDialogKey(hwnd_, e, true, false)) return;
        // The modifier state is recorded before the message is sent, so a handler of WM_KEYDOWN
        // that asks for Shift or Control sees the state that came with this key.
        SetKeyDown(VK_SHIFT, e->modifiers() & Qt::ShiftModifier);
        SetKeyDown(VK_CONTROL, e->modifiers() & Qt::ControlModifier);
        int vk = VirtualKeyFromQt(e->key(), e->modifiers() & Qt::KeypadModifier);
        if (vk) SendMessageA(hwnd_, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        // The key is accepted even when it has no virtual key, which keeps Qt from offering it to
        // the parent widget.
        e->accept();
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    struct Press {
        bool active = false;
        int index = -1;
        int subItem = 0;
        QPoint at;
        bool right = false;
    };

    static UINT keyFlags(Qt::KeyboardModifiers m) {
        return ((m & Qt::ControlModifier) ? LVKF_CONTROL : 0) | ((m & Qt::ShiftModifier) ? LVKF_SHIFT : 0) |
               ((m & Qt::AltModifier) ? LVKF_ALT : 0);
    }

    // A window that took the mouse (the parent dragging the items after LVN_BEGINDRAG) gets the
    // moves and the release, as the system gives them to the capturing window.
    bool deliverToCapture(QMouseEvent* e) {
        // Without a capture, or with this control holding it, the result is false and the caller
        // goes on with its own handling.
        HWND capture = GetCapture();
        if (!capture || capture == hwnd_) return false;
        DeliverMouseEvent(hwnd_, viewport(), e);
        return true;
    }

    void noteMouse(QMouseEvent* e) {
        QPoint g = e->globalPosition().toPoint();
        NoteMousePosition(g.x(), g.y());
    }

    // The item and part under a viewport point, the way the control's hit test names them.
    int itemAtPoint(QPoint pos, UINT* hit, int* subItem) {
        *subItem = 0;
        QTreeWidgetItem* it = itemAt(pos);
        ListViewState* s = ListStateOf(hwnd_);
        if (!it || !s) {
            *hit = LVHT_NOWHERE;
            return -1;
        }
        int index = indexOfTopLevelItem(it);
        int column = columnAt(pos.x());
        bool full = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
        // Columns after the first count as part of the item only with full-row selection. Without
        // it, a point there is reported as no item at all.
        if (column > 0) {
            if (!full) {
                *hit = LVHT_NOWHERE;
                return -1;
            }
            *hit = LVHT_ONITEMLABEL;
            // The column's own subItem is reported rather than its position, since the two may
            // differ.
            if (column < static_cast<int>(s->columns.size())) *subItem = s->columns[static_cast<size_t>(column)].subItem;
            return index;
        }
        QRect r = visualItemRect(it);
        // From here x counts from the start of the item's content, past the indent. With check
        // boxes and a 16-pixel icon, x below 20 is the check box, below 40 the icon, and from 40
        // on the label. Without check boxes the icon ends at 20.
        int x = pos.x() - r.left() - it->data(0, kIndentRole).toInt();
        int left = 2;
        if (s->exStyle & LVS_EX_CHECKBOXES) {
            if (x < left + 18) {
                *hit = LVHT_ONITEMSTATEICON;
                return index;
            }
            left += 20;
        }
        if (!it->icon(0).isNull()) {
            if (x < left + iconSize().width() + 2) {
                *hit = LVHT_ONITEMICON;
                return index;
            }
        }
        *hit = LVHT_ONITEMLABEL;
        return index;
    }

    void syncColumns(ListViewState* s) {
        HeaderState* h = HeaderStateOf(s->header);
        // A list without columns still gets one, so that its items have a cell to be shown in.
        int count = std::max(1, static_cast<int>(s->columns.size()));
        if (columnCount() != count) setColumnCount(count);
        bool report = ListIsReport(hwnd_);
        setHeaderHidden(!ListHeaderShown(hwnd_));
        header()->setSectionsClickable(!(StyleOf(hwnd_) & LVS_NOSORTHEADER));
        for (int c = 0; c < count; ++c) {
            const HeaderItem* item = h && c < static_cast<int>(h->items.size()) ? &h->items[static_cast<size_t>(c)] : nullptr;
            QTreeWidgetItem* titles = headerItem();
            QString text = item ? ControlTextToQt(item->text) : QString();
            if (titles->text(c) != text) titles->setText(c, text);
            if (item) titles->setTextAlignment(c, alignmentOf(item->fmt));
            // In report view the header item gives the width. In the other views, or where the
            // header has no such item, the column takes the viewport's width.
            int width = report && item ? item->width : viewport()->width();
            if (header()->sectionSize(c) != width) header()->resizeSection(c, width);
        }
        int iw = 16, ih = 16;
        // The icon size has to be set before syncItems runs, which turns indents into pixels with
        // it.
        if (s->smallImages && ImageListSize(s->smallImages, &iw, &ih)) setIconSize(QSize(iw, ih));
        setSelectionMode((StyleOf(hwnd_) & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                          : QAbstractItemView::ExtendedSelection);
        setAllColumnsShowFocus(s->exStyle & LVS_EX_FULLROWSELECT);
    }

    void syncItems() {
        ListViewState* s = ListStateOf(hwnd_);
        if (!s) return;
        // Rows follow the items by id: existing rows are reused, moved rows taken and put back.
        std::vector<uint64_t> ids;
        for (const ListViewItem& item : s->items) ids.push_back(item.id);
        QHash<uint64_t, QTreeWidgetItem*> rows;
        for (int i = 0; i < topLevelItemCount(); ++i)
            rows.insert(topLevelItem(i)->data(0, kIdRole).toULongLong(), topLevelItem(i));
        // Deleting a row also takes it out of the tree. Its entry stays in the hash but is not
        // looked up again, because the loop below asks only for ids that are in the list.
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (std::find(ids.begin(), ids.end(), it.key()) == ids.end()) delete it.value();
        // Pictures are converted once per sync and shared by the items and subitems that use the
        // same image index.
        QHash<qint64, QIcon> icons;
        bool checks = (s->exStyle & LVS_EX_CHECKBOXES) != 0;
        int columns = std::max(1, static_cast<int>(s->columns.size()));
        for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
            QTreeWidgetItem* row = rows.value(ids[static_cast<size_t>(i)]);
            // Once pass i is done, rows 0 to i stand in their final order. With ids 1, 2, 3 shown
            // and 3, 1, 2 wanted, the first pass takes row 3 and puts it at 0, after which the
            // other two already match.
            if (row && topLevelItem(i) != row) takeTopLevelItem(indexOfTopLevelItem(row));
            if (!row) {
                row = new QTreeWidgetItem;
                row->setData(0, kIdRole, static_cast<qulonglong>(ids[static_cast<size_t>(i)]));
            }
            if (topLevelItem(i) != row) insertTopLevelItem(i, row);
            for (int c = 0; c < columns; ++c) {
                // ListItemText runs between these lookups, so the state and the item's index are
                // checked anew for each cell, and the fill stops if either has gone.
                if (!(s = ListStateOf(hwnd_)) || !ListValid(s, i)) return;
                int sub = c < static_cast<int>(s->columns.size()) ? s->columns[static_cast<size_t>(c)].subItem : 0;
                QString text = ControlTextToQt(ListItemText(hwnd_, i, sub));
                if (row->text(c) != text) row->setText(c, text);
                HeaderState* h = HeaderStateOf(s->header);
                if (h && c < static_cast<int>(h->items.size()))
                    row->setTextAlignment(c, alignmentOf(h->items[static_cast<size_t>(c)].fmt));
            }
            // The reference to the item is taken only after the last text has been fetched,
            // because a change to the items meanwhile would leave an earlier one dangling.
            if (!(s = ListStateOf(hwnd_)) || !ListValid(s, i)) return;
            const ListViewItem& item = s->items[static_cast<size_t>(i)];
            row->setSizeHint(0, QSize(-1, s->itemHeight));
            // The indent counts picture widths: 2 with 16-pixel icons gives 32 pixels. Negative
            // values count as none.
            const int indent = std::max(0, item.indent) * iconSize().width();
            if (row->data(0, kIndentRole).toInt() != indent) row->setData(0, kIndentRole, indent);
            int image = item.image;
            QIcon icon;
            if (s->smallImages && image >= 0) {
                qint64 key = image;
                if (!icons.contains(key)) {
                    QImage picture = ImageListImage(s->smallImages, image);
                    // An image that cannot be had is stored as an empty icon, so it is not asked
                    // for again in this sync.
                    icons.insert(key, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
                }
                icon = icons.value(key);
            }
            row->setIcon(0, icon);
            // Subitems' pictures, where the list shows them.
            const bool subItemImages = (s->exStyle & LVS_EX_SUBITEMIMAGES) != 0;
            for (int c = 1; c < columns; ++c) {
                const int sub = c < static_cast<int>(s->columns.size()) ? s->columns[static_cast<size_t>(c)].subItem : 0;
                // Cell pictures are indexed by subitem, not by column. Subitem 0 is left out
                // because its picture is the item's own, and -1 stands for no picture.
                const int cellImage = subItemImages && sub > 0 && static_cast<size_t>(sub) < item.cells.size() ? item.cells[static_cast<size_t>(sub)].image : -1;
                QIcon cellIcon;
                if (s->smallImages && cellImage >= 0) {
                    const qint64 key = cellImage;
                    if (!icons.contains(key)) {
                        QImage picture = ImageListImage(s->smallImages, cellImage);
                        icons.insert(key, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
                    }
                    cellIcon = icons.value(key);
                }
                // The call is skipped when the cell has no icon and needs none. Other icons are
                // set anew, since QIcon offers no comparison of its pictures.
                if (cellIcon.isNull() != row->icon(c).isNull() || !cellIcon.isNull()) row->setIcon(c, cellIcon);
            }
            if (checks)
                row->setCheckState(0, ((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
            else if (row->data(0, Qt::CheckStateRole).isValid())
                row->setData(0, Qt::CheckStateRole, QVariant());
            bool selected = (item.state & LVIS_SELECTED) != 0;
            if (row->isSelected() != selected) row->setSelected(selected);
            // The drop target of a drag shows in the selection's colours, as the system's lists do.
            const bool dropTarget = (item.state & LVIS_DROPHILITED) != 0;
            const QBrush back = dropTarget ? palette().brush(QPalette::Highlight) : listBrush(s->textBackground);
            const QBrush fore = dropTarget ? palette().brush(QPalette::HighlightedText) : listBrush(s->textColor);
            for (int c = 0; c < columns; ++c) {
                if (row->background(c) != back) row->setBackground(c, back);
                if (row->foreground(c) != fore) row->setForeground(c, fore);
            }
            if (item.state & LVIS_FOCUSED)
                selectionModel()->setCurrentIndex(indexFromItem(row), QItemSelectionModel::NoUpdate);
        }
        while (topLevelItemCount() > static_cast<int>(ids.size())) delete takeTopLevelItem(topLevelItemCount() - 1);
    }

    void placeEditor(ListViewState* s) {
        if (!s->editor || !IsWindow(s->editor)) return;
        // The edited item is found by id, so the editor stays with it when items before it come or
        // go.
        int index = ListIndexOfId(s, s->editing);
        QTreeWidgetItem* it = index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr;
        if (!it) return;
        QRect r = visualItemRect(it);
        // Uses the same widths as itemAtPoint, so the editor starts where the label does: with
        // check boxes, a 16-pixel icon and no indent it begins 20 + 20 = 40 pixels into the row.
        int left = r.left() + it->data(0, kIndentRole).toInt() + ((s->exStyle & LVS_EX_CHECKBOXES) ? 20 : 0) +
                   (it->icon(0).isNull() ? 0 : iconSize().width() + 4);
        // Row rectangles are relative to the viewport, which lies below the header, while the
        // editor is placed relative to the whole widget.
        QPoint at = viewport()->mapTo(this, QPoint(left, r.top()));
        // The editor takes what is left of the first column but at least 80 pixels: a column of
        // 100 with the label at 40 leaves 60, so 80 is used.
        int width = std::max(80, header()->sectionSize(0) - (left - r.left()));
        RECT now;
        GetWindowRect(s->editor, &now);
        POINT origin{now.left, now.top};
        ScreenToClient(hwnd_, &origin);
        // The window is moved only on a real difference, so routine syncs do not disturb an editor
        // in use.
        if (origin.x != at.x() || origin.y != at.y() || now.right - now.left != width)
            MoveWindow(s->editor, at.x(), at.y(), width, r.height(), TRUE);
    }

    HWND hwnd_;
    bool syncing_ = false;
    int shownTop_ = -1;
    // Column whose divider is being dragged, or -1 when there is none; resizedTo_ has meaning only
    // while this is not negative.
    int resizing_ = -1;
    int resizedTo_ = 0;
    Press press_;
};

QWidget* createListViewWidget(HWND hwnd, QWidget* parent) {
    auto* w = new ListViewWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kListViewWidgets(kListViewClass, createListViewWidget);

}  // namespace

}  // namespace win32
