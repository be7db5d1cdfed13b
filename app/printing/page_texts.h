// The texts of printed pages: header, legend and footer with their field codes ("&O" organisation,
// "&V" view, "&D" process, "&T" table, "&P" page number, "&d" date, "&t" time) and alignment codes
// ("&L", "&C", "&R", kept for the painters), and the painters that draw them into a page's bands.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Replaces the field codes of `text` in place for page `page`; the result holds at most `maximum`
// bytes with its terminator. Any other code stays as it stands.
void ExpandPageFields(char* text, int32_t page, int32_t maximum);
// The sources of "&T" and "&V": the table of the active table window (a blank when there is none)
// and the name of the view whose page settings are in use (empty when none matches).
std::string GetActiveTableName();
// The name of a table layout: its table-35 record's text from byte 8, at most 35 characters, without
// outer blanks; empty when there is no such record.
std::string LayoutRecordName(const std::string& layoutNumber);
std::string GetActiveViewName();

// Where the segments of a line go: "&L" text starts at `left`, "&C" text is centred on `centre`,
// "&R" text ends at `right`.
struct PageTextAnchors {
    int32_t left = 0, centre = 0, right = 0;
};
// Draws the lines of an expanded text from y down (the first line's segments before any code go
// left-aligned at the left anchor). "\r\n" ends a line: the next starts the height of "HH" lower in
// the next line's font (`fonts` holds the font record ids of the lines; lines past the last keep its
// font; with one font the text ends at its first line break). A font id without a record draws in
// the system font in black. `clip`, when given, limits the drawing. The anchors' left takes the
// width of "W" in the first line's font when `indentByW` is set.
void PaintPageTextLines(HDC dc, const char* text, PageTextAnchors anchors, bool indentByW, int32_t y,
                        const int32_t* fonts, int32_t fontCount, const RECT* clip);

// The painters of a page's bands for the settings of the print mode, into a context whose mapping
// makes one logical unit the scale divisor's device pixels.
void PaintHeaderLines(HDC dc, const char* text);
void PaintFooterLine(HDC dc, const char* text);
void PaintLegendLines(HDC dc, const char* text);
