// The redesign report: the template copied in pieces with the step messages, placeholders replaced
// (twice where they occur twice, never again inside their own value, escaped as cell texts), empty
// values and "<Summary1>" left standing, tables of a block down to its first empty row and joined
// continuation rows, a "<" without ">" written whole, and the failures that end in 1205.
#include "analysis_fixture.h"

#include "programs/analysis/analysis_host.h"
#include "programs/analysis/redesign_report.h"

#include "platform/win32/locale.h"

#include <filesystem>

namespace {

struct PlaceholderRow {
    const char* placeholder;
    const char* source;
    const char* form;
    int sheet, row, column, lastRow, lastColumn, exact, block;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class RedesignReportTest : public AnalysisTest {
protected:
    void SetUp() override {
        AnalysisTest::SetUp();
        SetRedesignDataFolder(folder_.path() + "/");
        Workbook comparison;
        comparison.setEntry(1, 1, "Order handling");
        comparison.setEntry(2, 1, "{odd}\\name");
        comparison.setEntry(3, 1, "again <Loop> here");
        for (int32_t row = 5; row <= 7; ++row) {
            comparison.setEntry(row, 2, "r" + std::to_string(row));
            comparison.setEntry(row, 3, std::to_string(row * 10));
        }
        comparison.setEntry(9, 2, "after the gap");
        ASSERT_EQ(comparison.write(folder_.file("compare.xlsx")), 0);
        Workbook summary;
        summary.setEntry(1, 1, "Summary value");
        ASSERT_EQ(summary.write(folder_.file("summary.xlsx")), 0);
        Workbook extra;
        extra.setEntry(2, 2, "first");
        extra.setEntry(2, 3, "A");
        extra.setEntry(3, 2, "<Continued>");
        extra.setEntry(3, 3, " more");
        extra.setEntry(4, 2, "second");
        extra.setEntry(4, 3, "B");
        ASSERT_EQ(extra.write(folder_.file("extra.xlsx")), 0);
    }

    void writePlaceholders(const std::vector<PlaceholderRow>& rows) {
        Workbook table;
        table.setEntry(1, 1, "Placeholders");
        int32_t r = 4;
        for (const PlaceholderRow& p : rows) {
            table.setEntry(r, 1, p.placeholder);
            table.setEntry(r, 2, p.source);
            table.setEntry(r, 3, p.form);
            const int values[] = {p.sheet, p.row, p.column, p.lastRow, p.lastColumn, p.exact, p.block};
            for (int32_t c = 0; c < 7; ++c) table.setEntry(r, 5 + c, std::to_string(values[c]));
            ++r;
        }
        ASSERT_EQ(table.write(folder_.file("PlacHold.xlsx")), 0);
    }

    // Runs the report over the template; the report's bytes.
    std::string run(const std::string& templateText) {
        folder_.write("Prr2.rtf", templateText);
        ReportBook source;
        CRedesignReport report(4711, frame_, folder_.file("compare.xlsx"), folder_.file("summary.xlsx"),
                               folder_.file("extra.xlsx"), folder_.file("report.rtf"), &source);
        return std::filesystem::exists(folder_.file("report.rtf")) ? folder_.read("report.rtf") : "<none>";
    }
    std::vector<WPARAM> steps() const {
        std::vector<WPARAM> out;
        for (const HostMessage& m : messages())
            if (m.message == 1203) out.push_back(m.wParam);
        return out;
    }
};

TEST_F(RedesignReportTest, Template2500Bytes_ThreeStepsAnnounced_PlaceholdersReplacedEverywhere) {
    writePlaceholders({{"<Name>", "<Comparison>", "<Text>", 1, 1, 1, 0, 0, 0, 0},
                       {"<S1>", "<Summary1>", "<Text>", 1, 1, 1, 0, 0, 0, 0},
                       {"<Empty>", "<Summary>", "<Text>", 1, 9, 9, 0, 0, 0, 0},
                       {"<Sum>", "<Summary>", "<Text>", 1, 1, 1, 0, 0, 0, 0}});
    std::string text = "{\\rtf1 <Name> and <Name>; <S1>; <Empty>; <Sum>.";
    text += std::string(2500 - text.size() - 1, ' ') + "}";
    ASSERT_EQ(text.size(), 2500u);
    const std::string out = run(text);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), (HostMessage{4711, 1204, 3, ""}));
    EXPECT_EQ(steps(), (std::vector<WPARAM>{1, 2, 3}));
    EXPECT_EQ(Count(out, "Order handling"), 2u);
    EXPECT_NE(out.find("<S1>"), std::string::npos);
    EXPECT_NE(out.find("<Empty>"), std::string::npos);
    EXPECT_NE(out.find("Summary value"), std::string::npos);
    EXPECT_EQ(out.size(), 2500u - 12 + 2 * 14 - 5 + 13);
    EXPECT_EQ(opened(), (std::vector<std::string>{folder_.file("report.rtf")}));
}

