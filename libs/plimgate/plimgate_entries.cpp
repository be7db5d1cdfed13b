// The export of Plimgate: stores the owner window, runs one export object and returns 0; nothing
// the server or the run raises crosses the export.
#include "libs/plimgate/plimgate.h"

#include "libs/plimgate/plim_export.h"

extern "C" int Plim_Export(HWND owner, CMModel* model, CString fileName, CItemViewList* itemViews) {
    SetPlimOwnerWindow(owner);
    try {
        CPlimExport exchange(model, fileName, itemViews);
    } catch (...) {
        // The run catches its own failures; this guards the library's edge only.
    }
    return 0;
}
