// The process XML export: the organisation's chosen sections and processes written as one document
// in the organisation's encoding, saved under the name the user picks, with a backup of a file it
// replaces.
//
// On disk the target is always the old file or the new one, whole: the document is saved through a
// temporary file, the backup copy of a replaced file is kept until the new one is complete and is
// deleted only then (FinishBackup), and a failed save puts the backup back.
#pragma once

#include "platform/win32/types.h"
#include "platform/xmldom/xmldom.h"

#include <cstdint>
#include <string>

// Writes the document; the saved path, or an empty text when nothing was saved (cancelled, or a
// failure the user was told of). UML mode 0 for the process XML export, 1 for the UML export;
// `umlKind` receives the export options dialog's choice (1 activity diagram, 0 use case).
std::string WriteProcessXml(HINSTANCE instance, HWND host, int umlMode, uint8_t* umlKind);
// The encoding the document declares for a code page (0: the system's ANSI code page): the table's
// row, else "windows-NNNN" when the converters know it, else "UTF-8".
std::string GetEncodingName(int codePage);
// The DOM in use answers as version 3.0.
int GetDomVersion();
// A new document for DOM version 3 or 4; null for another version.
IXMLDOMDocument CreateDomDocument(int version);
// Resolves the backup after an export: deleted when the target holds a file now, else moved back.
void FinishBackup(const std::string& target);
