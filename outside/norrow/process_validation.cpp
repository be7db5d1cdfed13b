// The process validations of Norrow. The integration-server and integrator rules are the outside
// library's own; this version tells the user and answers 1, so that no caller reports a process
// as free of errors that was never checked.
#include "outside/norrow/norrow.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

int32_t NotChecked(HWND host, const char* what) {
    MessageBoxA(host ? GetParent(host) : 0, what, "Validation", MB_OK | MB_ICONINFORMATION);
    return 1;
}

}  // namespace

extern "C" int32_t ValidateJyProcessC(int32_t, HWND host, int32_t) {
    return NotChecked(host, "The System Manager validation is not available in this version.");
}

extern "C" int32_t ValidateKroviProcessC(int32_t, HWND host, int32_t, int32_t) {
    return NotChecked(host, "The Krovi validation is not available in this version.");
}
