/*
 * Sets up a kit window whose host client supplies missing blocks itself.
 */
#include "shared/diagramkit/kit_host_window.h"

CKitHostWindow::CKitHostWindow(CKitWindow* parent, HINSTANCE instance, HWND hostWindow)
    : CKitWindow(parent, instance) {
    host_.setHostWindow(hostWindow);
    host_.setMakesMissingBlock(true);
}
