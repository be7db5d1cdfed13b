// The table print engine (paging rows with subtotals) and the print preview come with the table
// printing; until then both say so, and nothing is printed.
#include "app/printing/table_printing.h"

#include "app/base/message_boxes.h"

int32_t PrintTableWindow(HWND owner, const uint8_t*) {
    ShowNotAvailable(owner, "Printing a table with totals");
    return 1;
}

int32_t OpenPrintPreview(const uint8_t*) {
    ShowNotAvailable(0, "The print preview of a table");
    return 1;
}
