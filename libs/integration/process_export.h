// The export of the current process to a server project as collaborations (dialog 1005): every task
// carried out by a server application names a collaboration and a verb; its input and output
// structures become the business objects of the collaboration's ports.
#pragma once

#include "libs/integration/jy_components.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Fills the list box with the names of the collaborations of A that are in B (mode 1) or not in
// B (mode 0), names compared without regard to case.
void FillCollaborationNames(HWND listBox, CJyComponentList* a, CJyComponentList* b, int32_t mode);
// "Collaborations not binded : " and each name followed by two blanks; empty for no names.
std::string CollaborationsNotBoundMessage(const std::vector<std::string>& names);
// The collaborations of the current process's server tasks and of its sub-processes, with the
// structure keys of their tasks.
void CollectProcessCollaborations(CJyComponentList& collaborations, std::vector<int32_t>& structureKeys);
// The same for a process of collaborations (kind byte 628 is 3): every server task makes a
// collaboration, also without a name; only the input structure of the last such task is added to
// the keys; process elements are not followed.
void CollectKind3Collaborations(CJyComponentList& collaborations, std::vector<int32_t>& structureKeys);

int32_t RunExportProcessDialog(HWND owner);
