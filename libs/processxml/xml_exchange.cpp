// The XML and UML exchange entries.
#include "libs/processxml/processxml.h"

#include "libs/processxml/xml_export.h"
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_run.h"
#include "libs/processxml/xml_uml.h"
#include "shared/hostclient/library_host.h"

#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <string>

extern "C" int32_t Parse_XML(HINSTANCE instance, HWND host) { return ReadProcessXml(instance, host, 0, 0).empty() ? 1 : 0; }

extern "C" int32_t Create_XML(HINSTANCE instance, HWND host) {
    const std::string path = WriteProcessXml(instance, host, 0, nullptr);
    if (path.empty()) return 1;
    FinishBackup(path);
    // The export has succeeded: a desktop without a program to show the document is told where it
    // is, not warned.
    if (OpenDocumentA(GetFocus(), path.c_str()) <= 32)
        ShowXmlInfoBox(host, "The process XML was written to \"" + NativePathText(path) + "\".", nullptr,
                       MB_OK | MB_ICONINFORMATION);
    return 0;
}

extern "C" int32_t Parse_UML(HINSTANCE instance, HWND host) {
    ImportFromUml(instance, host);
    return 0;
}

extern "C" int32_t Create_UML(HINSTANCE instance, HWND host) {
    ExportToUml(instance, host);
    return 0;
}
