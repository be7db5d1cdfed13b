// The printing of windows belongs to the printing subsystem, which is not part of this build: no
// page settings exist yet, so every mode answers the zero record, with which the callers print
// nothing. The page-setup view flag is kept for the page settings to read.
#include "app/printing/window_printing.h"

#include "platform/win32/test_reset.h"

namespace {

int32_t& PageSetupView() {
    static int32_t flag = 0;
    return flag;
}

const win32::ResetRegistration kResetPageSetupView([] { PageSetupView() = 0; });

}  // namespace

std::array<int32_t, 4> PrintWindowContents(int32_t, HWND, uint8_t*) { return {0, 0, 0, 0}; }

void SetPageSetupViewFlag(int32_t value) { PageSetupView() = value; }

int32_t PageSetupViewFlag() { return PageSetupView(); }
