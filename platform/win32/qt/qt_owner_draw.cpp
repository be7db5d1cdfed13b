// Owner-drawn items of list and combo boxes: each item is painted by the parent's WM_DRAWITEM on a
// DC made over the view's painter, with the selection, focus and disabled states of the item.
#include "qt/qt_internal.h"

#include "gdi/window_surface.h"
#include "user/control_internal.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace win32 {

namespace {

// Holds the control's handle, not a pointer, and tests it before painting, as the view may still
// repaint after the window is gone.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(HWND hwnd, UINT ctlType, QObject* parent) : QStyledItemDelegate(parent), hwnd_(hwnd), type_(ctlType) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!IsWindow(hwnd_)) return;
        int row = index.row();
        UINT state = 0;
        if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
        UINT dataMessage = type_ == ODT_LISTBOX ? LB_GETITEMDATA : CB_GETITEMDATA;
        auto data = static_cast<ULONG_PTR>(SendMessageA(hwnd_, dataMessage, static_cast<WPARAM>(row), 0));
        RECT r;
        // QRect's right and bottom are the last pixels inside, RECT's lie one past them: left 0
        // and width 100 give 99 here and 100 there.
        SetRect(&r, option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1);
        // Whatever the parent's drawing does to the painter's state is undone before the next item
        // is painted.
        painter->save();
        if (HDC dc = CreatePainterDC(painter, hwnd_)) {
            SendDrawItem(hwnd_, type_, row, ODA_DRAWENTIRE, state, dc, r, data);
            ReleasePainterDC(dc);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        UINT heightMessage = type_ == ODT_LISTBOX ? LB_GETITEMHEIGHT : CB_GETITEMHEIGHT;
        // A combo box takes 0 to mean its list items, as -1 would ask for the selection field.
        WPARAM which = type_ == ODT_LISTBOX ? static_cast<WPARAM>(index.row()) : 0;
        auto height = static_cast<int>(SendMessageA(hwnd_, heightMessage, which, 0));
        // An error comes back as -1 and falls to the default of 16, as does a height of 0.
        return QSize(option.rect.width(), height > 0 ? height : 16);
    }

private:
    HWND hwnd_;
    UINT type_;
};

}  // namespace

// The parent object owns the delegate; an item view does not take ownership of one set on it.
QAbstractItemDelegate* CreateOwnerDrawDelegate(HWND hwnd, UINT ctlType, QObject* parent) {
    return new OwnerDrawDelegate(hwnd, ctlType, parent);
}

}  // namespace win32
