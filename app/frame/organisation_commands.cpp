// New, Open and Save As Organisation from the frame, and their hooks.
#include "app/frame/organisation_commands.h"

#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/documents/organisation_files.h"
#include "app/frame/close_organisation.h"
#include "app/frame/frame_services.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/org_upgrade_sequence.h"
#include "app/repository/organisation_dialogs.h"
#include "app/repository/process_commands.h"
#include "platform/win32/test_reset.h"

namespace {

constexpr WORD kNewOrganisation = 101;
constexpr WORD kOpenOrganisation = 102;
constexpr WORD kSaveOrganisationAs = 103;
constexpr WORD kFromStartup = 1;

OrganisationCommandHooks& Hooks() {
    static OrganisationCommandHooks hooks;
    return hooks;
}

const win32::ResetRegistration kResetOrganisationCommands([] { Hooks() = OrganisationCommandHooks{}; });

int32_t RunFileCommand(HWND frame, int32_t request) {
    if (auto command = Hooks().organizationFileCommand) return command(request);
    // The start-up path is the command line the program was given, or the path a library handed
    // to the open-by-path service.
    OrganisationPaths().startupPath = Frame().commandLine;
    return OrganizationFileCommand(frame, request);
}

void ClearWorkingFiles() {
    if (auto clear = Hooks().deleteWorkingTempFiles)
        clear();
    else
        DeleteWorkingTempFiles();
}

}  // namespace

OrganisationCommandHooks SetOrganisationCommandHooks(const OrganisationCommandHooks& hooks) {
    OrganisationCommandHooks previous = Hooks();
    Hooks() = hooks;
    return previous;
}

int32_t OrganisationRequestFor(WORD id, WORD notification) {
    if (id == kSaveOrganisationAs) return org_request::SaveAs;
    const bool startup = notification == kFromStartup;
    if (id == kNewOrganisation) return startup ? org_request::CreateAtStartupPath : org_request::NewByDialog;
    return startup ? org_request::OpenStartupPath : org_request::OpenByDialog;
}

bool RunOrganisationCommand(HWND frame, WORD id, WORD notification, LRESULT* result) {
    if (id == kSaveOrganisationAs) {
        if (Organisation().open) RunFileCommand(frame, org_request::SaveAs);
        return false;
    }
    if (Organisation().open && CloseOrganisation() == 0) return false;
    if (RunFileCommand(frame, OrganisationRequestFor(id, notification)) == 0) {
        ShowHelpBarText(0);
        CloseOrganisation();
        return false;
    }
    int32_t status = OpenOrganisationTables();
    if (status != 0) {
        *result = status;
        return true;
    }
    if (id == kOpenOrganisation) ClearWorkingFiles();
    LoadOrganizationPreferences();
    // A new organisation gets every gated step, so its predefined fields and members are named.
    if (id == kNewOrganisation)
        OrganizationCreationSteps(0);
    else if (RunOrganisationUpgrade(Organisation().dataVersion) != 0 && !Organisation().open)
        return false;  // the user was told; the organisation file is as it was
    auto processCommand = Hooks().processFileCommand ? Hooks().processFileCommand : ProcessFileCommand;
    if (id == kNewOrganisation)
        processCommand(frame, process_request::New, 0);
    else
        processCommand(frame, process_request::Open, 5);
    return false;
}
