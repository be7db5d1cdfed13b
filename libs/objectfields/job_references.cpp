// The reference checks before a resource is deleted, each one question to the host (2127) in the
// order that decides which message the user sees.
#include "libs/objectfields/job_references.h"

#include "shared/hostclient/library_host.h"

namespace {

struct JobReferenceCheck {
    int32_t table;
    int32_t indexField;
    int32_t message;
};

constexpr JobReferenceCheck kJobReferenceChecks[] = {
    {2, 3, 194},   // organisation units: the role of a unit
    {10, 4, 195},  // tasks: their role
    {4, 2, 196},   // resources allocated to organisation units
    {28, 4, 197},  // authorizations: their role
    {26, 3, 170},  // employees: their main role
    {27, 2, 170},  // employees: their further roles
};

}  // namespace

int32_t FindJobReference(int32_t key) {
    for (const JobReferenceCheck& check : kJobReferenceChecks)
        if (LibraryHost().RequestRepoKeyExists(check.table, key, check.indexField) != 0) return check.message;
    return 0;
}
