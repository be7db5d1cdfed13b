// The small dialogs and the file dialogs of the process XML library: the notes options dialog
// (template 102) of both export and import, the "Import From UML" dialog (template 1001), and the
// open and save dialogs of XML documents and of new organisation files.
#pragma once

#include "platform/win32/types.h"

#include <string>

constexpr int kNotesExportMode = 0;
constexpr int kNotesImportMode = 1;

// IDOK with the choice (0 the basic description notes, 1 the workflow description notes), or
// IDCANCEL. The import mode has no Cancel button; Escape still cancels.
INT_PTR RunNotesOptionsDialog(HWND parent, int mode, int* choice);
// IDOK with the choice (1 activity diagram, 0 use case), or IDCANCEL.
INT_PTR RunImportFromUmlDialog(HWND parent, int* choice);

// 1 with the chosen path, 0 when cancelled or failed (a failure is told in a "WARNING" box).
int ShowOpenXmlFileDialog(HINSTANCE instance, HWND owner, std::string& path);
// Only a name with the extension XML is taken; another extension asks again.
int ShowSaveXmlFileDialog(HINSTANCE instance, HWND owner, std::string& path);
// Only a name ending in ".org" (in small letters) whose name part has at most 80 characters is
// taken; another one is refused with "Long names are not allowed".
int ShowSaveOrganizationFileDialog(HINSTANCE instance, HWND owner, std::string& path);
