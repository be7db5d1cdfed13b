// The process XML import: asks for a document and a new organisation file, loads and checks the
// document (schema beside the program, connector loops, locale) and builds the organisation.
#pragma once

#include "platform/win32/types.h"
#include "platform/xmldom/xmldom.h"

#include <string>

class XMLOrg;

// The chosen document's path when the import ran, empty otherwise. UML mode 0 for the process XML
// import; 1 with the kind chosen for the UML import.
std::string ReadProcessXml(HINSTANCE instance, HWND host, int umlMode, int umlKind);
// The checks and the import of one document into a new organisation file at `orgPath`, after the
// dialogs: 0 when the organisation was written, 1 when the user was told why not (or cancelled).
int ImportProcessXmlFile(XMLOrg& root, IXMLDOMDocument& document, const std::string& documentPath, const std::string& orgPath);
// The name of a code page's locale for the user.
std::string GetLocaleName(int codePage);
