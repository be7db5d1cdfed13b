// The procedure report dialog (code 41 of _Call_fields, template "PROCEDREP"): the user picks a
// procedure, may correct its version, creation and revision dates and state, and asks for its report,
// which the host then writes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog over `owner` with `procedure` preselected (0: none). The key of the procedure whose
// report was asked for, 0 when none was.
int32_t RunProcedureReportDialog(HWND owner, int32_t procedure);
