// The organisation's core tables: loaded and indexed on field 0 when an organisation has been
// created or opened, closed when it is closed. The view tables the organisation file keeps (the
// option sets) are loaded with them; the organisation's close detaches them.
#include "app/frame/frame_services.h"

#include "app/diagram/diagram_services.h"
#include "app/documents/view_tables.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"

namespace {

int32_t RunOnCoreTables(int32_t operation) {
    for (int32_t table : kOrganisationCoreTables) {
        RepoReply reply = RunRepoRequest(operation, table, 0, 0, nullptr);
        if (reply.status != repo_status::Ok) return reply.status;
    }
    return repo_status::Ok;
}

}  // namespace

int32_t OpenOrganisationTables() {
    int32_t status = RunOnCoreTables(repo_op::LoadAndIndex);
    if (status != repo_status::Ok) return status;
    // Without them the windows keep their built-in options and the option dialogs say why, so an
    // organisation whose option sets cannot be read still opens.
    LoadOrganisationViewTables();
    StartOrganisationGridLines();
    EndPasteMode();
    ForgetClipboardProcess();
    return 0;
}

int32_t CloseOrganisationTables() { return RunOnCoreTables(repo_op::Close); }
