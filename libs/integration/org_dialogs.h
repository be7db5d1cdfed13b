// The organisation's business model on the integration server: saving it into a project and
// opening one that a project keeps.
#pragma once

#include "libs/integration/jy_components.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// "/orgs/Sales.org" -> name "Sales", folder "/orgs/" (backslashes split the same way).
void SplitOrganisationPath(const std::string& file, std::string* name, std::string* folder);
// The organisation file a business model stands for: its folder and name with ".org"; a Path that
// names a file is that file.
std::string OrganisationFileOfModel(const CJyBusinessModel& model);

int32_t RunSaveOrganisationDialog(HWND owner);
int32_t RunOpenOrganisationDialog(HWND owner);
