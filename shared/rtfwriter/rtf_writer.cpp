// The RTF writer. Text runs escape every byte; table cells escape the three bytes RTF gives a
// meaning ("\", "{", "}") the same way, so that a stored name or note can never open a group or
// write a control word of its own.
#include "shared/rtfwriter/rtf_writer.h"

#include "platform/win32/files.h"
#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lines end as a Windows program's text-mode file stores them.
constexpr const char* kRtfLineEnd = "\r\n";
constexpr int32_t kRtfIndent = 0;  // never changed: every table starts at the left margin
constexpr const char* kRtfBorderLook = "\\brdrs\\brdrw15\\brdrcf1";

struct RtfWriterState {
    FILE* file = nullptr;
    std::string path;
};

RtfWriterState& RtfWriter() {
    static RtfWriterState state;
    return state;
}

void CloseRtfFileQuietly() {
    RtfWriterState& s = RtfWriter();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

const win32::ResetRegistration kResetRtfWriter([] {
    CloseRtfFileQuietly();
    RtfWriter() = RtfWriterState{};
});

void PutRtf(std::string_view text) {
    if (FILE* f = RtfWriter().file) std::fwrite(text.data(), 1, text.size(), f);
}

std::string RtfLocaleId() { return std::to_string(static_cast<unsigned long>(GetSystemDefaultLCID())); }

std::string HexEscape(unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = "\\'";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
    return out;
}

void WriteRtfHeader() {
    const std::string lcid = RtfLocaleId();
    const std::string le = kRtfLineEnd;
    PutRtf("{\\rtf1\\ansi\\ansicpg" + std::to_string(GetACP()) + "\\deff4\\deflang1033\\deflang" + lcid +
           "{\\fonttbl{\\f4\\froman\\fprq0\\fcharset0" + le + "DEFAULT_GUI_FONT" +
           " ;}}{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
           "\\red255\\green0\\blue255;\\red255\\green0\\blue0;" + le);
    PutRtf("\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;"
           "\\red0\\green128\\blue0;\\red128\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;"
           "\\red128\\green128\\blue128;\\red192\\green192\\blue192;}{\\stylesheet{\\f4\\fs20" + le);
    PutRtf("\\snext0 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}{\\info"
           "{\\creatim\\yr1998\\mo2\\dy22\\hr12\\min59}{\\version1}{\\edmins0}{\\nofpages0}{\\nofwords0}{\\nofchars0}"
           "{\\vern49197}}\\widowctrl\\ftnbj\\aenddoc\\hyphcaps0\\formshade \\fet0\\sectd" + le);
    PutRtf("\\linex0\\endnhere {\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720 {\\pntxta .}}{\\*\\pnseclvl2\\pnucltr"
           "\\pnstart1\\pnindent720 {\\pntxta .}}{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720 {\\pntxta .}}"
           "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta )}}{\\*\\pnseclvl5" + le);
    PutRtf("\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl6\\pnlcltr\\pnstart1"
           "\\pnindent720 {\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720 {\\pntxtb (}"
           "{\\pntxta )}}{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang" + le);
    PutRtf("{\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"
           "\\pard\\lang" + lcid + "\\plain \\fi180\\li-" + "10" + le);
    PutRtf(std::string("\\f4\\fs") + "20" + le);
}

std::string BuildRtfRunPrefix(const RtfTextFormat& f) {
    std::string prefix = f.alignment == 2 ? "\\qc" : f.alignment == 3 ? "\\qr" : "\\ql";
    prefix += f.size != 0 ? "{\\fs" + std::to_string(2 * f.size) : std::string("{");
    if (f.bold) prefix += "\\b";
    if (f.italic) prefix += "\\i";
    if (f.underline) prefix += "\\ul";
    return prefix + " ";
}

void WriteRtfRun(std::string_view text, const RtfTextFormat* format) {
    std::string run = format ? BuildRtfRunPrefix(*format) : std::string();
    for (unsigned char c : text) run += HexEscape(c);
    if (format) run += "}";
    PutRtf(run);
}

// A cell's text: the RTF bytes escaped, paragraph and line marks written as RTF words, cut before
// the piece that would pass the limit.
std::string ConvertCellTextToRtf(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        std::string piece;
        if (c == '\r') piece = "\\par ";
        else if (c == '\n') piece = "\\line ";
        else if (c == '\\' || c == '{' || c == '}') piece = HexEscape(c);
        else piece = std::string(1, static_cast<char>(c));
        if (out.size() + piece.size() > rtf_limits::CellText) break;
        out += piece;
    }
    return out;
}

