// The entries of Reportane. The report sheets and the automated validation are the outside
// library's own; this version tells the user over the given owner (else the frame that owns the
// host-services window) and answers 1, nothing done.
#include "outside/reportane/reportane.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <string>

namespace {

int32_t NotAvailable(HWND owner, const char* what) {
    const std::string text = std::string(what) + " is not available in this version.";
    MessageBoxA(owner, text.c_str(), "Report", MB_OK | MB_ICONINFORMATION);
    return 1;
}

HWND FrameOf(HWND host) { return host ? GetParent(host) : 0; }

}  // namespace

extern "C" int32_t CallTaskReport(HINSTANCE, HWND host) { return NotAvailable(FrameOf(host), "The tasks report"); }
extern "C" int32_t CallPhisReport(HINSTANCE, HWND owner, HWND) { return NotAvailable(owner, "The phis report"); }
extern "C" int32_t CallBusRulesReport(HINSTANCE, HWND owner, HWND) {
    return NotAvailable(owner, "The business rules report");
}
extern "C" int32_t CallExternalReport(HINSTANCE, HWND owner, HWND) {
    return NotAvailable(owner, "The external entities and processes report");
}
extern "C" int32_t CallValidateAP(HINSTANCE, HWND host) {
    return NotAvailable(FrameOf(host), "The automated model validation");
}
