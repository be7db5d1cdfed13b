// The business measure entries. The sensor, trigger, variable and equation dialogs and the report
// come with the business measures; until then each entry keeps its host window and tells the user
// over the owner, answering that nothing ran.
#include "libs/measures/measures.h"
#include "shared/hostclient/library_host.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <string>

namespace {

int32_t NotAvailable(HWND host, HWND owner, const char* what) {
    LibraryHost().setHostWindow(host);
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    const std::string text = std::string(what) + " is not available in this version.";
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

}  // namespace

extern "C" int32_t _Manage_Sensors(HINSTANCE, HWND host, HWND owner) {
    return NotAvailable(host, owner, "The data fields metrics dialog");
}
extern "C" int32_t _Equation(HINSTANCE, HWND host, HWND owner) {
    return NotAvailable(host, owner, "The expressions dialog");
}
extern "C" int32_t _Variable(HINSTANCE, HWND host, HWND owner) {
    return NotAvailable(host, owner, "The business measures dialog");
}
extern "C" int32_t _Trigger(HINSTANCE, HWND host, HWND owner) {
    return NotAvailable(host, owner, "The measure locations dialog");
}
extern "C" int32_t _BM_validation(HINSTANCE, HWND host, HWND owner) {
    return NotAvailable(host, owner, "The business measure validation");
}
extern "C" int32_t _Old_Sensors(HINSTANCE, HWND host, HWND owner) {
    return NotAvailable(host, owner, "The sensors dialog");
}
extern "C" int32_t _BMReport(HINSTANCE, HWND host, HWND owner, HWND) {
    return NotAvailable(host, owner, "The business measure report");
}
