// The texts of printed pages: header, legend and footer with their field codes ("&D" process, "&O"
// organisation, "&P" page number) and alignment codes ("&L", "&C", "&R", kept for the painters).
#pragma once

#include <cstdint>

// Replaces the field codes of `text` in place for page `page`; the result holds at most `maximum`
// bytes with its terminator. Codes without a source here stay as they stand.
void ExpandPageFields(char* text, int32_t page, int32_t maximum);