// A value holding RTF's own bytes is escaped; one holding its own placeholder is put in once.
TEST_F(RedesignReportTest, Values_AreEscaped_AndAValueHoldingItsPlaceholderEnds) {
    writePlaceholders({{"<Odd>", "<Comparison>", "<Text>", 1, 2, 1, 0, 0, 0, 0},
                       {"<Loop>", "<Comparison>", "<Text>", 1, 3, 1, 0, 0, 0, 0},
                       {"<Here>", "<Current>", "<Text>", 0, 1, 1, 0, 0, 0, 0}});
    const std::string out = run("{<Odd>|<Loop>|<Here>}");
    EXPECT_EQ(out, "{\\'7bodd\\'7d\\'5cname|again <Loop> here|Placeholders}");
}

TEST_F(RedesignReportTest, Tables_BlockDownToItsFirstEmptyRow_AndContinuationRowsJoined) {
    writePlaceholders({{"<Block>", "<Comparison>", "<Table>", 1, 5, 2, 0, 3, 0, 0},
                       {"<Second>", "<Comparison>", "<Table>", 1, 5, 2, 0, 2, 0, 2},
                       {"<Notes>", "<Extra>", "<Table>", 0, 2, 2, 4, 3, 1, 0}});
    const std::string block = run("{<Block>}");
    EXPECT_EQ(Count(block, "\\row "), 4u);  // rows 5 to 8, the empty row 8 included
    EXPECT_NE(block.find(" r7\\cell"), std::string::npos);
    EXPECT_EQ(block.find("after the gap"), std::string::npos);
    EXPECT_NE(block.find("\\cellx4250"), std::string::npos);  // two equal columns of the 8500-twip row
    EXPECT_NE(block.find("\\pard \\fi180\\li-0\r\n}"), std::string::npos);

    const std::string second = run("{<Second>}");  // the block behind the second run of empty cells
    EXPECT_NE(second.find(" after the gap\\cell"), std::string::npos);
    EXPECT_EQ(second.find(" r5\\cell"), std::string::npos);

    const std::string notes = run("{<Notes>}");
    EXPECT_EQ(Count(notes, "\\row "), 2u);
    EXPECT_NE(notes.find(" A more\\cell"), std::string::npos);
    EXPECT_NE(notes.find(" second\\cell"), std::string::npos);
}

// A "<" that no ">" follows within a piece is written whole and the copy goes on to the end.
TEST_F(RedesignReportTest, OpenAngleWithoutClose_IsWrittenWhole) {
    writePlaceholders({{"<Name>", "<Comparison>", "<Text>", 1, 1, 1, 0, 0, 0, 0}});
    std::string text = "{a <" + std::string(1500, 'x') + " <Name>}";
    const std::string out = run(text);
    EXPECT_EQ(out, "{a <" + std::string(1500, 'x') + " Order handling}");
    EXPECT_EQ(messages().back().message, 1203u);
    EXPECT_EQ(FindOpenPlaceholder("ab<cd"), 2);
    EXPECT_EQ(FindOpenPlaceholder("<abcd"), -1);
    EXPECT_EQ(FindOpenPlaceholder("a<b>c"), -1);
}

TEST_F(RedesignReportTest, HeaderLocalised_OnlyWhenItIsTheEnglishOne) {
    const std::string english =
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch13\\stshfloch0\\stshfhich0\\stshfbi0"
        "\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}";
    const std::string local = LocalizeTemplateHeader(english);
    EXPECT_EQ(local.find("Times New Roman"), std::string::npos);
    EXPECT_NE(local.find("}DEFAULT_GUI_FONT;}"), std::string::npos);
    std::string other = english;
    other[8] = 'B';
    const std::string kept = LocalizeTemplateHeader(other);
    EXPECT_NE(kept.find("Times New Roman"), std::string::npos);
    EXPECT_EQ(local.rfind("{\\rtf1\\adeflang" + std::to_string(GetSystemDefaultLCID()) + "\\ansi\\ansicpg", 0), 0u);
}

