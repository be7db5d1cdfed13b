// The print preview "PREVIEW".
#include "app/printing/table_printing.h"

#include "app/base/message_boxes.h"

int32_t OpenPrintPreview(const uint8_t*) {
    ShowNotAvailable(0, "The print preview of a table");
    return 1;
}
