// The encoding that an XML declaration names for a code page, one table for every writer of XML
// declarations (the node-tree files and the model XML).
#pragma once

#include "platform/mfc/cstring.h"

// The table's row for the code page (-1: the system's ANSI code page), else the ANSI code page's
// row, else the ANSI code page's own name ("windows-1257").
CString XMLEncodingName(int codePage);
// The table's row for the code page alone; null when the table has none.
const char* XMLEncodingRowName(int codePage);
