// The RTF writer: the document's header and end, text runs with every byte escaped, table rows with
// their borders, widths and cell texts (RTF's own bytes escaped, paragraph and line marks kept), the
// failure to create a file, and the Save As dialog of the documents.
#include "app/printing/rtf_writer.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/workbook_check.h"
#include "platform/win32/files.h"
#include "platform/win32/locale.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <string>

namespace {

class RtfWriterTest : public PlatformTest {
protected:
    // The body the writes produce: the file's bytes after the header's last line, without the
    // closing "\par }" line.
    std::string body(const std::function<void()>& writes) {
        const std::string path = folder_.file("doc.rtf");
        EXPECT_EQ(CreateRtfDocument(path.c_str()), 1);
        writes();
        CloseRtfDocument(0);
        const std::string all = folder_.read("doc.rtf");
        const std::string headerEnd = "\\plain \\fi180\\li-10\r\n\\f4\\fs20\r\n";
        const size_t at = all.find(headerEnd);
        const std::string tail = "\\par }\r\n";
        if (at == std::string::npos || all.size() < at + headerEnd.size() + tail.size()) return "<bad document>";
        EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
        return all.substr(at + headerEnd.size(), all.size() - at - headerEnd.size() - tail.size());
    }
    static std::string lcid() { return std::to_string(GetSystemDefaultLCID()); }
    TempFolder folder_;
};

TEST_F(RtfWriterTest, Header_OpensTheDocumentWithFontColoursAndNumbering) {
    const std::string path = folder_.file("h.rtf");
    ASSERT_EQ(CreateRtfDocument(path.c_str()), 1);
    EXPECT_TRUE(RtfDocumentOpen());
    CloseRtfDocument(0);
    EXPECT_FALSE(RtfDocumentOpen());
    const std::string all = folder_.read("h.rtf");
    EXPECT_EQ(all.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff4\\deflang1033\\deflang" + lcid() +
                        "{\\fonttbl{\\f4\\froman\\fprq0\\fcharset0\r\nDEFAULT_GUI_FONT ;}}{\\colortbl;\\red0\\green0\\blue0;", 0),
              0u);
    EXPECT_NE(all.find("\\red192\\green192\\blue192;}{\\stylesheet{\\f4\\fs20\r\n\\snext0 Normal;}"), std::string::npos);
    EXPECT_NE(all.find("{\\creatim\\yr1998\\mo2\\dy22\\hr12\\min59}"), std::string::npos);
    EXPECT_NE(all.find("\\pard\\lang" + lcid() + "\\plain \\fi180\\li-10\r\n\\f4\\fs20\r\n\\par }\r\n"), std::string::npos);
    // Seven header lines and the closing one.
    size_t lines = 0;
    for (size_t at = all.find("\r\n"); at != std::string::npos; at = all.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 9u);  // the font table's own line break, seven pieces, the end
}

struct RunCase {
    const char* text;
    RtfTextFormat format;
    bool withFormat;
    bool line;
    const char* expected;
};

TEST_F(RtfWriterTest, TextRuns_EscapeEveryByteAndCarryTheFormat) {
    const RunCase cases[] = {
        {"Ab", {18, 1, 0, 1, RtfAlign::Centre}, true, false, "\\qc{\\fs36\\b\\ul \\'41\\'62}\r\n"},
        {"x", {0, 0, 1, 0, RtfAlign::Right}, true, false, "\\qr{\\i \\'78}\r\n"},
        {"{\\}", {}, false, false, "\\'7b\\'5c\\'7d\r\n"},
        {"\xe9", {10, 1, 0, 0, RtfAlign::Left}, true, true, "\\ql{\\fs20\\b \\'e9}\\par\r\n "},
        {"", {14, 1, 0, 0, RtfAlign::Left}, true, true, "\\ql{\\fs28\\b }\\par\r\n "},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(body([&] {
                      if (c.line) WriteRtfLine(c.text, c.withFormat ? &c.format : nullptr);
                      else WriteRtfText(c.text, c.withFormat ? &c.format : nullptr);
                  }),
                  c.expected);
    }
}

