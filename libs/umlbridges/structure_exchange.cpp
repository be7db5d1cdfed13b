// The data-structure exchange with UML models. Reading and writing the UML model comes with the UML
// tool bridges; until then each entry tells the user over the frame that owns the host-services
// window and answers that nothing was exchanged.
#include "libs/umlbridges/umlbridges.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <string>

namespace {

int32_t NotAvailable(HWND host, const char* what) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    const std::string text = std::string(what) + " is not available in this version.";
    MessageBoxA(host ? GetParent(host) : 0, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

}  // namespace

extern "C" int32_t ImportStruct(HWND host) { return NotAvailable(host, "The import of structures from UML"); }
extern "C" int32_t ExportStruct(HWND host) { return NotAvailable(host, "The export of structures to UML"); }
