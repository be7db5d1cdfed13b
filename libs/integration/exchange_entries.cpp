// The integration-server entries: each keeps the host communication window it is given before
// anything else, then runs its dialog over the owner.
#include "libs/integration/integration.h"

#include "libs/integration/applications_dialog.h"
#include "libs/integration/bo_export.h"
#include "libs/integration/bo_import.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/org_dialogs.h"
#include "libs/integration/process_export.h"
#include "libs/integration/schema_export.h"

// The instance handle is ignored in this and the following entries. The Run call receives only the
// owner, so the host window has to be set beforehand for the dialog to find it.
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
// The dialog's result is passed back unchanged, and the caller reads from it whether the dialog
// was closed with OK.
extern "C" int32_t CallJyApplicationsDlg(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    return RunApplicationsDialog(owner);
}
// Unlike the other entries this one returns nothing, so the caller cannot learn from the call how
// the export ended.
extern "C" void CallExportProcessDlg(HINSTANCE, HWND owner, HWND host) {
    SetObjaraHostWindow(host);
    RunExportProcessDialog(owner);
}