// The plainest cases: two letters without a format, a tab, size 12 bold centred, and the cell
// edges of two columns with shares 0/0 and 0.25/0.
TEST_F(RtfWriterTest, PlainRunsTabAndTwoColumnEdges) {
    EXPECT_EQ(body([] { WriteRtfText("AB", nullptr); }), "\\'41\\'42\r\n");
    EXPECT_EQ(body([] { WriteRtfText("\t", nullptr); }), "\\'09\r\n");
    const RtfTextFormat bold12{12, 1, 0, 0, RtfAlign::Centre};
    EXPECT_EQ(body([&] { WriteRtfText("A", &bold12); }), "\\qc{\\fs24\\b \\'41}\r\n");
    struct Case { float first; const char* edges; };
    for (const Case& c : {Case{0.0f, "\\cellx4250\r\n\\cellx8500\r\n"}, Case{0.25f, "\\cellx2125\r\n\\cellx6375\r\n"}}) {
        const RtfTableCell row[] = {{"a", 0, 0, 0, 0, 0, 0, RtfAlign::Left, c.first}, {"b", 0, 0, 0, 0, 0, 0, RtfAlign::Left, 0.0f}};
        EXPECT_NE(body([&] { WriteRtfTableRow(row, 2); }).find(c.edges), std::string::npos) << c.first;
    }
}

TEST_F(RtfWriterTest, ParagraphsPageBreakAndIndentedStart) {
    EXPECT_EQ(body([] {
                  WriteRtfParagraphs(0);
                  WriteRtfParagraphs(-3);
                  WriteRtfParagraphs(2);
                  WriteRtfPageBreak();
                  WriteRtfIndentedParagraph();
              }),
              "\\par\r\n\\par\r\n{\\i \\page}\r\n\\pard\\lang" + lcid() + "\\fi180\\li-0\r\n");
}

// A header row with bottom borders only (mode 2) and widths 0.25/0.75; a row without borders and
// equal shares (8500 / 3 = 2833 twips each).
TEST_F(RtfWriterTest, TableRows_BordersWidthsAlignmentAndBold) {
    const std::string b = "\\brdrs\\brdrw15\\brdrcf1\r\n";
    const RtfTableCell header[] = {{"#", 1, 2, 0, 1, 0, 0, RtfAlign::Right, 0.25f},
                                   {"Step", 1, 2, 0, 1, 0, 0, RtfAlign::Left, 0.75f}};
    const std::string expectedHeader =
        "\\trowd \\trgaph108\\trleft-0\r\n\\trbrdrt" + b + "\\trbrdrl" + b + "\\trbrdrb" + b + "\\trbrdrr" + b + "\\trbrdrh" +
        b + "\\trbrdrv" + b + "\\clbrdrb" + b + "\\cellx2125\r\n\\clbrdrb" + b + "\\cellx8500\r\n" + "\r\n\\pard\\lang" +
        lcid() + "\r\n\\qr\\intbl {\\b #}\\cell" + "\r\n\\pard\\lang" + lcid() + "\r\n\\intbl {\\b Step}\\cell" +
        "\r\n\\pard\\lang" + lcid() + "\\intbl \\row";
    EXPECT_EQ(body([&] { WriteRtfTableRow(header, 2); }), expectedHeader);

    const RtfTableCell plain[] = {{"", 0, 0, 0, 0, 0, 0, RtfAlign::Centre, 0.0f},
                                  {"a", 0, 0, 0, 0, 0, 0, RtfAlign::Left, 0.0f},
                                  {"b", 0, 7, 0, 0, 0, 0, RtfAlign::Left, 0.0f}};
    const std::string expectedPlain =
        "\\trowd \\trgaph108\\trleft-0\\trhdr\r\n\\cellx2833\r\n\\cellx5666\r\n\\clbrdrt" + b + "\\clbrdrl" + b +
        "\\clbrdrb" + b + "\\clbrdrr" + b + "\\cellx8499\r\n" + "\r\n\\pard\\lang" + lcid() + "\r\n\\qc\\intbl  \\cell" +
        "\r\n\\pard\\lang" + lcid() + "\r\n\\intbl a\\cell" + "\r\n\\pard\\lang" + lcid() + "\r\n\\intbl b\\cell" +
        "\r\n\\pard\\lang" + lcid() + "\\intbl \\row";
    EXPECT_EQ(body([&] { WriteRtfTableRow(plain, 3); }), expectedPlain);
    EXPECT_EQ(body([&] { WriteRtfTableRow(plain, 0); }), "");
}

