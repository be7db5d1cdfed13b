// The phi dialog's launcher and the registration of the phi pages.
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>

// Enters the pages in the object page registry by name. Two names share the fields procedure,
// template and grid preparation.
void RegisterPhiPages(HINSTANCE instance) {
    struct PhiPage {
        const char* name;
        DLGPROC procedure;
        void (*registerTemplate)(HINSTANCE);
        PagePreparation prepare = nullptr;
    };
    const PhiPage pages[] = {{"PHI", PhiDlgProc, RegisterPhiGeneralTemplate},
                             {"STATEPHI", PhiStateDlgProc, RegisterPhiStateTemplate},
                             {"FIELDPHI", PhiFieldsDlgProc, RegisterPhiFieldsTemplate, PreparePhiFieldsGrid},
                             {"BUNDLEFIELD", PhiFieldsDlgProc, RegisterPhiFieldsTemplate, PreparePhiFieldsGrid}};
    for (const PhiPage& page : pages) {
        // Skips names already registered, so calling this again is harmless to them.
        if (IsObjectPageRegistered(page.name)) continue;
        page.registerTemplate(instance);
        RegisterObjectPage(page.name, page.procedure, page.prepare);
    }
}

int32_t OpenPhiObjectDialog(HWND parent, int32_t mode, int32_t* objectId, int32_t kind) {
    // Kind 17 has its own dialog and leaves before the mode is looked at.
    if (kind == 17) return OpenPipDialog(parent, objectId, kind);
    if (mode != 1) return 0;
    ObjectDialogData& d = ObjectDialogWorkingData();
    // The working data is shared, so the block is cleared of the last run's phi use before the key
    // goes to its start; 0 means no key was given.
    std::memset(d.phiUse, 0, sizeof(d.phiUse));
    bytes::store_i32(d.phiUse, 0, objectId ? *objectId : 0);
    // Reset before the run, because the flag decides below whether the caller's id is replaced.
    d.newObject = false;
    d.setCode = page_set_code::Phi;
    if (RunObjectDialogHost(parent) == -1) {
        MessageBoxA(parent, "Can't load dialog box!\n", nullptr, MB_OK);
        return 0;
    }
    if (d.newObject && objectId) *objectId = bytes::load_i32(d.phiUse, 0);
    return 0;
}
