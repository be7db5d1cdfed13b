// The closing words of a process XML import: that it completed, and what of the document it did not
// bring into the new organisation.
#pragma once

#include "platform/xmldom/xmldom.h"

#include <string>

class XMLOrg;

// "Import XML completed.", followed by what the import left out: the Process elements it did not read
// (a name taken already, or none), the employees (read only as names that other entries refer to)
// and the references to them (units' managers, roles' coordinators).
std::string ImportClosingText(XMLOrg& root, const IXMLDOMElement& document);