struct CellCase {
    std::string text;
    std::string expected;  // between "\intbl " and "\cell"
};

// A stored name or note can neither open a group nor write an RTF word: "\", "{" and "}" are
// escaped as text runs escape them; a carriage return is a paragraph mark, a line feed a line
// break; the converted text stops before the piece that would pass 999 characters.
TEST_F(RtfWriterTest, CellTexts_EscapeRtfBytesKeepMarksAndStayWithinTheLimit) {
    const CellCase cases[] = {
        {"a\\par b", "a\\'5cpar b"},
        {"{\\b x}", "\\'7b\\'5cb x\\'7d"},
        {"one\rtwo\nthree", "one\\par two\\line three"},
        {"Caf\xe9", "Caf\xe9"},
        {std::string(1200, 'x'), std::string(999, 'x')},
        {std::string(300, '{'), [] {
             std::string s;
             for (int i = 0; i < 249; ++i) s += "\\'7b";
             return s;
         }()},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const RtfTableCell cell{c.text};
        const std::string out = body([&] { WriteRtfTableRow(&cell, 1); });
        const std::string open = "\\intbl ", close = "\\cell";
        const size_t from = out.find(open);
        const size_t to = out.rfind(close);
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        EXPECT_EQ(out.substr(from + open.size(), to - from - open.size()), c.expected);
    }
}

TEST_F(RtfWriterTest, CreateFails_WarnsAndWritesNothing) {
    const std::string path = folder_.file("missing/doc.rtf");
    EXPECT_EQ(CreateRtfDocument(path.c_str()), 0);
    EXPECT_FALSE(RtfDocumentOpen());
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Cannot create file..!");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
    WriteRtfLine("lost", nullptr);
    CloseRtfDocument(0);
    EXPECT_EQ(presenter_->boxes().size(), 1u);
}

// A link planted at the document's name (in a folder received from elsewhere) is refused with the
// message naming the file; the file it points to keeps its bytes.
TEST_F(RtfWriterTest, CreateRefusesALinkAtTheName_AndLeavesItsTargetAlone) {
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "nineteen bytes here");
    const std::string path = folder_.file("doc.rtf");
    ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), path.c_str()), 0);
    EXPECT_EQ(CreateRtfDocument(path.c_str()), 0);
    EXPECT_FALSE(RtfDocumentOpen());
    WriteRtfLine("lost", nullptr);
    CloseRtfDocument(0);
    EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FileNotMadeText(path.c_str(), 681));
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
}

