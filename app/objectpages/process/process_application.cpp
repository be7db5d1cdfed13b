/*
 * Moves an application's key between the resource table, the application combo and a process
 * record. Filling stores each resource key as item data, selecting searches for that key, and
 * reading hands it back, so no function relies on list positions. Fill the combo before selecting,
 * because selection looks only among entries already present. A hidden combo reads as 0, which the
 * structure lookup takes as nothing to do. No state is kept outside the controls and the caller's
 * record.
 */
#include "app/objectpages/process/process_application.h"
#include "app/objectpages/process/page_controls.h"

#include "app/base/org_values.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/phi/data_mapping_page.h"
#include "app/objectpages/task/task_sheets.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

namespace process_application_impl {

enum : int { kPaCombo = 239, kPaButton = 8252, kPaActivity = 1033, kPaSmProcess = 1034, kPaKroviProcess = 1035 };
constexpr int32_t kPaResourceTable = 3;
constexpr size_t kPaResourceKind = 40, kPaRecordApplication = 580, kPaRecordExportType = 628;
constexpr uint8_t kPaApplicationKind = 3, kPaWorkPerformerKind = 9, kPaActivityExport = 2;
constexpr int32_t kPaMissingStructure = 1188;

}  // namespace process_application_impl

void FillProcessApplicationCombo(HWND page) {
    using namespace process_application_impl;
    namespace pc = process_page_controls;
    if (!pc::Item(page, kPaCombo)) return;
    const uint8_t kind = OrgValues().editingMode == 2 ? kPaWorkPerformerKind : kPaApplicationKind;
    SendDlgItemMessageA(page, kPaCombo, CB_RESETCONTENT, 0, 0);
    // Key 0 is what the readers take as no application, so selecting key 0 lands here.
    pc::AddKeyed(page, kPaCombo, "", 0);
    WalkTableInIndexOrder(kPaResourceTable, 0, [&](const uint8_t* r) {
        if (r[kPaResourceKind] == kind) pc::AddKeyed(page, kPaCombo, pc::StoredText(r, 4, 36), bytes::load_i32(r, 0));
    });
}

void SelectProcessApplication(HWND page, int32_t key) {
    using namespace process_application_impl;
    const auto count = static_cast<int>(SendDlgItemMessageA(page, kPaCombo, CB_GETCOUNT, 0, 0));
    // A key that no entry carries leaves -1, which clears the selection;
    // SelectedProcessApplication then reads 0.
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        if (SendDlgItemMessageA(page, kPaCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == key) chosen = i;
    }
    SendDlgItemMessageA(page, kPaCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

int32_t SelectedProcessApplication(HWND page) {
    using namespace process_application_impl;
    if (!process_page_controls::ShownControl(page, kPaCombo)) return 0;
    const LRESULT at = SendDlgItemMessageA(page, kPaCombo, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, kPaCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void UpdateProcessApplicationEnabling(HWND page) {
    using namespace process_application_impl;
    namespace pc = process_page_controls;
    // A page without the "Activity" button counts as unchecked, so its combo is disabled.
    const bool activity = pc::IsChecked(page, kPaActivity);
    pc::EnableItem(page, kPaCombo, activity);
    pc::ShowItem(page, kPaButton, activity);
    const bool integration = OrgValues().editingMode == 6;
    pc::EnableItem(page, kPaSmProcess, integration);
    pc::EnableItem(page, kPaKroviProcess, integration);
}

int32_t ApplyProcessApplicationStructures(HWND page, int32_t* input, int32_t* output) {
    using namespace process_application_impl;
    const int32_t application = SelectedProcessApplication(page);
    if (application == 0) return 0;
    int32_t in = 0, out = 0;
    GetResourceTable60Entries(application, &in, &out);
    // Both keys are needed: 12 and 0 answer 1188 before the combos or the caller's values are
    // touched.
    if (in == 0 || out == 0) return kPaMissingStructure;
    LoadStructureCombos(page, in, out);
    if (input) *input = in;
    if (output) *output = out;
    return 0;
}

void ReadProcessApplicationChoice(HWND page, uint8_t* processRecord) {
    using namespace process_application_impl;
    if (!process_page_controls::ShownControl(page, kPaCombo)) return;
    int32_t application = 0;
    if (processRecord[kPaRecordExportType] == kPaActivityExport) {
        const int32_t chosen = SelectedProcessApplication(page);
        // With 57 stored and the empty entry selected, 57 is written back; another export type
        // writes 0.
        application = chosen != 0 ? chosen : bytes::load_i32(processRecord, kPaRecordApplication);
    }
    bytes::store_i32(processRecord, kPaRecordApplication, application);
}

void OpenProcessApplicationSheet(HWND page) {
    // Read before the refill, which empties the list and loses the selection.
    const int32_t application = SelectedProcessApplication(page);
    OpenTaskPageSheet(GetParent(page), TaskSheet::Applications);
    FillProcessApplicationCombo(page);
    SelectProcessApplication(page, application);
}
