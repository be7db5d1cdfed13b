// The RTF writer. Text runs escape every byte; table cells escape the three bytes RTF gives a
// meaning ("\", "{", "}") the same way, so that a stored name, a workbook cell or a placeholder's
// value can never open a group or write a control word of its own.
#include "shared/rtfwriter/rtf_writer.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>

namespace {

// Lines end as a Windows program's text-mode file stores them.
constexpr const char* kRtfLineEnd = "\r\n";
constexpr int32_t kRtfIndent = 0;  // never changed: every table starts at the left margin
constexpr const char* kRtfBorderLook = "\\brdrs\\brdrw15\\brdrcf1";

void OpenWithDesktop(const std::string& path, bool quiet) {
    if (quiet) OpenDocumentA(0, path.c_str());
    else ShellExecuteA(0, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

RtfDocumentOpener& DocumentOpener() {
    static RtfDocumentOpener opener = OpenWithDesktop;
    return opener;
}

RtfWriter*& SharedWriterSlot() {
    static RtfWriter* writer = new RtfWriter;  // lives for the whole run
    return writer;
}

const win32::ResetRegistration kResetRtfWriter([] {
    delete SharedWriterSlot();
    SharedWriterSlot() = new RtfWriter;
    DocumentOpener() = OpenWithDesktop;
});

std::string RtfLocaleId() { return std::to_string(static_cast<unsigned long>(GetSystemDefaultLCID())); }

int32_t SystemFontCharacterSet() {
    LOGFONTA system{};
    GetObjectA(GetStockObject(SYSTEM_FONT), static_cast<int>(sizeof system), &system);
    return system.lfCharSet;
}

std::string HexEscape(unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = "\\'";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
    return out;
}

std::string BuildRtfRunPrefix(const RtfTextFormat& f) {
    std::string prefix = f.alignment == RtfAlign::Centre ? "\\qc" : f.alignment == RtfAlign::Right ? "\\qr" : "\\ql";
    prefix += f.size != 0 ? "{\\fs" + std::to_string(2 * f.size) : std::string("{");
    if (f.bold) prefix += "\\b";
    if (f.italic) prefix += "\\i";
    if (f.underline) prefix += "\\ul";
    return prefix + " ";
}

std::string BuildRtfRun(std::string_view text, const RtfTextFormat* format) {
    std::string run = format ? BuildRtfRunPrefix(*format) : std::string();
    for (unsigned char c : text) run += HexEscape(c);
    if (format) run += "}";
    return run;
}

// A cell's text: the RTF bytes escaped, line marks written as RTF words, cut before the piece that
// would pass the limit. The plain form keeps bytes from 0x80 and makes a carriage return a
// paragraph mark; the page forms escape those bytes and drop the carriage return of a CR LF pair.
std::string ConvertCellTextToRtf(std::string_view text, bool plain) {
    std::string out;
    for (unsigned char c : text) {
        std::string piece;
        if (c == '\r') piece = plain ? "\\par " : "";
        else if (c == '\n') piece = "\\line ";
        else if (c == '\\' || c == '{' || c == '}' || (!plain && c >= 0x80)) piece = HexEscape(c);
        else piece = std::string(1, static_cast<char>(c));
        if (out.size() + piece.size() > rtf_limits::CellText) break;
        out += piece;
    }
    return out;
}

std::string BuildRtfCell(const RtfTableCell& cell, bool plain) {
    std::string out = " ";
    if (cell.bold) out += "{\\b ";
    const std::string text = ConvertCellTextToRtf(cell.text, plain);
    out += plain && text.empty() ? std::string(" ") : text;
    if (cell.bold) out += "}";
    return out + "\\cell";
}

std::string BuildRtfRow(const RtfTableCell* cells, int32_t count, int32_t textWidth, bool plain) {
    if (!cells || count <= 0) return {};
    const std::string le = kRtfLineEnd;
    const int32_t defaultWidth = textWidth / count;
    std::string row = "\\trowd \\trgaph108\\trleft-" + std::to_string(kRtfIndent);
    if (cells[0].border == 0) {
        row += "\\trhdr" + le;
    } else {
        row += le;
        for (const char* word : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr", "\\trbrdrh", "\\trbrdrv"})
            row += std::string(word) + kRtfBorderLook + le;
    }
    int32_t edge = -kRtfIndent;
    double exactEdge = edge;  // the page forms' running edge: shares that add up to one end at the text width
    for (int32_t i = 0; i < count; ++i) {
        const RtfTableCell& c = cells[i];
        if (c.border != 0) {
            const bool all = c.border != 2;
            if (all || c.top) row += std::string("\\clbrdrt") + kRtfBorderLook + le;
            if (all || c.left) row += std::string("\\clbrdrl") + kRtfBorderLook + le;
            if (all || c.bottom) row += std::string("\\clbrdrb") + kRtfBorderLook + le;
            if (all || c.right) row += std::string("\\clbrdrr") + kRtfBorderLook + le;
        }
        if (plain) {
            edge += c.width != 0.0f ? static_cast<int32_t>(c.width * static_cast<float>(textWidth)) : defaultWidth;
        } else {
            exactEdge += c.width != 0.0f ? static_cast<double>(c.width) * textWidth : defaultWidth;
            edge = static_cast<int32_t>(exactEdge);
        }
        row += "\\cellx" + std::to_string(edge) + le;
    }
    const std::string pard = plain ? "\\pard\\lang" + RtfLocaleId() : std::string("\\pard");
    for (int32_t i = 0; i < count; ++i) {
        const RtfAlign a = cells[i].alignment;
        row += le + pard + le + (a == RtfAlign::Centre ? "\\qc\\intbl" : a == RtfAlign::Right ? "\\qr\\intbl" : "\\intbl");
        row += BuildRtfCell(cells[i], plain);
    }
    return row + le + pard + (plain ? "\\intbl \\row" : "\\intbl \\row ");
}

}  // namespace

std::string RtfCellText(std::string_view text) { return ConvertCellTextToRtf(text, false); }

RtfAlign RtfAlignFromSheetCode(int32_t code) {
    return code == 3 ? RtfAlign::Centre : code == 4 ? RtfAlign::Right : RtfAlign::Left;
}

void SetRtfDocumentOpener(RtfDocumentOpener opener) { DocumentOpener() = opener ? opener : OpenWithDesktop; }

RtfWriter::~RtfWriter() { finishOpen(); }

// A document still open when the next one starts or the writer ends gets the end that Close writes:
// a reader refuses an RTF file whose outer group is never closed. A document whose start came from
// a template ends as the template ends, so it is closed as it is.
void RtfWriter::finishOpen() {
    if (file_ && ownsEnd_) put(std::string("\\par }") + kRtfLineEnd);
    closeQuietly();
}

void RtfWriter::closeQuietly() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void RtfWriter::put(std::string_view text) {
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
}

int32_t RtfWriter::Create(const char* path, RtfPage page) {
    finishOpen();
    path_ = path ? path : "";
    // The name may come from a received folder: a link planted there is refused, not followed.
    file_ = path_.empty() ? nullptr : CreatePlainFileStream(path_.c_str(), "wb");
    if (!file_) {
        const DWORD error = GetLastError();
        MessageBeep(static_cast<UINT>(-1));
        const std::string text = error == ERROR_STOPPED_ON_SYMLINK ? FileNotMadeText(path_.c_str(), error)
                                                                   : std::string("Cannot create file..!");
        MessageBoxA(GetFocus(), text.c_str(), "Warning", MB_OK);
        return 0;
    }
    writeHeader(page);
    ownsEnd_ = true;
    return 1;
}

int32_t RtfWriter::OpenOutput(const char* path) {
    finishOpen();
    path_ = path ? path : "";
    file_ = path_.empty() ? nullptr : CreatePlainFileStream(path_.c_str(), "wb");
    plain_ = false;
    textWidth_ = rtf_limits::RowTwips;
    return file_ ? 1 : 0;
}

void RtfWriter::writeHeader(RtfPage page) {
    plain_ = page == RtfPage::Plain;
    const std::string lcid = RtfLocaleId();
    const std::string le = kRtfLineEnd;
    const std::string charset = plain_ ? "0" : std::to_string(SystemFontCharacterSet());
    put("{\\rtf1\\ansi\\ansicpg" + std::to_string(GetACP()) + "\\deff4\\deflang1033\\deflang" + lcid +
        "{\\fonttbl{\\f4\\froman\\fprq0\\fcharset" + charset + le + "DEFAULT_GUI_FONT" +
        " ;}}{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
        "\\red255\\green0\\blue255;\\red255\\green0\\blue0;" + le);
    put("\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;"
        "\\red0\\green128\\blue0;\\red128\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;"
        "\\red128\\green128\\blue128;\\red192\\green192\\blue192;}{\\stylesheet{\\f4\\fs20" + le);
    const std::string info = "\\snext0 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}{\\info"
                             "{\\creatim\\yr1998\\mo2\\dy22\\hr12\\min59}{\\version1}{\\edmins0}{\\nofpages0}"
                             "{\\nofwords0}{\\nofchars0}";
    const std::string section = "\\widowctrl\\ftnbj\\aenddoc\\hyphcaps0\\formshade \\fet0\\sectd" + le;
    if (plain_) {
        textWidth_ = rtf_limits::RowTwips;
        put(info + "{\\vern49197}}" + section);
    } else {
        put(info + "{\\vern57433}}" + le);
        if (page == RtfPage::Landscape) {
            textWidth_ = rtf_limits::LandscapeTwips;
            put("\\paperw15842\\paperh12242\\margl1440\\margr1440\\margt1797\\margb1797 " + le);
        } else {
            textWidth_ = rtf_limits::PortraitTwips;
            put("\\paperw12242\\paperh15842\\margl1797\\margr1797 " + le);
        }
        put(section);
        put((page == RtfPage::Landscape ? std::string("\\lndscpsxn") : std::string()) + le);
    }
    put("\\linex0\\endnhere {\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720 {\\pntxta .}}{\\*\\pnseclvl2\\pnucltr"
        "\\pnstart1\\pnindent720 {\\pntxta .}}{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720 {\\pntxta .}}"
        "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta )}}{\\*\\pnseclvl5" + le);
    put("\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl6\\pnlcltr\\pnstart1"
        "\\pnindent720 {\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720 {\\pntxtb (}"
        "{\\pntxta )}}{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang" + le);
    put("{\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"
        "\\pard\\lang" + lcid + "\\plain \\fi180\\li-" + "10" + le);
    put(std::string("\\f4\\fs") + "20" + le);
}

void RtfWriter::Paragraphs(int32_t n) {
    for (int32_t i = 0; i < n; ++i) put(std::string("\\par") + kRtfLineEnd);
}

void RtfWriter::Text(std::string_view text, const RtfTextFormat* format) { put(BuildRtfRun(text, format) + kRtfLineEnd); }

void RtfWriter::Line(std::string_view text, const RtfTextFormat* format) {
    put(BuildRtfRun(text, format) + "\\par" + kRtfLineEnd + " ");
}

void RtfWriter::IndentedParagraph() {
    put("\\pard\\lang" + RtfLocaleId() + "\\fi180\\li-" + std::to_string(kRtfIndent) + kRtfLineEnd);
}

void RtfWriter::TableRow(const RtfTableCell* cells, int32_t count) { put(BuildRtfRow(cells, count, textWidth_, plain_)); }

std::string RtfWriter::AppendTableRow(std::string text, const RtfTableCell* cells, int32_t count) const {
    return text + BuildRtfRow(cells, count, textWidth_, plain_);
}

std::string RtfWriter::TableEndText() const { return "\\pard \\fi180\\li-" + std::to_string(kRtfIndent) + kRtfLineEnd; }

void RtfWriter::EndTable() { put(TableEndText()); }

void RtfWriter::PageBreak() { put(std::string("{\\i \\page}") + kRtfLineEnd); }

void RtfWriter::Raw(std::string_view bytes) { put(bytes); }

void RtfWriter::Close(int32_t show) {
    if (!file_) return;
    put(std::string("\\par }") + kRtfLineEnd);
    closeQuietly();
    if (show) DocumentOpener()(path_, false);
}

void RtfWriter::CloseAndView(int32_t show) {
    if (!file_) return;
    finishOpen();
    if (show) DocumentOpener()(path_, true);
}

void RtfWriter::Discard() {
    if (!file_) return;
    closeQuietly();
    DeleteFileA(path_.c_str());
}

RtfWriter& SharedRtfWriter() { return *SharedWriterSlot(); }

int32_t CreateRtfDocument(const char* path) { return SharedRtfWriter().Create(path, RtfPage::Plain); }
bool RtfDocumentOpen() { return SharedRtfWriter().IsOpen(); }
void WriteRtfParagraphs(int32_t n) { SharedRtfWriter().Paragraphs(n); }
void WriteRtfText(std::string_view text, const RtfTextFormat* format) { SharedRtfWriter().Text(text, format); }
void WriteRtfLine(std::string_view text, const RtfTextFormat* format) { SharedRtfWriter().Line(text, format); }
void WriteRtfIndentedParagraph() { SharedRtfWriter().IndentedParagraph(); }
void WriteRtfTableRow(const RtfTableCell* cells, int32_t count) { SharedRtfWriter().TableRow(cells, count); }
void WriteRtfPageBreak() { SharedRtfWriter().PageBreak(); }
void CloseRtfDocument(int32_t show) { SharedRtfWriter().Close(show); }
