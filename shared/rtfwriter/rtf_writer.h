// The RTF writer of the suite: one document per writer, written line by line into its output file
// (a fixed header, formatted text runs, paragraphs, table rows with borders and proportional cell
// widths, page breaks, the closing brace), and shown to the user when closed. A table row can also
// be built into a text, for documents that are copied from a template.
//
// Two header forms: the plain one of the program's own reports (rows 8,500 twips wide) and the
// page forms, portrait (text width 8,648 twips) and landscape (12,962 twips).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Where a paragraph or a cell's text sits. Each caller maps its own numbering to this.
enum class RtfAlign : int32_t { Left, Centre, Right };
// The spreadsheet control's horizontal alignment codes: 2 left, 3 centred, 4 right, others left.
RtfAlign RtfAlignFromSheetCode(int32_t code);

// A text run's look: size in points (0 keeps the current size), bold, italic, underline, alignment.
struct RtfTextFormat {
    int32_t size = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    RtfAlign alignment = RtfAlign::Left;
};

// One column of a table row. Border mode 0 none (the row is a heading row without borders), 2 only
// the sides set, anything else all four; width the cell's share of the text width, 0 for an equal
// share (in the page forms the right edges are the running sum of the widths, truncated). In the
// text a line feed starts a new line; a carriage return starts a new paragraph in the plain form and
// is dropped in the page forms; "\", "{" and "}" are escaped, and in the page forms
// every byte from 0x80 too.
struct RtfTableCell {
    std::string text;
    int32_t bold = 0;
    int32_t border = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    RtfAlign alignment = RtfAlign::Left;
    float width = 0.0f;
};

// A text as the page forms write a cell's text ("\", "{", "}" and bytes from 0x80 escaped, a line
// feed as "\line "), for texts put into a document by other means.
std::string RtfCellText(std::string_view text);

enum class RtfPage : int32_t { Plain, Portrait, Landscape };

// Byte counts and limits of the writer that its callers rely on.
namespace rtf_limits {
constexpr int32_t RowTwips = 8500;       // the text width of the plain form and of an output file
constexpr int32_t PortraitTwips = 8648;  // 12242 - 2 x 1797
constexpr int32_t LandscapeTwips = 12962;  // 15842 - 2 x 1440
constexpr size_t CellText = 999;  // a cell's text after conversion
}  // namespace rtf_limits

class RtfWriter {
public:
    RtfWriter() = default;
    // A document still open is finished: one that Create began gets the end Close writes (without
    // being shown); one opened with OpenOutput is closed as it is.
    ~RtfWriter();
    RtfWriter(const RtfWriter&) = delete;
    RtfWriter& operator=(const RtfWriter&) = delete;

    // Creates (truncates) the file, keeps its path and writes the header of the form: 1. On failure
    // a beep and "Cannot create file..!" (caption "Warning") over the focus window, and 0. A
    // document still open is finished first (see the destructor).
    int32_t Create(const char* path, RtfPage page);
    // Opens the file for writing without a header (the header comes from a template, and so does
    // the end): 1, or 0 without a message. Rows are then built in the page forms' way, 8,500 twips
    // wide. A document still open is finished first.
    int32_t OpenOutput(const char* path);
    bool IsOpen() const { return file_ != nullptr; }
    int32_t textWidth() const { return textWidth_; }
    const std::string& path() const { return path_; }

    // n times "\par" and a line end; nothing for n of 0 or less.
    void Paragraphs(int32_t n);
    // A text run and a line end: with a format the alignment word, a group with the size and the
    // bold, italic and underline words, every byte as a hexadecimal escape, and the group's end;
    // without a format only the escaped bytes.
    void Text(std::string_view text, const RtfTextFormat* format);
    // The same run followed by "\par", a line end and one blank.
    void Line(std::string_view text, const RtfTextFormat* format);
    // The start of an ordinary paragraph after a table, plain form.
    void IndentedParagraph();
    // One table row of `count` cells.
    void TableRow(const RtfTableCell* cells, int32_t count);
    // The text followed by the same row as TableRow writes.
    std::string AppendTableRow(std::string text, const RtfTableCell* cells, int32_t count) const;
    // The end of a table in the page forms ("\pard \fi180\li-0" and a line end); as a text, or written.
    std::string TableEndText() const;
    void EndTable();
    // "{\i \page}" and a line end.
    void PageBreak();
    // Writes bytes as they are (a piece of a template).
    void Raw(std::string_view bytes);
    // "\par }" and a line end, closes the file; with `show` opens it with the desktop's opener.
    void Close(int32_t show);
    // Closes the file, a document that Create began with its end ("\par }"), one opened with
    // OpenOutput as it is; with `show` opens it with the desktop's opener, saying nothing when
    // there is none.
    void CloseAndView(int32_t show);
    // Closes the file and deletes it: a document cut short is not left behind as if it were one.
    void Discard();

private:
    void put(std::string_view text);
    void writeHeader(RtfPage page);
    void finishOpen();
    void closeQuietly();

    FILE* file_ = nullptr;
    std::string path_;
    int32_t textWidth_ = rtf_limits::RowTwips;
    bool plain_ = true;  // the plain form's rows and cell texts
    bool ownsEnd_ = false;  // the open document's header is the writer's, so its end is too
};

// What opens a finished document for the user: the desktop's opener through the shell by default,
// which tells the user when there is none unless `quiet`; tests put a recorder. Null puts the
// default back.
using RtfDocumentOpener = void (*)(const std::string& path, bool quiet);
void SetRtfDocumentOpener(RtfDocumentOpener opener);

// The writer that the program's own reports share, one document at a time.
RtfWriter& SharedRtfWriter();

// The shared writer's operations in the plain form (see RtfWriter).
int32_t CreateRtfDocument(const char* path);
bool RtfDocumentOpen();
void WriteRtfParagraphs(int32_t n);
void WriteRtfText(std::string_view text, const RtfTextFormat* format);
void WriteRtfLine(std::string_view text, const RtfTextFormat* format);
void WriteRtfIndentedParagraph();
void WriteRtfTableRow(const RtfTableCell* cells, int32_t count);
void WriteRtfPageBreak();
void CloseRtfDocument(int32_t show);
