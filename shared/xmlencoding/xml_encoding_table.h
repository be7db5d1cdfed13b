// The encodings that the suite's XML files declare for the organisation's code page, one table for
// every library that writes such files (the process XML, the XML document wrapper).
#pragma once

// The encoding named for a code page, or null when the table has no row for it.
const char* XmlEncodingOfCodePage(int codePage);
