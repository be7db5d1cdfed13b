// Test helper for the presentation: the GUI started once per process (offscreen), a recorder
// window class, toolkit events made and sent to a window's widgets, and the posted messages
// dispatched as a message loop would.
#pragma once

#include "platform/testing/render_window.h"
#include "qt/qt_internal.h"
#include "window_recorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

class PresentTest : public RecorderTest {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        RecorderTest::SetUp();
    }
    void TearDown() override {
        RecorderTest::TearDown();
        Pump();
    }

    // Toolkit events first, then every posted message through TranslateMessage and DispatchMessage.
    static void Pump() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // A shown top-level window (at 10,20, 300x200 as the recorder makes it) with its widgets.
    HWND Shown(const char* title, DWORD style = WS_OVERLAPPEDWINDOW) {
        HWND h = rec().create(title, style | WS_VISIBLE);
        Pump();
        return h;
    }

    static void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, mods);
        QApplication::sendEvent(target, &e);
    }

    static void Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text,
                    bool autoRepeat = false) {
        QKeyEvent e(type, key, mods, text, autoRepeat);
        QApplication::sendEvent(target, &e);
    }
};
