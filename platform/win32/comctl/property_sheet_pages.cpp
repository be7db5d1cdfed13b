// Property sheet page handles: CreatePropertySheetPage keeps a copy of the caller's structure under
// a checked 32-bit handle until a sheet that was given the handle ends, or DestroyPropertySheetPage.
#include "comctl/property_sheet_internal.h"

#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"

#include <memory>

namespace win32 {

namespace {

HandleTable<PROPSHEETPAGEA>& pages() {
    static HandleTable<PROPSHEETPAGEA> table{HandleKind::Misc};
    return table;
}

const ResetRegistration kResetPropertySheetPages([] { pages().clear(); }, ResetOrder::Resources);

}  // namespace

bool PropertySheetPageOf(HPROPSHEETPAGE page, PROPSHEETPAGEA* out) {
    const PROPSHEETPAGEA* held = pages().get(page);
    if (!held) return false;
    if (out) *out = *held;
    return true;
}

}  // namespace win32

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page) {
    if (!page) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return win32::pages().add(std::make_unique<PROPSHEETPAGEA>(*page));
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!win32::pages().remove(page)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
