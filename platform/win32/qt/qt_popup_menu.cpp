// The presenter's default way of tracking a shortcut menu: a toolkit menu at the screen point, run
// (aligned to it as the TPM_* flags ask) until the user chooses or dismisses it. Without a display
// to show it on nothing is chosen.
#include "platform/win32/presenter.h"
#include "qt/qt_internal.h"
#include "user/popup_menu_internal.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

int Presenter::trackPopupMenu(HMENU menu, int x, int y) {
    if (!QApplication::instance() || QApplication::platformName() == QLatin1String("offscreen")) return 0;
    const win32::MenuTracking& t = win32::CurrentMenuTracking();
    QMenu popup;
    // The owner had WM_INITMENUPOPUP for this menu already; its submenus announce themselves.
    win32::FillQtMenu(&popup, menu, t.owner, false, t.notify);
    // The point is the menu's left, centre or right edge and its top, middle or bottom as asked.
    QSize size = popup.sizeHint();
    if (t.flags & TPM_RIGHTALIGN)
        x -= size.width();
    else if (t.flags & TPM_CENTERALIGN)
        x -= size.width() / 2;
    if (t.flags & TPM_BOTTOMALIGN)
        y -= size.height();
    else if (t.flags & TPM_VCENTERALIGN)
        y -= size.height() / 2;
    QAction* chosen = popup.exec(QPoint(x, y));
    return static_cast<int>(win32::CommandOfAction(chosen));
}
