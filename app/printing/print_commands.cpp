// The printing and documentation commands not built elsewhere: the Preview command, and the
// documents still to come, which tell the user so over the frame (or its owner) and change
// nothing. The printer setup is in printer_access.cpp.
#include "app/printing/print_commands.h"

#include "app/base/message_boxes.h"
#include "app/printing/diagram_print.h"
#include "app/printing/page_settings.h"
#include "app/printing/table_printing.h"
#include "platform/win32/cursor.h"
#include "platform/win32/presenter.h"

void PreviewActiveWindow() {
    HCURSOR old = SetCursor(LoadCursorA(0, IDC_WAIT));
    OpenPrintPreview(nullptr);
    SetCursor(old);
}