// A document still open when the next one is begun, when its writer ends or when it is closed to be
// viewed gets its end: a reader refuses an RTF file whose outer group is never closed. One whose
// start came from a template is closed as it is (its end is the template's). The first document is
// kept for the outside reader.
TEST_F(RtfWriterTest, ADocumentLeftOpen_IsFinishedWhenTheNextBeginsOrTheWriterEnds) {
    const struct {
        const char* what;
        bool fromTemplate;
        std::function<void(std::unique_ptr<RtfWriter>&, const std::string&)> next;
        const char* ending;
    } cases[] = {
        {"another document created", false, [](auto& w, const std::string& p) { w->Create(p.c_str(), RtfPage::Plain); },
         "\\'41\r\n\\par }\r\n"},
        {"an output opened", false, [](auto& w, const std::string& p) { w->OpenOutput(p.c_str()); }, "\\'41\r\n\\par }\r\n"},
        {"the writer ended", false, [](auto& w, const std::string&) { w.reset(); }, "\\'41\r\n\\par }\r\n"},
        {"closed to be viewed", false, [](auto& w, const std::string&) { w->CloseAndView(0); }, "\\'41\r\n\\par }\r\n"},
        {"a template's document, another created", true,
         [](auto& w, const std::string& p) { w->Create(p.c_str(), RtfPage::Plain); }, "{\\rtf1 A}"},
        {"a template's document, the writer ended", true, [](auto& w, const std::string&) { w.reset(); }, "{\\rtf1 A}"},
        {"a template's document, closed to be viewed", true, [](auto& w, const std::string&) { w->CloseAndView(0); },
         "{\\rtf1 A}"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = folder_.file("first" + std::to_string(++n) + ".rtf");
        const std::string second = folder_.file("second" + std::to_string(n) + ".rtf");
        auto writer = std::make_unique<RtfWriter>();
        if (c.fromTemplate) {
            ASSERT_EQ(writer->OpenOutput(first.c_str()), 1);
            writer->Raw("{\\rtf1 A}");
        } else {
            ASSERT_EQ(writer->Create(first.c_str(), RtfPage::Plain), 1);
            writer->Text("A", nullptr);
        }
        c.next(writer, second);
        const std::string written = folder_.read("first" + std::to_string(n) + ".rtf");
        const std::string ending = c.ending;
        EXPECT_EQ(written.substr(written.size() - std::min(written.size(), ending.size())), ending);
        if (n == 1) {
            EXPECT_TRUE(KeepDocumentForCheck(first, "rtf_left_open"));
        }
        if (writer) writer->Close(0);
    }
    // The program's shared writer: a report begun while another is open finishes the other.
    ASSERT_EQ(CreateRtfDocument(folder_.file("a.rtf").c_str()), 1);
    WriteRtfText("A", nullptr);
    ASSERT_EQ(CreateRtfDocument(folder_.file("b.rtf").c_str()), 1);
    CloseRtfDocument(0);
    const std::string a = folder_.read("a.rtf"), end = "\\'41\r\n\\par }\r\n";
    EXPECT_EQ(a.substr(a.size() - std::min(a.size(), end.size())), end);
    EXPECT_NE(folder_.read("b.rtf").find("\\par }\r\n"), std::string::npos);
}

TEST_F(RtfWriterTest, AskRtfFileName_AppendsTheExtensionAndReportsCancel) {
    struct AskCase {
        std::string answer;  // empty: cancelled
        int32_t result;
        std::string path;
    };
    const AskCase cases[] = {
        {folder_.file("report"), 0, folder_.file("report.rtf")},
        {folder_.file("report.doc"), 0, folder_.file("report.doc")},
        {folder_.file("x.y/report"), 0, folder_.file("x.y/report.rtf")},
        {"", -1, ""},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.answer);
        if (c.answer.empty()) presenter_->cancelFile();
        else presenter_->answerFile(c.answer);
        std::string path = "stale";
        EXPECT_EQ(AskRtfFileName(0, &path), c.result);
        EXPECT_EQ(path.empty() ? path : MapWindowsPath(path), c.path);
    }
    ASSERT_FALSE(presenter_->fileRequests().empty());
    const FileDialogRequest& r = presenter_->fileRequests()[0];
    EXPECT_TRUE(r.save);
    EXPECT_NE(r.flags & 0x2u, 0u);  // asks before replacing a file
    ASSERT_FALSE(r.filters.empty());
}

// The page forms of the analysis documents: the paper lines, the text width the cells share, the
// row built as text, the table end, and cell texts with every byte from 0x80 escaped.
class RtfPageFormTest : public PlatformTest {
protected:
    std::string document(RtfPage page, const std::function<void(RtfWriter&)>& writes, int32_t* width = nullptr) {
        RtfWriter writer;
        const std::string path = folder_.file("page.rtf");
        EXPECT_EQ(writer.Create(path.c_str(), page), 1);
        if (width) *width = writer.textWidth();
        writes(writer);
        writer.Close(0);
        return folder_.read("page.rtf");
    }
    TempFolder folder_;
};

TEST_F(RtfPageFormTest, Headers_PortraitAndLandscape) {
    struct Case {
        RtfPage page;
        int32_t width;
        const char* paper;
        const char* orientationLine;
    };
    const Case cases[] = {
        {RtfPage::Portrait, 8648, "{\\vern57433}}\r\n\\paperw12242\\paperh15842\\margl1797\\margr1797 \r\n", "\\sectd\r\n\r\n\\linex0"},
        {RtfPage::Landscape, 12962, "{\\vern57433}}\r\n\\paperw15842\\paperh12242\\margl1440\\margr1440\\margt1797\\margb1797 \r\n",
         "\\sectd\r\n\\lndscpsxn\r\n\\linex0"},
    };
    for (const Case& c : cases) {
        int32_t width = 0;
        const std::string all = document(c.page, [](RtfWriter&) {}, &width);
        EXPECT_EQ(width, c.width);
        EXPECT_NE(all.find(c.paper), std::string::npos) << c.width;
        EXPECT_NE(all.find(c.orientationLine), std::string::npos) << c.width;
        EXPECT_NE(all.find("\\fcharset0\r\nDEFAULT_GUI_FONT ;}}"), std::string::npos);
    }
}

