// New and Open Organisation, and their hooks.
#include "app/frame/organisation_commands.h"

#include "app/frame/close_organisation.h"
#include "app/frame/frame_services.h"
#include "app/frame/help_bar.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/organisation_files.h"
#include "platform/win32/internal.h"

namespace {

constexpr WORD kNewOrganisation = 101;
constexpr WORD kOpenOrganisation = 102;
constexpr WORD kFromStartup = 1;

OrganisationCommandHooks& Hooks() {
    static OrganisationCommandHooks hooks;
    return hooks;
}

const win32::ResetRegistration kReset([] { Hooks() = OrganisationCommandHooks{}; });

int32_t RunFileCommand(int32_t request) {
    auto command = Hooks().organizationFileCommand;
    return command ? command(request) : 0;
}

}  // namespace

OrganisationCommandHooks SetOrganisationCommandHooks(const OrganisationCommandHooks& hooks) {
    OrganisationCommandHooks previous = Hooks();
    Hooks() = hooks;
    return previous;
}

int32_t OrganisationRequestFor(WORD id, WORD notification) {
    const bool startup = notification == kFromStartup;
    if (id == kNewOrganisation) return startup ? org_request::CreateAtStartupPath : org_request::NewByDialog;
    return startup ? org_request::OpenStartupPath : org_request::OpenByDialog;
}

bool RunOrganisationCommand(HWND frame, WORD id, WORD notification, LRESULT* result) {
    if (Organisation().open && CloseOrganisation() == 0) return false;
    if (RunFileCommand(OrganisationRequestFor(id, notification)) == 0) {
        ShowHelpBarText(0);
        CloseOrganisation();
        return false;
    }
    int32_t status = OpenOrganisationTables();
    if (status != 0) {
        *result = status;
        return true;
    }
    if (id == kOpenOrganisation && Hooks().deleteWorkingTempFiles) Hooks().deleteWorkingTempFiles();
    LoadOrganizationPreferences();
    if (auto processCommand = Hooks().processFileCommand) {
        if (id == kNewOrganisation)
            processCommand(frame, 0, 0);
        else
            processCommand(frame, 1, 5);
    }
    return false;
}
