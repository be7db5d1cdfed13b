// Native widget of the "ComboBox" class: a QComboBox, editable for CBS_SIMPLE and CBS_DROPDOWN,
// showing the items, the selection, the edit text and the dropped state. Opening the list, choosing
// an item and typing reach the control, which notifies (CBN_DROPDOWN; CBN_SELCHANGE, CBN_SELENDOK,
// CBN_CLOSEUP; CBN_EDITUPDATE, CBN_EDITCHANGE). A list closed without a choice reports
// CBN_SELENDCANCEL once the toolkit has finished with the click that closed it.
#include "qt/qt_internal.h"

#include "gdi/window_surface.h"
#include "user/combobox_internal.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace win32 {

namespace {

bool ownerDrawn(HWND hwnd) { return (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

class ComboWidget : public QComboBox, public NativeControl {
public:
    ComboWidget(HWND hwnd, QWidget* parent) : QComboBox(parent), hwnd_(hwnd) {
        setEditable(ComboHasEdit(hwnd));
        setInsertPolicy(QComboBox::NoInsert);
        // A list's items are cut at its edge, as the field's choice is: the toolkit's menu-like items
        // shortened a long one in its middle, bringing in what its end holds.
        if (ownerDrawn(hwnd)) setItemDelegate(CreateOwnerDrawDelegate(hwnd, ODT_COMBOBOX, this));
        else setItemDelegate(new QStyledItemDelegate(this));
        view()->setTextElideMode(Qt::ElideNone);
        if (QLineEdit* edit = lineEdit())
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
                if (!syncing_ && !RefuseTextOutsideCodePage(hwnd_, text)) ComboBoxUserEdited(hwnd_, ControlTextFromQt(text));
            });
        connect(this, &QComboBox::activated, this, [this](int index) {
            if (!syncing_) ComboBoxUserChose(hwnd_, index);
        });
    }

    void syncFromState() override {
        ComboBoxState* s = ComboBoxStateOf(hwnd_);
        if (!s) return;
        syncing_ = true;
        syncItems(s);
        if (currentIndex() != s->current) setCurrentIndex(s->current);
        if (QLineEdit* edit = lineEdit()) {
            QString text = ControlTextToQt(s->edit.text());
            edit->setMaxLength(std::max(static_cast<int>(std::min<size_t>(s->limit, 32767)), static_cast<int>(text.size())));
            if (edit->text() != text) edit->setText(text);
        }
        if (!inPopupCall_) {
            bool shown = view()->isVisible();
            if (s->dropped && !shown && isVisible()) openList();
            if (!s->dropped && shown) QComboBox::hidePopup();
        }
        setEnabled(IsWindowEnabled(hwnd_));
        if (GetFocus() == hwnd_ && !hasFocus()) setFocus();
        syncing_ = false;
    }

    void showPopup() override {
        inPopupCall_ = true;
        if (!syncing_) ComboBoxUserDropDown(hwnd_, true);
        inPopupCall_ = false;
        if (IsWindow(hwnd_)) openList();
    }

    void hidePopup() override {
        QComboBox::hidePopup();
        if (syncing_) return;
        // A choice (activated) follows the hiding; only a list still open in the control was cancelled.
        QPointer<ComboWidget> self(this);
        HWND hwnd = hwnd_;
        QTimer::singleShot(0, this, [self, hwnd] {
            if (!self) return;
            ComboBoxState* s = ComboBoxStateOf(hwnd);
            if (s && s->dropped) ComboBoxUserDropDown(hwnd, false);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (ForwardDialogKey(hwnd_, event, !view()->isVisible(), false)) return;
        QComboBox::keyPressEvent(event);
    }
    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* event) override {
        if (isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        if (!ownerDrawn(hwnd_)) {
            paintChoice(event);
            return;
        }
        // The selection field of an owner-drawn list is painted by the owner too.
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        ComboBoxState* s = ComboBoxStateOf(hwnd_);
        if (!s || !s->items.valid(s->current)) return;
        UINT state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_FOCUS | ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        RECT r;
        SetRect(&r, field.left(), field.top(), field.right() + 1, field.bottom() + 1);
        if (HDC dc = CreatePainterDC(&painter, hwnd_)) {
            SendDrawItem(hwnd_, ODT_COMBOBOX, s->current, ODA_DRAWENTIRE, state, dc, r, s->items.at(s->current).data);
            ReleasePainterDC(dc);
        }
    }

private:
    // The list drops below its field (above it where the screen has no room below), as a drop-down
    // list does. The toolkit's own style lays a list without an edit field over the field with the
    // current item upon it, so that the list stood elsewhere each time the choice had changed. The
    // style is left as it is: its drawing of the field follows the same hint.
    void openList() {
        QComboBox::showPopup();
        QWidget* list = view()->window();
        if (list == nullptr || list == window() || !list->isVisible()) return;
        // As wide as the control or the width its owner set, not as its longest item: a text padded
        // to carry a number far to its right keeps it out of sight, as the field does.
        const ComboBoxState* s = ComboBoxStateOf(hwnd_);
        list->resize(std::max(width(), s && s->droppedWidth > 0 ? s->droppedWidth : 0), list->height());
        const QPoint fieldTop = mapToGlobal(QPoint(0, 0));
        QPoint at(fieldTop.x(), fieldTop.y() + height());
        if (const QScreen* shownOn = screen()) {
            const QRect room = shownOn->availableGeometry();
            if (at.y() + list->height() > room.bottom() + 1 && fieldTop.y() - list->height() >= room.top())
                at.setY(fieldTop.y() - list->height());
        }
        list->move(at);
    }

    // The toolkit's field leaves a narrow list (the diagram bars' zoom list is 43 wide) too little
    // room for its choice; such a choice is drawn from just inside the frame up to the arrow's glyph,
    // which stands in the middle of the arrow's part.
    void paintChoice(QPaintEvent* event) {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (option.currentText.isEmpty() || fontMetrics().horizontalAdvance(option.currentText) <= field.width()) {
            QComboBox::paintEvent(event);
            return;
        }
        const QString text = option.currentText;
        option.currentText.clear();
        QStylePainter painter(this);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        const int left = std::min(field.left(), 3);
        const int right = std::max(field.right(), arrow.center().x() - 5);
        const QRect wide(left, field.top(), right - left + 1, field.height());
        painter.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(wide, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

    void syncItems(const ComboBoxState* s) {
        const bool strings = ComboHasStrings(hwnd_);
        const auto wanted = [&](int i) { return strings ? ControlTextToQt(s->items.at(i).text) : QString(); };
        const int shown = count(), want = s->items.count();
        const AgreeingEnds ends = FindAgreeingEnds(shown, want, [&](int at, int of) { return itemText(at) == wanted(of); });
        for (int i = shown - ends.back - 1; i >= ends.front; --i) removeItem(i);
        QStringList added;
        for (int i = ends.front; i < want - ends.back; ++i) added << wanted(i);
        if (!added.isEmpty()) insertItems(ends.front, added);
    }

    HWND hwnd_;
    bool syncing_ = false;
    bool inPopupCall_ = false;
};

QWidget* createComboBoxWidget(HWND hwnd, QWidget* parent) {
    auto* w = new ComboWidget(hwnd, parent);
    TrackNativeControl(hwnd, w, w, ComboHasEdit(hwnd) ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    w->syncFromState();
    return w;
}

const NativeWidgetRegistration kComboBoxWidgets(kComboBoxClass, createComboBoxWidget);

}  // namespace

}  // namespace win32