void WriteRtfCell(const RtfTableCell& cell) {
    std::string out = " ";
    if (cell.bold) out += "{\\b ";
    const std::string text = ConvertCellTextToRtf(cell.text);
    out += text.empty() ? std::string(" ") : text;
    if (cell.bold) out += "}";
    out += "\\cell";
    PutRtf(out);
}

}  // namespace

int32_t CreateRtfDocument(const char* path) {
    RtfWriterState& s = RtfWriter();
    // An earlier document still open is finished first rather than losing its file.
    CloseRtfFileQuietly();
    s.path = path ? path : "";
    s.file = s.path.empty() ? nullptr : std::fopen(MapWindowsPath(s.path).c_str(), "wb");
    if (!s.file) {
        MessageBeep(static_cast<UINT>(-1));
        MessageBoxA(GetFocus(), "Cannot create file..!", "Warning", MB_OK);
        return 0;
    }
    WriteRtfHeader();
    return 1;
}

bool RtfDocumentOpen() { return RtfWriter().file != nullptr; }

void WriteRtfParagraphs(int32_t n) {
    for (int32_t i = 0; i < n; ++i) PutRtf(std::string("\\par") + kRtfLineEnd);
}

void WriteRtfText(std::string_view text, const RtfTextFormat* format) {
    WriteRtfRun(text, format);
    PutRtf(kRtfLineEnd);
}

void WriteRtfLine(std::string_view text, const RtfTextFormat* format) {
    WriteRtfRun(text, format);
    PutRtf(std::string("\\par") + kRtfLineEnd + " ");
}

void WriteRtfIndentedParagraph() {
    PutRtf("\\pard\\lang" + RtfLocaleId() + "\\fi180\\li-" + std::to_string(kRtfIndent) + kRtfLineEnd);
}

void WriteRtfTableRow(const RtfTableCell* cells, int32_t count) {
    if (!cells || count <= 0) return;
    const std::string le = kRtfLineEnd;
    const int32_t defaultWidth = rtf_limits::RowTwips / count;
    std::string row = "\\trowd \\trgaph108\\trleft-" + std::to_string(kRtfIndent);
    if (cells[0].border == 0) {
        row += "\\trhdr" + le;
    } else {
        row += le;
        for (const char* word : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr", "\\trbrdrh", "\\trbrdrv"})
            row += std::string(word) + kRtfBorderLook + le;
    }
    int32_t edge = -kRtfIndent;
    for (int32_t i = 0; i < count; ++i) {
        const RtfTableCell& c = cells[i];
        if (c.border != 0) {
            const bool all = c.border != 2;
            if (all || c.top) row += std::string("\\clbrdrt") + kRtfBorderLook + le;
            if (all || c.left) row += std::string("\\clbrdrl") + kRtfBorderLook + le;
            if (all || c.bottom) row += std::string("\\clbrdrb") + kRtfBorderLook + le;
            if (all || c.right) row += std::string("\\clbrdrr") + kRtfBorderLook + le;
        }
        edge += c.width != 0.0f ? static_cast<int32_t>(c.width * static_cast<float>(rtf_limits::RowTwips)) : defaultWidth;
        row += "\\cellx" + std::to_string(edge) + le;
    }
    PutRtf(row);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = cells[i].alignment;
        PutRtf(le + "\\pard\\lang" + RtfLocaleId() + le + (a == 1 ? "\\qc\\intbl" : a == 2 ? "\\qr\\intbl" : "\\intbl"));
        WriteRtfCell(cells[i]);
    }
    PutRtf(le + "\\pard\\lang" + RtfLocaleId() + "\\intbl \\row");
}

void WriteRtfPageBreak() { PutRtf(std::string("{\\i \\page}") + kRtfLineEnd); }

void CloseRtfDocument(int32_t show) {
    RtfWriterState& s = RtfWriter();
    if (!s.file) return;
    PutRtf(std::string("\\par }") + kRtfLineEnd);
    CloseRtfFileQuietly();
    // Only the program associated with the document: the word processors of the other system have
    // no counterpart here, and their names would start unrelated programs of this one.
    if (show) ShellExecuteA(0, "open", s.path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