TEST_F(RedesignReportTest, Failures_End1205_NoReportShown) {
    writePlaceholders({{"<Name>", "<Comparison>", "<Text>", 1, 1, 1, 0, 0, 0, 0}});
    // No template.
    ReportBook source;
    { CRedesignReport report(4711, frame_, folder_.file("compare.xlsx"), "", "", folder_.file("r.rtf"), &source); }
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1205, frame_, ""}}));
    // A report file that cannot be made.
    messages().clear();
    folder_.write("Prr2.rtf", "{x}");
    { CRedesignReport report(4711, frame_, folder_.file("compare.xlsx"), "", "", folder_.file("no/such/r.rtf"), &source); }
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1205, frame_, ""}}));
    // A missing source workbook, through the report run.
    messages().clear();
    writeParams("4\r\n4711\r\n1033\r\n\"" + folder_.file("none.xlsx") + "\"\r\n\"" + folder_.file("r.rtf") +
                "\"\r\n\"" + folder_.file("summary.xlsx") + "\"\r\n\"" + folder_.file("extra.xlsx") + "\"\r\n");
    AnalysisRun run;
    ReportBook book;
    RunReportOfNewView(run, &book, frame_);
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1205, frame_, ""}, {4711, 1194, frame_, ""}}));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(run.exportName, folder_.path() + "/RDReport.rtf");
}

// The template cut short while it is read (here once the steps are announced): the pieces read
// are written, then 1205, and the report is not shown as if it were whole.
std::string g_cutTemplate;
void CutTemplateOnStepCount(HWND host, UINT message, WPARAM wParam, const char*, bool) {
    if (message == 1204) std::filesystem::resize_file(g_cutTemplate, 1200);
    AnalysisTestMessages().push_back({host, message, wParam, ""});
}

TEST_F(RedesignReportTest, TemplateCutShortWhileRead_Ends1205_NotShown) {
    writePlaceholders({{"<Name>", "<Comparison>", "<Text>", 1, 1, 1, 0, 0, 0, 0}});
    g_cutTemplate = folder_.file("Prr2.rtf");
    SetHostPoster(CutTemplateOnStepCount);
    std::string text = "{\\rtf1 <Name>";
    text += std::string(2500 - text.size() - 1, ' ') + "}";
    EXPECT_EQ(run(text), "<none>");  // the pieces written are not left behind as a report
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1204, 3, ""}, {4711, 1203, 1, ""}, {4711, 1203, 2, ""}, {4711, 1205, frame_, ""}}));
    EXPECT_TRUE(opened().empty());
}

// A source workbook that fails once the report file is open (here the summary, read for the second
// piece) ends the report with 1205 and leaves no report file, neither an empty one nor the pieces
// written before; an earlier report of that name goes too rather than stand for this one.
TEST_F(RedesignReportTest, ASourceFailingAfterTheReportFileIsOpen_LeavesNoReportFile) {
    writePlaceholders({{"<Name>", "<Comparison>", "<Text>", 1, 1, 1, 0, 0, 0, 0},
                       {"<Sum>", "<Summary>", "<Text>", 1, 1, 1, 0, 0, 0, 0}});
    std::string text = "{\\rtf1 <Name>";
    text += std::string(1200 - text.size(), ' ') + "<Sum>}";
    folder_.write("Prr2.rtf", text);
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier report" : "no earlier report");
        messages().clear();
        std::filesystem::remove(folder_.file("r.rtf"));
        if (earlier) folder_.write("r.rtf", "{\\rtf1 an earlier report}");
        writeParams("4\r\n4711\r\n1033\r\n\"" + folder_.file("compare.xlsx") + "\"\r\n\"" + folder_.file("r.rtf") +
                    "\"\r\n\"" + folder_.file("none.xlsx") + "\"\r\n\"" + folder_.file("extra.xlsx") + "\"\r\n");
        AnalysisRun run;
        ReportBook book;
        RunReportOfNewView(run, &book, frame_);
        EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1204, 2, ""}, {4711, 1203, 1, ""}, {4711, 1205, frame_, ""},
                                                        {4711, 1194, frame_, ""}}));
        EXPECT_TRUE(opened().empty());
        EXPECT_FALSE(std::filesystem::exists(folder_.file("r.rtf")));
    }
}

}  // namespace
