// The integration-server entries. The XML schemas, the organisation exchange, the applications
// dialog and the process designer come with the integration-server exchange; until then each entry
// tells the user over the owner and answers that nothing ran.
#include "libs/integration/integration.h"

#include "libs/integration/applications_dialog.h"
#include "libs/integration/bo_export.h"
#include "libs/integration/bo_import.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/org_dialogs.h"
#include "libs/integration/schema_export.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <string>

namespace {

void TellNotAvailable(HWND owner, const char* what) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    const std::string text = std::string(what) + " is not available in this version.";
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

int32_t NotAvailable(HWND owner, const char* what) {
    TellNotAvailable(owner, what);
    return 1;
}

}  // namespace

extern "C" int32_t CallImportOrgs(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunOpenOrganisationDialog(owner);
}
extern "C" int32_t CallExportOrgs(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunSaveOrganisationDialog(owner);
}
extern "C" int32_t CallImportBOs(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunImportBosDialog(owner);
}
extern "C" int32_t CallExportBOs(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunExportBosDialog(owner);
}
extern "C" int32_t CallExportStructuresXSD(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunStructureSchemaExportDialog(owner);
}
extern "C" int32_t CallJyApplicationsDlg(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunApplicationsDialog(owner);
}
extern "C" void CallExportProcessDlg(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    TellNotAvailable(owner, "The export of the process to the System Manager");
}
