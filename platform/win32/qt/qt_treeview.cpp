// Native widget of the "SysTreeView32" class: a QTreeWidget mirroring the items (texts, images,
// expansion, selection, first visible row). The widget changes nothing by itself: clicks, double
// clicks, drags and keys go to the control, which decides, notifies its parent and then has the
// widget show the outcome, so a refused TVN_SELCHANGING or TVN_ITEMEXPANDING shows as refused.
// Each paint tells the parent through NM_CUSTOMDRAW (before and after the tree, and before and after
// each item when asked) on a DC over the widget's painter in the control's client coordinates; what
// the parent changes in the tree meanwhile is shown once the paint is over.
#include "qt/qt_internal.h"

#include "comctl/treeview_internal.h"
#include "gdi/window_surface.h"
#include "user/window_internal.h"

#include <algorithm>

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace win32 {

namespace {

// Mirrors the control's items in QTreeWidgetItems that carry their handle under kHandleRole, while
// items_ leads from a handle back to its item. syncFromState walks the tree with syncChildren,
// then sets the selection, the top row and the editor's place. Mouse and key handlers work out
// what was hit and pass it to the control; the outcome returns through a later sync. paintEvent
// fills pass_, which CustomDrawDelegate reads for the rows. Notices can change the tree or destroy
// the window, so nodes and state are looked up again after them.
constexpr int kHandleRole = Qt::UserRole + 1;

COLORREF colourOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// What the parent asked for in the paint under way.
struct CustomDrawPass {
    // True just while the base class paints the tree, so drawing at other times sends no item
    // notices.
    bool items = false;  // CDRF_NOTIFYITEMDRAW at the tree's pre-paint stage
    QPoint viewportAt;   // the viewport's place in the control's client area
    int viewportWidth = 0;
};

// Runs `notice` with a DC over the painter in the control's client coordinates.
template <class Notice>
LRESULT withClientDc(QPainter* painter, HWND hwnd, QPoint viewportAt, Notice notice) {
    painter->save();
    // A client point lands on the viewport point under it: with viewportAt at 2,2 the client point
    // 12,22 is drawn at 10,20.
    painter->translate(-viewportAt);
    // This stays the answer when no DC can be made, and the default drawing then goes ahead.
    LRESULT answer = CDRF_DODEFAULT;
    if (HDC dc = CreatePainterDC(painter, hwnd)) {
        answer = notice(dc);
        // The DC draws through the painter, so it is released before the painter's state is
        // restored.
        ReleasePainterDC(dc);
    }
    painter->restore();
    return answer;
}

// Each item's pre-paint and post-paint notices around its default drawing, in the colours the parent
// left in the notice.
class CustomDrawDelegate : public QStyledItemDelegate {
public:
    // The delegate does not own `pass`: it points into the widget, whose paintEvent updates it for
    // each paint.
    CustomDrawDelegate(HWND hwnd, const CustomDrawPass* pass, QObject* parent)
        : QStyledItemDelegate(parent), hwnd_(hwnd), pass_(pass) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!pass_->items || !IsWindow(hwnd_)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        auto item = static_cast<HTREEITEM>(index.data(kHandleRole).toUInt());
        const bool selected = option.state & QStyle::State_Selected;
        UINT state = 0;
        if (selected) state |= CDIS_SELECTED;
        if (option.state & QStyle::State_HasFocus) state |= CDIS_FOCUS;
        if (option.state & QStyle::State_MouseOver) state |= CDIS_HOT;
        if (!(option.state & QStyle::State_Enabled)) state |= CDIS_DISABLED;
        // Picks the colour group by the row's state, so the colours offered to the parent are
        // those of a disabled, active or inactive row.
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active)  ? QPalette::Active
                                                                                   : QPalette::Inactive;
        // The starting colours are kept beside the ones the parent may change; comparing the two
        // later tells whether it did.
        const COLORREF shownText = colourOf(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const COLORREF shownBk = colourOf(option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
        COLORREF text = shownText, textBk = shownBk;
        const QPoint at = pass_->viewportAt;
        // QRect::bottom() is the last row of pixels while a RECT ends one past it: top 40 and
        // height 20 give bottom 59, hence the 1. The row spans the viewport's width, not just the
        // item's own rectangle.
        const RECT row{at.x(), option.rect.top() + at.y(), at.x() + pass_->viewportWidth, option.rect.bottom() + 1 + at.y()};
        const LRESULT answer = withClientDc(painter, hwnd_, at, [&](HDC dc) {
            return TreeCustomDrawItem(hwnd_, CDDS_ITEMPREPAINT, dc, item, row, state, &text, &textBk);
        });
        if (!(answer & CDRF_SKIPDEFAULT)) {
            QStyleOptionViewItem shown(option);
            const QColor textColour(GetRValue(text), GetGValue(text), GetBValue(text));
            const QColor bkColour(GetRValue(textBk), GetGValue(textBk), GetBValue(textBk));
            // An unchanged colour is not written to the palette, so the option keeps whatever it
            // came with.
            if (text != shownText) shown.palette.setColor(selected ? QPalette::HighlightedText : QPalette::Text, textColour);
            // A selected row gets its background from the highlight colour. For other rows it is
            // filled by hand, before the item is drawn over it.
            if (textBk != shownBk) {
                if (selected) shown.palette.setColor(QPalette::Highlight, bkColour);
                else painter->fillRect(option.rect, bkColour);
            }
            QStyledItemDelegate::paint(painter, shown, index);
        }
        if ((answer & CDRF_NOTIFYPOSTPAINT) && IsWindow(hwnd_))
            withClientDc(painter, hwnd_, at, [&](HDC dc) {
                // The notice gets copies, as colours changed after the drawing have no further
                // use.
                COLORREF t = text, b = textBk;
                return TreeCustomDrawItem(hwnd_, CDDS_ITEMPOSTPAINT, dc, item, row, state, &t, &b);
            });
    }

    // Every row as tall as the control lays its rows out, so that its hit test and item rectangles
    // find the row the widget shows at a point, however far down the tree.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height is at least 1, and without a window or state the default hint stands.
        if (const TreeViewState* s = IsWindow(hwnd_) ? TreeStateOf(hwnd_) : nullptr) size.setHeight(std::max(1, s->itemHeight));
        return size;
    }

private:
    HWND hwnd_;
    const CustomDrawPass* pass_;
};

class TreeViewWidget : public QTreeWidget, public NativeControl {
public:
    TreeViewWidget(HWND hwnd, QWidget* parent) : QTreeWidget(parent), hwnd_(hwnd) {
        setItemDelegate(new CustomDrawDelegate(hwnd, &pass_, this));
        // The rows under the pointer are painted again as it moves, as the parent may want to know.
        viewport()->setAttribute(Qt::WA_Hover);
        setHeaderHidden(true);
        setColumnCount(1);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Qt's own expansion is off, as is its editing above, so that a double click changes the
        // tree only through the control.
        setExpandsOnDoubleClick(false);
        // Qt may then measure one row for all, which holds because sizeHint gives every row the
        // same height.
        setUniformRowHeights(true);
        header()->setStretchLastSection(true);
    }

    void syncFromState() override {
        TreeViewState* s = TreeStateOf(hwnd_);
        // A call that arrives during a sync returns at once, so it cannot alter the items the
        // outer pass is walking.
        if (!s || syncing_) return;
        if (painting_) {
            // Not while the items are being drawn: shown when the paint is over.
            syncPending_ = true;
            return;
        }
        syncing_ = true;
        DWORD style = StyleOf(hwnd_);
        // Top-level items show branches only with TVS_LINESATROOT together with lines or buttons.
        setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS)));
        setIndentation(s->indent);
        setFrameShape((style & WS_BORDER) || (GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                                       : QFrame::NoFrame);
        int iw = 16, ih = 16;
        if (s->normalImages && ImageListSize(s->normalImages, &iw, &ih)) setIconSize(QSize(iw, ih));
        // Rows already laid out keep their old height until the next layout, so one is scheduled
        // when the height has changed.
        if (s->itemHeight != shownItemHeight_) {
            shownItemHeight_ = s->itemHeight;
            scheduleDelayedItemsLayout();
        }
        // The icon cache lasts for one pass: an image replaced under the same list and index shows
        // at the next sync.
        icons_.clear();
        // The root itself has no widget item; a null parent stands for the top level.
        if (TreeNode* root = TreeNodeAt(s->root)) syncChildren(nullptr, root);
        // Fetched again, since syncChildren may have ended early because the state was gone.
        if ((s = TreeStateOf(hwnd_))) {
            QTreeWidgetItem* current = items_.value(s->caret);
            if (current) {
                setCurrentItem(current, 0, QItemSelectionModel::ClearAndSelect);
            } else {
                clearSelection();
                setCurrentItem(nullptr);
            }
            std::vector<HTREEITEM> rows = TreeVisibleItems(hwnd_, s);
            // Scrolls when the control's top row differs from the one last applied, so an
            // unrelated sync leaves the view where it is. shownTop_ starts at -1, which no row
            // index matches.
            if (s->topRow < static_cast<int>(rows.size()) && s->topRow != shownTop_)
                if (QTreeWidgetItem* top = items_.value(rows[static_cast<size_t>(s->topRow)]))
                    scrollToItem(top, QAbstractItemView::PositionAtTop);
            shownTop_ = s->topRow;
            // Comes after the scrolling, because the editor's place is taken from where the row
            // now appears.
            placeEditor(s);
        }
        setEnabled(IsWindowEnabled(hwnd_));
        if (GetFocus() == hwnd_ && !hasFocus()) setFocus();
        syncing_ = false;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!IsWindow(hwnd_)) return;
        // From here until it is cleared, syncFromState just notes the request, so items are not
        // changed or deleted while they are drawn.
        painting_ = true;
        // The client area lies within the control's border, which the widget draws as its frame.
        POINT client{0, 0};
        RECT outer;
        ClientToScreen(hwnd_, &client);
        GetWindowRect(hwnd_, &outer);
        // Both offsets are measured from the widget's corner: with a border of 2, a viewport at
        // 2,2 and a client area at 2,2 give 0,0.
        pass_.viewportAt = viewport()->pos() - QPoint(client.x - outer.left, client.y - outer.top);
        pass_.viewportWidth = viewport()->width();
        LRESULT answer = CDRF_DODEFAULT;
        {
            // This painter must end before the base class opens its own, as a widget can have one
            // active painter at a time.
            QPainter painter(viewport());
            answer = withClientDc(&painter, hwnd_, pass_.viewportAt, [&](HDC dc) { return TreeCustomDraw(hwnd_, CDDS_PREPAINT, dc); });
        }
        pass_.items = (answer & CDRF_NOTIFYITEMDRAW) != 0;
        // Tested again because the pre-paint notice may have destroyed the window.
        if (!(answer & CDRF_SKIPDEFAULT) && IsWindow(hwnd_)) QTreeWidget::paintEvent(e);
        pass_.items = false;
        if ((answer & CDRF_NOTIFYPOSTPAINT) && IsWindow(hwnd_)) {
            QPainter painter(viewport());
            withClientDc(&painter, hwnd_, pass_.viewportAt, [&](HDC dc) { return TreeCustomDraw(hwnd_, CDDS_POSTPAINT, dc); });
        }
        painting_ = false;
        if (syncPending_) {
            syncPending_ = false;
            // Queued so that it runs after the paint has returned. Several requests during one
            // paint end in a single sync, and Qt drops the call if the widget goes first.
            QMetaObject::invokeMethod(this, [this] { syncFromState(); }, Qt::QueuedConnection);
        }
    }
    bool viewportEvent(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverMove) {
            // Hover events also come with no button held, which keeps the noted position current
            // between clicks.
            const QPoint g = static_cast<QHoverEvent*>(e)->globalPosition().toPoint();
            NoteMousePosition(g.x(), g.y());
        }
        return QTreeWidget::viewportEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        noteMouse(e);
        setFocus(Qt::MouseFocusReason);
        ControlUserFocused(hwnd_);
        bool right = e->button() == Qt::RightButton;
        if (!right && e->button() != Qt::LeftButton) return;
        UINT hit = 0;
        HTREEITEM item = itemAtPoint(e->position().toPoint(), &hit);
        // A left press on an expand button toggles at once and records no press, so its release
        // does not count as a click.
        if (!right && item && (hit & TVHT_ONITEMBUTTON)) {
            TreeExpand(hwnd_, item, TVE_TOGGLE, true);
            return;
        }
        // The press is just recorded here; the release makes it a click, or enough movement makes
        // it a drag.
        press_ = Press{true, item, hit, e->position().toPoint(), right};
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        noteMouse(e);
        // The distance is the sum of both axes: with a start distance of 10, a move of 6,3 is too
        // short and 6,4 is enough.
        if (!press_.active || (e->position().toPoint() - press_.at).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before the call, so the same press starts no second drag and its release is no
        // click. This holds for a drag from an empty place too.
        press_.active = false;
        if (press_.item && (press_.hit & TVHT_ONITEM)) TreeViewUserBeginDrag(hwnd_, press_.item, press_.right);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        noteMouse(e);
        bool right = e->button() == Qt::RightButton;
        // The release must be of the button that was pressed. The click then uses the item and
        // part found at the press, not those under the pointer now.
        if (!press_.active || press_.right != right) return;
        press_.active = false;
        TreeViewUserClick(hwnd_, press_.item, press_.hit, right, false);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        noteMouse(e);
        bool right = e->button() == Qt::RightButton;
        UINT hit = 0;
        HTREEITEM item = itemAtPoint(e->position().toPoint(), &hit);
        // Qt sends a double click in place of the second press; with no press active, the release
        // after it adds no click.
        press_.active = false;
        if (!right && item && (hit & TVHT_ONITEMBUTTON)) {
            TreeExpand(hwnd_, item, TVE_TOGGLE, true);
            return;
        }
        TreeViewUserClick(hwnd_, item, hit, right, true);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (ForwardDialogKey(hwnd_, e, true, false)) return;
        // Set before WM_KEYDOWN goes out, so that its handler finds the modifiers of this key
        // event.
        SetKeyDown(VK_SHIFT, e->modifiers() & Qt::ShiftModifier);
        SetKeyDown(VK_CONTROL, e->modifiers() & Qt::ControlModifier);
        int vk = VirtualKeyFromQt(e->key(), e->modifiers() & Qt::KeypadModifier);
        if (vk) SendMessageA(hwnd_, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        QString text = e->text();
        // WM_KEYDOWN may have destroyed the window, so it is tested before the character follows.
        if (!text.isEmpty() && text.at(0).isPrint() && IsWindow(hwnd_)) {
            std::string ch = ControlTextFromQt(text.left(1));
            // The cast to unsigned char keeps bytes from 0x80 up positive: 0xE9 is sent as 0xE9
            // and not as a negative value.
            if (!ch.empty()) SendMessageA(hwnd_, WM_CHAR, static_cast<unsigned char>(ch[0]), 1);
        }
        e->accept();
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    int shownItemHeight_ = 0;
    // One mouse press that is still open, with what it hit at the time.
    struct Press {
        bool active = false;
        HTREEITEM item = 0;
        UINT hit = 0;
        QPoint at;
        bool right = false;
    };

    void noteMouse(QMouseEvent* e) {
        QPoint g = e->globalPosition().toPoint();
        NoteMousePosition(g.x(), g.y());
    }

    // The item under a viewport point and the part hit, as TVHT_* flags.
    HTREEITEM itemAtPoint(QPoint pos, UINT* hit) {
        QTreeWidgetItem* it = itemAt(pos);
        if (!it) {
            *hit = TVHT_NOWHERE;
            return 0;
        }
        auto item = static_cast<HTREEITEM>(it->data(0, kHandleRole).toUInt());
        QRect r = visualItemRect(it);
        TreeNode* n = TreeItemOf(hwnd_, item);
        int x = pos.x();
        // Left of the item's rectangle lies the indentation, whose last step holds the button.
        // With left 32 and indentation 16, x from 16 to 31 is the button if the item has one, and
        // smaller x is indent.
        if (x < r.left()) {
            *hit = x >= r.left() - indentation() && TreeItemHasButton(hwnd_, n) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
            return item;
        }
        // With left 32, a 16 wide icon and a text of 40, the icon reaches to 51, the label from 52
        // to 99, and the rest is to the right of the item.
        int left = r.left() + 2;
        if (!it->icon(0).isNull()) {
            if (x < left + iconSize().width() + 2) {
                *hit = TVHT_ONITEMICON;
                return item;
            }
            left += iconSize().width() + 4;
        }
        *hit = x < left + fontMetrics().horizontalAdvance(it->text(0)) + 6 ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
        return item;
    }

    QIcon iconFor(HIMAGELIST list, int index) {
        if (!list || index < 0) return QIcon();
        // The list goes in the upper half and the index in the lower: list 3 with index 5 gives
        // 0x300000005.
        qint64 key = (static_cast<qint64>(list) << 32) | static_cast<uint32_t>(index);
        auto it = icons_.find(key);
        if (it != icons_.end()) return *it;
        QImage image = ImageListImage(list, index);
        QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
        // An empty icon is stored as well, so a missing image is looked up once per pass.
        icons_.insert(key, icon);
        return icon;
    }

    // Takes the handles of a whole subtree out of items_. It must run before the item is deleted,
    // as Qt deletes the children along with it and items_ would keep dead pointers.
    void forget(QTreeWidgetItem* it) {
        for (int i = 0; i < it->childCount(); ++i) forget(it->child(i));
        items_.remove(static_cast<HTREEITEM>(it->data(0, kHandleRole).toUInt()));
    }

    // Brings the wanted item to each position in turn, so leftovers gather at the end and are cut
    // off there. With A, B, C shown and A, C wanted, C moves to position 1, giving A, C, B, and B
    // is deleted.
    void syncChildren(QTreeWidgetItem* parentItem, const TreeNode* parent) {
        std::vector<HTREEITEM> kids = TreeChildren(parent);
        auto childCount = [&] { return parentItem ? parentItem->childCount() : topLevelItemCount(); };
        auto childAt = [&](int i) { return parentItem ? parentItem->child(i) : topLevelItem(i); };
        auto insertAt = [&](int i, QTreeWidgetItem* it) {
            if (parentItem)
                parentItem->insertChild(i, it);
            else
                insertTopLevelItem(i, it);
        };
        TreeViewState* s = TreeStateOf(hwnd_);
        for (int i = 0; i < static_cast<int>(kids.size()); ++i) {
            HTREEITEM h = kids[static_cast<size_t>(i)];
            TreeNode* n = TreeItemOf(hwnd_, h);
            if (!n) continue;
            QTreeWidgetItem* want = items_.value(h);
            QTreeWidgetItem* at = i < childCount() ? childAt(i) : nullptr;
            if (!want) {
                want = new QTreeWidgetItem;
                want->setData(0, kHandleRole, static_cast<uint>(h));
                items_.insert(h, want);
                insertAt(i, want);
            } else if (want != at) {
                // Qt ignores the insertion of an item that still belongs to a parent or a tree, so
                // it is taken out first.
                if (QTreeWidgetItem* p = want->parent())
                    p->removeChild(want);
                else
                    takeTopLevelItem(indexOfTopLevelItem(want));
                insertAt(i, want);
            }
            QString text = ControlTextToQt(TreeItemText(hwnd_, h));
            // The node and state from before TreeItemText are not used again; both are fetched
            // anew, and the pass over this level ends if either is gone.
            if (!(n = TreeItemOf(hwnd_, h)) || !(s = TreeStateOf(hwnd_))) return;
            if (want->text(0) != text) want->setText(0, text);
            // The item at the caret shows its selected image, so moving the caret changes the
            // icons of two items.
            int image = (s->caret == h) ? n->selectedImage : n->image;
            want->setIcon(0, iconFor(s->normalImages, image));
            want->setSizeHint(0, QSize(-1, s->itemHeight));
            QFont f = want->font(0);
            if (f.bold() != ((n->state & TVIS_BOLD) != 0)) {
                f.setBold(n->state & TVIS_BOLD);
                want->setFont(0, f);
            }
            // The item is said to have children but none are inserted yet. It still shows the
            // expand mark, so that the user can open it.
            bool lazy = n->childrenSet && n->children != 0 && !n->first;
            want->setChildIndicatorPolicy(lazy ? QTreeWidgetItem::ShowIndicator
                                               : QTreeWidgetItem::DontShowIndicatorWhenChildless);
            // Children are brought up to date before the expansion is applied, and the node is
            // looked up again after the recursion.
            syncChildren(want, n);
            if ((n = TreeItemOf(hwnd_, h)) && want->isExpanded() != ((n->state & TVIS_EXPANDED) != 0))
                want->setExpanded(n->state & TVIS_EXPANDED);
        }
        // An item that moves to a parent visited later may be deleted here; forget() has removed
        // its handle, so it is created anew there.
        while (childCount() > static_cast<int>(kids.size())) {
            QTreeWidgetItem* extra = parentItem ? parentItem->takeChild(childCount() - 1) : takeTopLevelItem(childCount() - 1);
            forget(extra);
            delete extra;
        }
    }

    // The in-place editor sits over the item's text as this widget shows it.
    void placeEditor(TreeViewState* s) {
        if (!s->editor || !IsWindow(s->editor)) return;
        QTreeWidgetItem* it = items_.value(s->editing);
        if (!it) return;
        QRect r = visualItemRect(it);
        // The editor starts at the text: behind a 16 wide icon that is 20 to the right of the
        // item's left edge.
        int left = r.left() + (it->icon(0).isNull() ? 0 : iconSize().width() + 4);
        QPoint at = viewport()->mapTo(this, QPoint(left, r.top()));
        // A short text still gets an editor 80 wide.
        int width = std::max(80, r.right() - left);
        RECT now;
        GetWindowRect(s->editor, &now);
        POINT origin{now.left, now.top};
        ScreenToClient(hwnd_, &origin);
        // The editor is moved when its place or width differs, so repeated syncs leave it
        // undisturbed.
        if (origin.x != at.x() || origin.y != at.y() || now.right - now.left != width)
            MoveWindow(s->editor, at.x(), at.y(), width, r.height(), TRUE);
    }

    HWND hwnd_;
    bool syncing_ = false;
    bool painting_ = false;
    bool syncPending_ = false;
    CustomDrawPass pass_;
    int shownTop_ = -1;
    Press press_;
    // The pointers are not owned here: the items belong to the tree, and forget() removes them
    // before they are deleted.
    QHash<HTREEITEM, QTreeWidgetItem*> items_;
    QHash<qint64, QIcon> icons_;
};

QWidget* createTreeViewWidget(HWND hwnd, QWidget* parent) {
    auto* w = new TreeViewWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, 0);
    w->syncFromState();
    return w;
}

// Ties the window class to the factory above, which builds the widget, has it tracked and fills it
// for the first time.
const NativeWidgetRegistration kTreeViewWidgets(kTreeViewClass, createTreeViewWidget);

}  // namespace

}  // namespace win32
