// The export of structures as business objects of a server project: the dialog (1000) and the
// export of one structure that the process export uses.
#pragma once

#include "libs/integration/jy_components.h"

#include "platform/win32/types.h"

#include <cstdint>

// Writes the business-object schema files of one structure into the server's schema folder and
// saves them into the project as business objects; nothing happens without a project. One of the
// library's entries, found by its plain name.
extern "C" void ExportStructToJy(int32_t structureKey, int32_t overwriteState, CJyProject* project, HWND host);
int32_t RunExportBosDialog(HWND owner);
// The work of the process designer entry for one application.
int32_t OpenDesignerForApplication(int32_t application);
