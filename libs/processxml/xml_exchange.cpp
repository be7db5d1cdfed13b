// The XML and UML exchange entries. The exchange itself (the DOM, the schema check, the sections and
// the transformer) comes with the process XML exchange; until then each entry tells the user over
// the frame that owns the host-services window and answers that nothing was exchanged.
#include "libs/processxml/processxml.h"
#include "shared/hostclient/library_host.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <string>

namespace {

constexpr UINT kInfoCaption = 11895;

int32_t NotAvailable(HWND host, const char* what) {
    LibraryHost().setHostWindow(host);
    char caption[64] = "";
    LoadStringA(0, kInfoCaption, caption, sizeof caption);
    const std::string text = std::string(what) + " is not available in this version.";
    MessageBoxA(host ? GetParent(host) : 0, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

}  // namespace

extern "C" int32_t Parse_XML(HINSTANCE, HWND host) { return NotAvailable(host, "The import of process XML"); }
extern "C" int32_t Create_XML(HINSTANCE, HWND host) { return NotAvailable(host, "The export of process XML"); }
extern "C" int32_t Parse_UML(HINSTANCE, HWND host) { return NotAvailable(host, "The import from UML"); }
extern "C" int32_t Create_UML(HINSTANCE, HWND host) { return NotAvailable(host, "The export to UML"); }
