// Keyed access to a repository table around a read: only what is missing is set up, and the code
// returned says what to undo, so nested uses on the same table and field set up and drop nothing.
// No state of its own; the codes are the only link between the two calls.
#include "app/printing/printing_services.h"

#include "app/store/repository.h"

int32_t EnterRepoTable(int32_t table, int32_t field) {
    int32_t status = RunRepoRequest(repo_op::Access, table, 0, field, nullptr).status;
    if (status == repo_status::Ok) return repo_table_use::AlreadyHeld;
    if (status == repo_status::NoIndex) {
        status = RunRepoRequest(repo_op::IndexField, table, 0, field, nullptr).status;
        return status == repo_status::Ok ? repo_table_use::Indexed : repo_table_use::Failed;
    }
    status = RunRepoRequest(repo_op::LoadAndIndex, table, 0, field, nullptr).status;
    return status == repo_status::Ok ? repo_table_use::Loaded : repo_table_use::Failed;
}

int32_t LeaveRepoTable(int32_t table, int32_t field, int32_t code) {
    if (code != repo_table_use::Indexed && code != repo_table_use::Loaded) return repo_status::Ok;
    int32_t status = RunRepoRequest(repo_op::DropIndex, table, 0, field, nullptr).status;
    if (code == repo_table_use::Loaded) status = RunRepoRequest(repo_op::Close, table, 0, field, nullptr).status;
    return status;
}
