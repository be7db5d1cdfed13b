/*
 * Keeps the program's one set of working values in a function-local static; a reset assigns over
 * it, so references already handed out stay valid.
 */
#include "app/base/org_values.h"

#include "platform/win32/test_reset.h"

namespace {

OrgWorkingValues& WorkingValues() {
    static OrgWorkingValues values;
    return values;
}

const win32::ResetRegistration kResetOrgValues(ResetOrgValues);

}  // namespace

OrgWorkingValues& OrgValues() { return WorkingValues(); }

void ResetOrgValues() { WorkingValues() = OrgWorkingValues{}; }
