// The printing and documentation commands. Print jobs, preview, the page settings and the
// documents come with the printing and documentation output; until then each command tells the
// user so over the frame (or its owner) and changes nothing. The printer setup is in
// printer_access.cpp.
#include "app/printing/print_commands.h"

#include "app/base/message_boxes.h"
#include "app/printing/diagram_print.h"
#include "app/printing/page_settings.h"
#include "platform/win32/presenter.h"

void PreviewActiveWindow() {
    // A chart window previews itself; the preview of the other windows comes with their printing.
    const ActivePrintWindow active = ReadActivePrintWindow();
    if (active.window && active.kind == 2 && active.inner && CurrentChartPrintService()) {
        CurrentChartPrintService()(active.inner, 1);
        return;
    }
    ShowNotAvailable(0, "The print preview");
}
void ShowMultiplePrintDialog() { ShowNotAvailable(0, "Multiple print"); }
void ShowCalculationDocDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The dialog \"Documentation Report\""); }
void WriteSystemDesignDocument(int32_t) { ShowNotAvailable(0, "The system design documents"); }