TEST_F(RtfPageFormTest, Rows_WidthsAsShares_BordersPerSide_CellTexts) {
    struct Case {
        const char* name;
        RtfPage page;
        std::vector<RtfTableCell> cells;
        std::vector<std::string> found;
    };
    RtfTableCell bold{"x", 1, 2};
    RtfTableCell lines{"a\nb", 0, 2, 1, 0, 1, 0, RtfAlign::Centre};
    RtfTableCell escaped{"{\\}\xe9\r\n", 0, 2, 0, 1, 0, 1, RtfAlign::Right};
    const Case cases[] = {
        {"shares", RtfPage::Portrait,
         {{"", 0, 2, 0, 0, 0, 0, RtfAlign::Left, 0.5f}, {"", 0, 2, 0, 0, 0, 0, RtfAlign::Left, 0.25f},
          {"", 0, 2, 0, 0, 0, 0, RtfAlign::Left, 0.25f}},
         {"\\cellx4324\r\n\\cellx6486\r\n\\cellx8648\r\n"}},
        {"equal shares", RtfPage::Landscape, {{"p", 0, 2}, {"q", 0, 2}, {"r", 0, 2}},
         {"\\cellx4320\r\n\\cellx8640\r\n\\cellx12960\r\n"}},
        {"bold", RtfPage::Portrait, {bold}, {" {\\b x}\\cell", "\\cellx8648\r\n\r\n\\pard\r\n\\intbl {\\b"}},
        {"line feed and sides", RtfPage::Portrait, {lines},
         {"\\clbrdrt\\brdrs\\brdrw15\\brdrcf1\r\n\\clbrdrl\\brdrs\\brdrw15\\brdrcf1\r\n\\cellx8648",
          "\r\n\\pard\r\n\\qc\\intbl a\\line b\\cell\r\n\\pard\\intbl \\row "}},
        {"escaped", RtfPage::Portrait, {escaped},
         {"\\clbrdrb\\brdrs\\brdrw15\\brdrcf1\r\n\\clbrdrr\\brdrs\\brdrw15\\brdrcf1\r\n\\cellx8648",
          "\\qr\\intbl \\'7b\\'5c\\'7d\\'e9\\line \\cell"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string built;
        const std::string all = document(c.page, [&](RtfWriter& w) {
            w.TableRow(c.cells.data(), static_cast<int32_t>(c.cells.size()));
            w.EndTable();
            built = w.AppendTableRow("so far", c.cells.data(), static_cast<int32_t>(c.cells.size())) + w.TableEndText();
        });
        for (const std::string& piece : c.found) EXPECT_NE(all.find(piece), std::string::npos) << piece;
        const size_t row = all.find("\\trowd");
        ASSERT_NE(row, std::string::npos);
        EXPECT_EQ("so far" + all.substr(row, all.size() - row - 8), built);  // the same bytes, "\par }" aside
        const std::string end = "\\row \\pard \\fi180\\li-0\r\n\\par }\r\n";
        EXPECT_EQ(all.substr(all.size() - end.size()), end);
    }
}

TEST_F(RtfPageFormTest, Paragraph_CentredTwentyPointsAllAttributes) {
    const RtfTextFormat heading{20, 1, 1, 1, RtfAlign::Centre};
    const std::string all = document(RtfPage::Landscape, [&](RtfWriter& w) { w.Text("A", &heading); });
    EXPECT_NE(all.find("\\f4\\fs20\r\n\\qc{\\fs40\\b\\i\\ul \\'41}\r\n\\par }\r\n"), std::string::npos);
    EXPECT_EQ(RtfAlignFromSheetCode(2), RtfAlign::Left);
    EXPECT_EQ(RtfAlignFromSheetCode(3), RtfAlign::Centre);
    EXPECT_EQ(RtfAlignFromSheetCode(4), RtfAlign::Right);
    EXPECT_EQ(RtfAlignFromSheetCode(0), RtfAlign::Left);
}

}  // namespace
