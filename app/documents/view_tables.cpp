// Loading and closing the view tables. The view file is the container of the kind-'v' tables, so it
// is opened before any of them is loaded; it stays attached until the repository stops, and a second
// load while it is attached keeps it (re-reading its directory would change the counts of tables
// already in memory). A table of the organisation file (the option chunks) is loaded with the
// organisation: while none is open it is left out here, loaded when one opens, and left to the
// organisation's close.
#include "app/documents/view_tables.h"

#include "app/documents/container_files.h"
#include "app/documents/organisation_files.h"
#include "app/documents/predefined_views.h"
#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"
#include "shared/records/org_model_records.h"
#include "shared/records/system_records.h"

namespace {

constexpr int32_t kMessageTable = records::message_table::table.number;
constexpr int32_t kOptionChunkTable = records::option_chunk::table.number;
constexpr int32_t kNoProcessKind = -1;

std::string& PathOverride() {
    static std::string path;
    return path;
}

const win32::ResetRegistration kResetViewTables([] { PathOverride().clear(); });

// A table that lives in the organisation file while no organisation file is attached.
bool WaitsForOrganisation(int32_t table) {
    const RepoTableEntry* t = FindRepoTable(table);
    return t && t->kind == 'c' && !RepoServer().organisation.attached();
}

int32_t RequestViewTable(int32_t operation, int32_t table, int32_t field = 0) {
    if (WaitsForOrganisation(table)) return repo_status::Ok;
    return RunRepoRequest(operation, table, 0, field, nullptr).status;
}

// The view file is checked whole as it is read: a file from another program version would
// otherwise be read with the wrong record boundaries.
int32_t AttachViewFile() {
    RepoServerState& s = RepoServer();
    if (!s.started) return repo_status::NotServed;
    if (s.view.attached()) return 0;
    return OpenViewFile(ViewFilePath()) == 0 ? 0 : 1;
}

// The option chunks with their indexes on kind, kind and set, and chunk; a table of the
// organisation file, so nothing while no organisation is attached.
int32_t LoadOptionChunks() {
    static constexpr int32_t kIndexedFields[] = {1, 3, 5};
    if (int32_t status = RequestViewTable(repo_op::LoadTable, kOptionChunkTable); status != 0) return status;
    for (int32_t field : kIndexedFields)
        if (int32_t status = RequestViewTable(repo_op::IndexField, kOptionChunkTable, field); status != 0) return status;
    RequestViewTable(repo_op::IndexField, kOptionChunkTable, 6);  // not needed by every organisation
    return 0;
}

// A fresh start of the views: no process kind is current.
void ResetViewState() { ProcessSlots().currentKind = kNoProcessKind; }

}  // namespace

std::string ViewFilePath() {
    if (!PathOverride().empty()) return PathOverride();
    // The view file beside the program stays as it was installed: the views, fonts and print
    // settings a user changes go into the user's own copy, made from it when first needed.
    const std::string shipped = ProgramFolder() + kViewFileName;
    const std::string own = SettingsFolder() + "/" + kViewFileName;
    if (GetFileAttributesA(own.c_str()) == INVALID_FILE_ATTRIBUTES) CopyFileA(shipped.c_str(), own.c_str(), TRUE);
    return GetFileAttributesA(own.c_str()) == INVALID_FILE_ATTRIBUTES ? shipped : own;
}

void SetViewFilePath(const std::string& path) { PathOverride() = path; }

int32_t LoadViewTables() {
    // The server starts on its first request; the view file needs its dictionary.
    if (int32_t status = RequestViewTable(repo_op::LoadTable, kMessageTable); status != 0) return status;
    if (int32_t status = AttachViewFile(); status != 0) return status;
    struct Step {
        int32_t operation;
        int32_t table;
        int32_t field;
    };
    static constexpr Step kSteps[] = {
        {repo_op::LoadAndIndex, 31, 2}, {repo_op::LoadAndIndex, 32, 0}, {repo_op::LoadAndIndex, 37, 0},
        {repo_op::LoadAndIndex, 33, 0}, {repo_op::LoadAndIndex, 34, 0}, {repo_op::IndexField, 34, 2},
        {repo_op::IndexField, 33, 2},   {repo_op::LoadAndIndex, 35, 1}, {repo_op::LoadTable, 36, 0},
        {repo_op::LoadTable, 38, 0},    {repo_op::IndexField, 38, 3},   {repo_op::LoadAndIndex, 42, 3},
        {repo_op::LoadTable, 43, 0},    {repo_op::LoadTable, kMessageTable, 0},
    };
    for (const Step& step : kSteps)
        if (int32_t status = RequestViewTable(step.operation, step.table, step.field); status != 0) return status;
    if (int32_t status = LoadOptionChunks(); status != 0) return status;
    ResetViewState();
    return 0;
}

int32_t LoadOrganisationViewTables() {
    if (!RepoServer().organisation.attached()) return repo_status::Ok;
    return LoadOptionChunks();
}

bool ViewFileWritable() {
    const OrganisationState& org = Organisation();
    return org.open && org.writable && !org.readOnly && !RepoServer().organisation.readOnly;
}

void CloseViewTables() {
    static constexpr int32_t kTables[] = {31, 32, 37, 33, 34, 35, 36, 38, 42, 43, kMessageTable, kOptionChunkTable};
    for (int32_t table : kTables) {
        // The option chunks of an open organisation are closed with it.
        if (table == kOptionChunkTable && RepoServer().organisation.attached()) continue;
        RequestViewTable(repo_op::Close, table);
    }
    FreePredefinedViewList();
}
