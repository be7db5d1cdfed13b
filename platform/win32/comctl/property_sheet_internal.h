// Internal to the property sheets: the structure behind a page handle.
#pragma once

#include "platform/win32/prsht.h"

namespace win32 {

// Copies the structure a page handle holds; false for a handle that is no live page.
bool PropertySheetPageOf(HPROPSHEETPAGE page, PROPSHEETPAGEA* out);

}  // namespace win32
