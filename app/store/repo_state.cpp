// The one instance of the server's state, its lookups, and the reset that tests run through the
// platform layer's reset registry.
#include "app/store/repo_state.h"

#include "app/store/sysfiles_loader.h"
#include "platform/win32/test_reset.h"

namespace {

RepoServerState& RepoServerInstance() {
    static RepoServerState state;
    return state;
}

// Runs before the platform frees its memory blocks, so the server's blocks are freed by their owner.
const win32::ResetRegistration kResetRepoState(ResetRepoServerForTests, win32::ResetOrder::Resources);

}  // namespace

RepoServerState& RepoServer() { return RepoServerInstance(); }

int32_t NoteRepoFailure(int32_t status) {
    RepoServerInstance().lastStatus = status;
    return status;
}

void ResetRepoServerForTests() {
    StopRepoServer();
    RepoServerInstance() = RepoServerState{};
}

bool RepoOrganisationAttached() { return RepoServerInstance().organisation.attached(); }

RepoTableEntry* FindRepoTable(int32_t table) {
    auto& s = RepoServerInstance();
    if (table < 0 || static_cast<size_t>(table) >= s.tables.size()) return nullptr;
    return &s.tables[static_cast<size_t>(table)];
}

const RepoFieldDesc* FindRepoField(int32_t table, int32_t field) {
    const RepoTableEntry* t = FindRepoTable(table);
    if (!t || field < 0 || field >= t->fieldCount) return nullptr;
    int64_t at = static_cast<int64_t>(t->firstField) + field;
    auto& fields = RepoServerInstance().fields;
    if (at < 0 || static_cast<size_t>(at) >= fields.size()) return nullptr;
    return &fields[static_cast<size_t>(at)];
}

ContainerPlace* ContainerOfKind(char kind) {
    auto& s = RepoServerInstance();
    switch (kind) {
    case 's': return &s.system;
    case 'c': return &s.organisation;
    case 'v': return &s.view;
    case 'p':
    case 'd': return &s.process;
    default: return nullptr;
    }
}
