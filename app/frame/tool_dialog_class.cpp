/*
 * Registers a window class and then a dialog template that names it, so that a dialog made from
 * the template runs the given procedure over the shared grey pattern brush.
 */
#include "app/frame/tool_dialog_class.h"

#include "app/frame/shared_brushes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/icons.h"
#include "platform/win32/window.h"

void RegisterToolDialogClass(const char* className, WNDPROC proc, const char* templateName, const char* caption,
                             const DialogItem* items, size_t count) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    // The dialog manager keeps its own state in these extra bytes, so a class that serves a dialog
    // has to reserve them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = GetGreyPatternBrush();
    wc.lpszClassName = className;
    RegisterClass(&wc);
    DialogTemplate dialog;
    dialog.caption = caption;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    dialog.items = items;
    dialog.count = count;
    dialog.className = className;
    RegisterDialogTemplate(instance, templateName, dialog);
}
