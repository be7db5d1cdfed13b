// Loading the WPDL model from the main program: the organisation's data fields, roles,
// applications, employees and organisation units, the current process and every process reachable
// from it through sub-process elements, all through the host-services window.
#pragma once

#include "libs/wpdl/wpdl_model.h"
#include "platform/win32/types.h"

#include <memory>

// Makes `host` the target of the library's host requests and builds the model. At the end the
// process that was current at the start is current again, and the processes the export opened
// are closed; sub-processes that could not be opened are named in context.leftOut.
std::unique_ptr<CPdlModel> BuildWpdlModel(CPdlLoadContext& context, HWND host);
