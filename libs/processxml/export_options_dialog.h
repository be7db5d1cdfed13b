// The export options dialog (template 1000): a tree of the document's sections with tick states
// (0 clear, 1 ticked, 2 partly ticked) in which the user chooses the sections, tasks and processes to
// export, and for the UML export whether processes become activity diagrams or tasks use cases.
#pragma once

#include "platform/win32/types.h"

class XMLOrg;

// Runs the dialog over the root's lists; at OK the section choices, the tasks' and processes'
// selected values and the root's UML kind take the user's choice. IDOK or IDCANCEL.
INT_PTR RunExportOptionsDialog(XMLOrg& root, HWND owner);
