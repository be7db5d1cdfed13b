// Input-method events as composition messages: the text being composed and the text committed, in
// the active code page, become WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION and WM_IME_ENDCOMPOSITION
// (user/ime_input.cpp), and DefWindowProc turns the committed text into characters.
#include "qt/qt_internal.h"

#include "platform/win32/strings.h"
#include "platform/win32/test_input.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>

void win32::DeliverInputMethodEvent(HWND hwnd, QInputMethodEvent* event, bool ownWindow) {
    if (!IsWindow(hwnd)) return;
    HWND target = ownWindow ? hwnd : GetFocus();
    if (!target) target = hwnd;
    if (!IsWindow(target) || !IsWindowEnabled(TopLevelOf(target))) return;
    ComposeInWindow(target, Utf8ToCodePage(event->preeditString().toStdString()),
                    Utf8ToCodePage(event->commitString().toStdString()));
}

BOOL SendInputMethodTextForTests(HWND hwnd, LPCSTR composingUtf8, LPCSTR committedUtf8) {
    QWidget* widget = win32::NativeControlWidget(hwnd);
    if (!widget) widget = win32::ClientWidgetOf(hwnd);
    if (!widget) return FALSE;
    QInputMethodEvent event(QString::fromUtf8(composingUtf8 ? composingUtf8 : ""), {});
    if (committedUtf8) event.setCommitString(QString::fromUtf8(committedUtf8));
    QApplication::sendEvent(widget, &event);
    return TRUE;
}
