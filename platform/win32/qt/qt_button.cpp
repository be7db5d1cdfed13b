// Native widgets of the "Button" class: QPushButton for push buttons (with the icon or bitmap of
// BM_SETIMAGE), QCheckBox and QRadioButton for check boxes and radio buttons (the control decides
// their check state: the widget never toggles itself), QGroupBox for group boxes, and a push button
// painted by the owner (WM_DRAWITEM through a DC on the widget's painter) for BS_OWNERDRAW.
#include "qt/qt_internal.h"

#include "gdi/gdi_internal.h"
#include "gdi/icons_internal.h"
#include "gdi/window_surface.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "user/control_internal.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace win32 {

namespace {

std::string captionOf(HWND hwnd) {
    char text[512];
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// What every button widget shares: the caption, enabling and focus follow the control.
template <class Base>
class ButtonWidget : public Base, public NativeControl {
public:
    ButtonWidget(HWND hwnd, QWidget* parent) : Base(parent), hwnd_(hwnd) {
        QObject::connect(this, &QAbstractButton::clicked, [hwnd] { ButtonUserClick(hwnd); });
    }

    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        QString text = ControlTextToQt(captionOf(hwnd_));
        if (text != this->text()) this->setText(text);
        this->setEnabled(IsWindowEnabled(hwnd_));
        LRESULT state = SendMessageA(hwnd_, BM_GETSTATE, 0, 0);
        // Only a change of the control's pushed state moves the widget: a mouse press in progress
        // belongs to the widget.
        bool pushed = (state & BST_PUSHED) != 0;
        if (pushed != pushed_) this->setDown(pushed);
        pushed_ = pushed;
        syncCheck(state & 0x3);
        if (GetFocus() == hwnd_ && !this->hasFocus()) this->setFocus();
    }

protected:
    virtual void syncCheck(LRESULT) {}
    // The control changes the check state; the widget only reports the click.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* event) override {
        if (ForwardDialogKey(hwnd_, event, true, true)) return;
        Base::keyPressEvent(event);
    }
    bool focusNextPrevChild(bool) override { return false; }
    // The mouse over a control asks for the cursor as over any window; the ancestors hear which
    // control is under it (hover tips).
    void enterEvent(QEnterEvent* event) override {
        if (IsWindow(hwnd_))
            SendMessageA(hwnd_, WM_SETCURSOR, static_cast<WPARAM>(hwnd_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        Base::enterEvent(event);
    }

    HWND hwnd_;
    bool pushed_ = false;
};

class PushButton : public ButtonWidget<QPushButton> {
public:
    using ButtonWidget::ButtonWidget;
    void syncFromState() override {
        ButtonWidget::syncFromState();
        setDefault(ButtonKind(hwnd_) == BS_DEFPUSHBUTTON);
        // ---- images: BM_SETIMAGE with IMAGE_ICON or IMAGE_BITMAP shows the picture; BS_ICON and
        // BS_BITMAP show it alone ----
        QImage image = IconImage(static_cast<HICON>(SendMessageA(hwnd_, BM_GETIMAGE, IMAGE_ICON, 0)));
        if (image.isNull()) image = ImageOfBitmap(static_cast<HBITMAP>(SendMessageA(hwnd_, BM_GETIMAGE, IMAGE_BITMAP, 0)));
        setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        if (!image.isNull()) setIconSize(image.size());
        if (!image.isNull() && (StyleOf(hwnd_) & (BS_ICON | BS_BITMAP))) setText(QString());
    }
};

class CheckBox : public ButtonWidget<QCheckBox> {
public:
    using ButtonWidget::ButtonWidget;

protected:
    void syncCheck(LRESULT check) override {
        DWORD kind = ButtonKind(hwnd_);
        setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    }
};

class RadioButton : public ButtonWidget<QRadioButton> {
public:
    RadioButton(HWND hwnd, QWidget* parent) : ButtonWidget(hwnd, parent) { setAutoExclusive(false); }

protected:
    void syncCheck(LRESULT check) override { setChecked(check == BST_CHECKED); }
};

class OwnerDrawButton : public ButtonWidget<QPushButton> {
public:
    using ButtonWidget::ButtonWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        HDC dc = CreatePainterDC(&painter, hwnd_);
        if (!dc) return;
        UINT state = 0;
        if (isDown()) state |= ODS_SELECTED;
        if (hasFocus()) state |= ODS_FOCUS;
        if (!isEnabled()) state |= ODS_DISABLED;
        RECT r;
        SetRect(&r, 0, 0, width(), height());
        SendDrawItem(hwnd_, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, dc, r, 0);
        ReleasePainterDC(dc);
    }
};

class GroupBox : public QGroupBox, public NativeControl {
public:
    GroupBox(HWND hwnd, QWidget* parent) : QGroupBox(parent), hwnd_(hwnd) {
        // The controls inside are its siblings, not its children: clicks go past it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        setTitle(ControlTextToQt(captionOf(hwnd_)));
        setEnabled(IsWindowEnabled(hwnd_));
    }

private:
    HWND hwnd_;
};

template <class W>
QWidget* make(HWND hwnd, QWidget* parent, UINT colorMessage) {
    auto* w = new W(hwnd, parent);
    TrackNativeControl(hwnd, w, w, colorMessage);
    w->syncFromState();
    return w;
}

QWidget* createButtonWidget(HWND hwnd, QWidget* parent) {
    switch (ButtonKind(hwnd)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return make<CheckBox>(hwnd, parent, WM_CTLCOLORSTATIC);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return make<RadioButton>(hwnd, parent, WM_CTLCOLORSTATIC);
    case BS_GROUPBOX: return make<GroupBox>(hwnd, parent, WM_CTLCOLORSTATIC);
    case BS_OWNERDRAW: return make<OwnerDrawButton>(hwnd, parent, 0);
    default: return make<PushButton>(hwnd, parent, WM_CTLCOLORBTN);
    }
}

const NativeWidgetRegistration kButtonWidgets(kButtonClass, createButtonWidget);

}  // namespace

}  // namespace win32
