// The sheets behind the task pages' buttons, reached through the sheets the frame installed.
#include "app/objectpages/task/task_sheets.h"

#include "app/base/message_boxes.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/process/process_data_frame.h"
#include "app/objectpages/process/process_pages.h"
#include "app/orgdialogs/option_dialogs.h"
#include "app/orgdialogs/org_services.h"

// Opens the sheet behind a task page's button through the function pointers that
// InstalledProcessPageSheets returns. The switch picks one pointer and the fixed arguments that
// narrow it; a null pointer is not called but leaves a name in `missing`, which ends in one
// message after the switch. Process data, calendars and accounts call their dialogs directly and
// so need no installed pointer. The other two functions act on a single application: one starts
// the program of its attachment, the other hands it to the designer pointer after the same null
// check.
int32_t OpenTaskPageSheet(HWND owner, TaskSheet sheet, int32_t object) {
    const ProcessPageSheets& s = InstalledProcessPageSheets();
    const char* missing = nullptr;
    int32_t changed = 0;
    // Out argument for the domain and goal sheets. Its content is dropped here, so the caller
    // learns nothing of a choice made there.
    int32_t value = 0;
    switch (sheet) {
    case TaskSheet::Tasks:
        if (s.showTaskSheet) changed = s.showTaskSheet(owner, object) != 0 ? 1 : 0;
        else missing = "The task sheet";
        break;
    case TaskSheet::Roles:
        if (s.showRolesSheet) s.showRolesSheet(2, owner);
        else missing = "The roles sheet";
        break;
    case TaskSheet::OrgUnits:
    case TaskSheet::Functions:
        // One pointer serves both cases, told apart by the first argument: 0 for OrgUnits, 2 for
        // Functions.
        if (s.showOrgObjectByType) s.showOrgObjectByType(sheet == TaskSheet::OrgUnits ? 0 : 2, owner);
        else missing = "The organisation sheet";
        break;
    case TaskSheet::Employees:
        if (s.showEmployeeSheet) s.showEmployeeSheet(owner, 1);
        else missing = "The employee sheet";
        break;
    case TaskSheet::DataFields:
        if (s.showDataFieldsDialog) s.showDataFieldsDialog(owner, 1, -1);
        else missing = "The data fields list";
        break;
    case TaskSheet::Applications:
        if (s.showApplicationsSheet) s.showApplicationsSheet(owner, object);
        else missing = "The applications sheet";
        break;
    case TaskSheet::DelayCodes:
        if (s.showCodeListDialog) s.showCodeListDialog(5, owner, 0);
        else missing = "The code list";
        break;
    case TaskSheet::ProcessData: OpenProcessDataDialog(owner); break;
    case TaskSheet::Calendars: RunCalendarDialog(owner); break;
    case TaskSheet::Domains:
        if (s.showDomainSheet) s.showDomainSheet(owner, 2, 0, &value);
        else missing = "The domain sheet";
        break;
    case TaskSheet::WorkPerformers:
        if (s.showWorkPerformerSheet) s.showWorkPerformerSheet(owner, 0);
        else missing = "The work performer sheet";
        break;
    case TaskSheet::BusinessRules:
    case TaskSheet::Procedures:
        if (s.showGoalSheet) s.showGoalSheet(owner, sheet == TaskSheet::BusinessRules ? 1 : 3, -1, &value);
        else missing = sheet == TaskSheet::BusinessRules ? "The business rules sheet" : "The procedure sheet";
        break;
    case TaskSheet::Resources:
        if (s.showResourcePoolDialog) s.showResourcePoolDialog(65, owner);
        else missing = "The resource dialog";
        break;
    case TaskSheet::Accounts: ShowChartOfAccountsDialog(owner); break;
    case TaskSheet::IntegrationApplications:
        if (s.showIntegrationApplications) s.showIntegrationApplications(owner);
        else missing = "The applications dialog of the integration server";
        break;
    }
    // `missing` is still null when a sheet ran, so a message goes with a null pointer only, and
    // `changed` is 0 then.
    if (missing) ShowNotAvailable(owner, missing);
    return changed;
}

// An application's program is named by its attachment record of the application's kind.
void RunTaskApplication(HWND, int32_t application) {
    char name[300] = {};
    int32_t resourceAttachment = 0;
    // Key 0 stops before the lookup, and any result other than 3 stops as well, so the attachment
    // search below sees only kind 3.
    if (application == 0 || GetResourceNameAndKind(application, name, &resourceAttachment) != 3) return;
    // A result of 0 means that no attachment record was found; then nothing runs and nothing is
    // reported.
    if (const int32_t attachment = FindTable44ByResource(application); attachment != 0) RunProgramWithArgs(attachment, "", 0);
}

void ShowIntegrationProcessDesigner(HWND owner, int32_t application) {
    if (auto designer = InstalledProcessPageSheets().showIntegrationProcessDesigner) designer(application);
    else ShowNotAvailable(owner, "The process designer");
}
