// The GUI application object and the event pump that the message loop waits on. Qt stays in here
// and in the other qt_*.cpp files; nothing outside the platform layer sees it.
#include "platform/win32/app.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "qt/qt_internal.h"
#include "user/gui_hooks.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace {

// The application counts the events it is delivering, so that the pump knows when no widget's
// handler is running.
class PlatformApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        ++delivering;
        const bool handled = QApplication::notify(receiver, event);
        --delivering;
        return handled;
    }
    static inline int delivering = 0;
};

// The widgets of destroyed windows are deleted later, and processEvents alone never deletes them
// (only a running event loop does): without this every window ever made would stay in memory. They
// go only while no event is being delivered, so no widget is deleted under its own handler (a
// window closed from a button, then a message box run from that button's handler).
void deleteWidgetsOfDestroyedWindows() {
    if (PlatformApplication::delivering == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class QtEventPump : public win32::EventPump {
public:
    void processPending() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        deleteWidgetsOfDestroyedWindows();
    }

    void waitForEvents(int timeoutMs) override {
        // A single-shot timer bounds the wait so the next window timer fires on time.
        QTimer bound;
        if (timeoutMs >= 0) {
            bound.setSingleShot(true);
            bound.start(timeoutMs);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        deleteWidgetsOfDestroyedWindows();
    }

    void wake() override {
        if (QCoreApplication* app = QCoreApplication::instance())
            if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
    }
};

struct QtState {
    std::vector<std::string> args;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<QApplication> app;
    QtEventPump pump;
};

QtState& qtState() {
    static QtState s;
    return s;
}

// Between test cases, after the windows are gone: their widgets still wait for deletion and the
// window system's events for them (an activation not yet answered) are still queued, while the
// next case's windows take the same handles again, the handles being issued anew. Done with here,
// they cannot reach the next case's windows.
void settleToolkitForTests() {
    if (qtState().app) qtState().pump.processPending();
}
const win32::ResetRegistration kResetToolkit(settleToolkitForTests, static_cast<win32::ResetOrder>(2));

// Dialogs are painted in the button face colour; the style's own disabled text is nearly that
// colour, so disabled captions and labels would vanish. They take the system's grey text instead.
void useSystemDisabledText() {
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const QColor text(GetRValue(grey), GetGValue(grey), GetBValue(grey));
    QPalette palette = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, text);
    QApplication::setPalette(palette);
}

// Whether the toolkit's connection to its X display has broken (the server went away).
bool DisplayConnectionBroken() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

// At exit, a GUI the program did not end itself is ended. When its display went away, the toolkit
// ends the program from inside its own event processing, and its teardown would reach the dead
// connection (a crash in its clean-up routines): it is then left as it is to the ending process,
// kept where the leak check still finds it.
QApplication* applicationLeftToTheEnd = nullptr;

void EndGuiAtExit() {
    if (DisplayConnectionBroken()) {
        applicationLeftToTheEnd = qtState().app.release();
        return;
    }
    PlatformShutdown();
}

bool displayAvailable() {
    return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

size_t PlatformWidgetCount() { return QApplication::instance() ? static_cast<size_t>(QApplication::allWidgets().size()) : 0; }

BOOL PlatformStartup(int& argc, char** argv) {
    auto& s = qtState();
    if (s.app || QApplication::instance()) return TRUE;
    if (!displayAvailable()) return FALSE;
    // Qt keeps references to argc and argv for the application's life; those of an application
    // that has ended are not reused.
    s.args.clear();
    s.argv.clear();
    for (int i = 0; i < argc; ++i) s.args.emplace_back(argv[i]);
    if (s.args.empty()) s.args.emplace_back("procyra");
    for (auto& a : s.args) s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    s.argc = static_cast<int>(s.args.size());
    s.app = std::make_unique<PlatformApplication>(s.argc, s.argv.data());
    // A program (or test) that never calls PlatformShutdown still ends the GUI before the statics
    // that Qt relies on are gone; destroyed among them, QApplication crashes at exit.
    static bool registered = false;
    if (!registered) registered = std::atexit(EndGuiAtExit) == 0;
    QApplication::setQuitOnLastWindowClosed(false);
    useSystemDisabledText();
    win32::SetEventPump(&s.pump);
    win32::InstallQtPresentation();
    ShowSettingsFolderProblem();
    return TRUE;
}

// Said at the start, once the user can see it: the settings are not used, and why.
void ShowSettingsFolderProblem() {
    if (const std::string problem = SettingsFolderProblem(); !problem.empty())
        MessageBoxA(0, problem.c_str(), "Settings", MB_OK | MB_ICONEXCLAMATION);
}

BOOL PlatformIsRunning() { return QApplication::instance() != nullptr; }

void PlatformShutdown() {
    auto& s = qtState();
    win32::RemoveQtPresentation();
    win32::SetEventPump(nullptr);
    // The widgets of windows destroyed last are still waiting to be deleted.
    if (s.app) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.app.reset();
}
