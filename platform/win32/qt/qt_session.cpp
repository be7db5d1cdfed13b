// The end of the desktop session: every top-level window is asked (WM_QUERYENDSESSION); when all
// agree each is told that the session ends (WM_ENDSESSION TRUE), else the ones asked hear that it
// goes on (WM_ENDSESSION FALSE) and the session manager is told to cancel.
#include "qt/qt_internal.h"

#include "user/window_internal.h"

#include <QApplication>
#include <QSessionManager>

#include <vector>

bool win32::QueryEndSession() {
    std::vector<HWND> tops = WindowState().topLevel;
    std::vector<HWND> asked;
    bool agreed = true;
    for (HWND h : tops) {
        if (!IsWindow(h)) continue;
        asked.push_back(h);
        if (!SendMessageA(h, WM_QUERYENDSESSION, 0, 0)) {
            agreed = false;
            break;
        }
    }
    for (HWND h : asked)
        if (IsWindow(h)) SendMessageA(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    return agreed;
}

void win32::ConnectSessionEnd() {
    static bool connected = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (connected || !app) return;
    connected = true;
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager& manager) {
        if (!QueryEndSession() && manager.allowsInteraction()) manager.cancel();
    });
}
