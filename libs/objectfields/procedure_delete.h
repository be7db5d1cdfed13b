// Deleting one object of the procedure table (policies, business rules, functions, procedures,
// goals, issues) with everything that hangs on it: a procedure's detail record and links, a
// function's organisation unit, the goal and rule links, the note text. Code 20 of _Call_fields.
#pragma once

#include <cstdint>

// 0 done (also for key 0); 1 when the table cannot be locked or the object not read; otherwise the
// first failing repository status, at which the delete stops.
int32_t DeleteProcedureObject(int32_t key);
