// The XML and UML exchange entries. The export and import of process XML are built; the UML
// exchange comes with the UML transformer, and until then tells the user over the frame that owns
// the host-services window that nothing was exchanged.
#include "libs/processxml/processxml.h"

#include "libs/processxml/xml_export.h"
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_run.h"
#include "shared/hostclient/library_host.h"

#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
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

extern "C" int32_t Parse_XML(HINSTANCE instance, HWND host) { return ReadProcessXml(instance, host, 0, 0).empty() ? 1 : 0; }

extern "C" int32_t Create_XML(HINSTANCE instance, HWND host) {
    const std::string path = WriteProcessXml(instance, host, 0, nullptr);
    if (path.empty()) return 1;
    FinishBackup(path);
    ShellExecuteA(GetFocus(), nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
}

extern "C" int32_t Parse_UML(HINSTANCE, HWND host) { return NotAvailable(host, "The import from UML"); }
extern "C" int32_t Create_UML(HINSTANCE, HWND host) { return NotAvailable(host, "The export to UML"); }
