// The UML exchange through the transformer program. The export writes the process XML document in
// UML mode, moves it to the intermediate name and has the transformer write the UML file under the
// chosen name, which the UML modeller then opens; the import has the transformer write the
// intermediate document from the chosen UML file and reads that document.
#include "libs/processxml/xml_uml.h"

#include "libs/processxml/xml_dialogs.h"
#include "libs/processxml/xml_export.h"
#include "libs/processxml/xml_files.h"
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_run.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <vector>

namespace {

constexpr char kExecutionFailed[] = "Execution Failed";

}  // namespace

std::string MakeIntermediateName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    return base + "_zelt.xml";
}

std::string TransformerProgram() {
    char setting[1024] = "";
    GetProfileStringA("Process XML", "Transformer", "", setting, sizeof setting);
    return setting[0] != 0 ? std::string(setting) : ProgramFolder() + "transformer";
}

bool RunTransformer(const std::string& input, const std::string& output, const std::string& direction, const std::string& kind) {
    const HWND host = XmlRun().host;
    const HWND frame = host ? GetParent(host) : 0;
    // An argument list, not a command line: blanks and quotes in the paths stay the paths'.
    const std::vector<std::string> arguments = {TransformerProgram(), kind, direction, MapWindowsPath(input), MapWindowsPath(output)};
    HANDLE process = SpawnProcess(arguments, ProgramFolder());
    if (!process) {
        ShowXmlInfoBox(host, kExecutionFailed, nullptr, MB_OK);
        return false;
    }
    // The frame keeps painting but takes no input while the transformer works.
    const bool disabled = frame && IsWindowEnabled(frame);
    if (disabled) EnableWindow(frame, FALSE);
    DWORD exitCode = STILL_ACTIVE;
    while (GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE) {
        Sleep(10);
        MSG message;
        if (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    CloseHandle(process);
    if (disabled) EnableWindow(frame, TRUE);
    if (exitCode != 0) {
        ShowXmlInfoBox(host, kExecutionFailed, nullptr, MB_OK);
        return false;
    }
    return true;
}

void ExportToUml(HINSTANCE instance, HWND host) {
    uint8_t umlKind = 1;
    const std::string saved = WriteProcessXml(instance, host, 1, &umlKind);
    if (saved.empty()) return;
    const std::string intermediate = MakeIntermediateName(saved);
    xml_files::DeleteFileIfExists(intermediate);
    if (xml_files::MoveFileReplacing(saved, intermediate)) {
        const bool made = RunTransformer(intermediate, saved, "0", umlKind == 1 ? "1" : "2");
        if (made && xml_files::FileExists(saved)) LibraryHost().RequestStartUmlModeller(host, saved.c_str());
        // Only the transformer's own UML file counts: a file it left after failing is not opened.
        if (!made) xml_files::DeleteFileIfExists(saved);
    }
    xml_files::DeleteFileIfExists(intermediate);
    FinishBackup(saved);
}

void ImportFromUml(HINSTANCE instance, HWND host) {
    SetXmlHost(host);
    int kind = 1;
    if (RunImportFromUmlDialog(host ? GetParent(host) : 0, &kind) != IDOK) return;
    ReadProcessXml(instance, host, 1, kind);
}
