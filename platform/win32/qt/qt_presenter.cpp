// The presenter while the GUI runs: message boxes as Qt message boxes with the caption, text,
// buttons, icon and default button the caller asked for.
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "user/gui_hooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString fromCodePage(const std::string& text) { return QString::fromStdString(CodePageToUtf8(text)); }

class QtPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& r) override {
        QMessageBox box(icon(r.style), fromCodePage(r.caption), fromCodePage(r.text));
        int ids[3];
        int count = MessageBoxButtons(r.style, ids);
        int defaultId = MessageBoxDefaultButton(r.style);
        for (int i = 0; i < count; ++i) {
            QPushButton* b = box.addButton(standardButton(ids[i]));
            if (ids[i] == defaultId) box.setDefaultButton(b);
        }
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (!clicked) return count == 1 ? ids[0] : IDCANCEL;
        for (int i = 0; i < count; ++i)
            if (box.button(standardButton(ids[i])) == clicked) return ids[i];
        return defaultId;
    }
};

}  // namespace

Presenter* win32::GuiPresenter() {
    static QtPresenter presenter;
    // Offscreen runs (tests) have no one to answer a box.
    if (!QApplication::instance() || QApplication::platformName() == QLatin1String("offscreen")) return nullptr;
    return &presenter;
}
