// A small RTF writer: one document at a time, written line by line into the open output file (a
// fixed header, formatted text runs, paragraphs, table rows with borders and proportional cell
// widths, page breaks, the closing brace), and shown in the user's RTF viewer when closed.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <string_view>

// A text run's look: size in points (0 keeps the current size), bold, italic, underline, and the
// alignment (2 centred, 3 right, anything else left).
struct RtfTextFormat {
    int32_t size = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t alignment = 0;
};

// One column of a table row. Border mode 0 none, 2 only the sides set, anything else all four;
// alignment 1 centred, 2 right, anything else left (not the numbering of RtfTextFormat); width the
// cell's share of the 8,500-twip row, 0 for an equal share. In the text a carriage return starts a
// new paragraph within the cell and a line feed a new line; every other byte is text.
struct RtfTableCell {
    std::string text;
    int32_t bold = 0;
    int32_t border = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t alignment = 0;
    float width = 0.0f;
};

// Creates (truncates) the file, keeps its path and writes the document header: 1. On failure a beep
// and "Cannot create file..!" (caption "Warning") over the focus window, and 0. A document still
// open is closed first (without showing it).
int32_t CreateRtfDocument(const char* path);
// Whether a document is open.
bool RtfDocumentOpen();
// n times "\par" and a line end; nothing for n of 0 or less.
void WriteRtfParagraphs(int32_t n);
// A text run and a line end: with a format the alignment word, a group with the size and the bold,
// italic and underline words, every byte as a hexadecimal escape, and the group's end; without a
// format only the escaped bytes.
void WriteRtfText(std::string_view text, const RtfTextFormat* format);
// The same run followed by "\par", a line end and one blank.
void WriteRtfLine(std::string_view text, const RtfTextFormat* format);
// The start of an ordinary paragraph after a table.
void WriteRtfIndentedParagraph();
// One table row of `count` cells.
void WriteRtfTableRow(const RtfTableCell* cells, int32_t count);
// "{\i \page}" and a line end.
void WriteRtfPageBreak();
// Ends and closes the document; with `show` opens it with the program associated with it.
void CloseRtfDocument(int32_t show);

// Byte counts and limits of the writer that its callers rely on.
namespace rtf_limits {
constexpr int32_t RowTwips = 8500;
constexpr size_t CellText = 999;  // a cell's text after conversion
}  // namespace rtf_limits
