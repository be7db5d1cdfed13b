// The parameter file: its lines (quotes, blanks, line ends inside quotes, lines past the end), the
// report kind, and what a run does with a file of no kind or with no file at all.
#include "analysis_fixture.h"

#include "programs/analysis/analysis_params.h"

#include <filesystem>

namespace {

struct ParamCase {
    const char* name;
    std::string text;
    char kind;
    HWND window;
    const char* line4;
    const char* line5;
    const char* line6;
};

TEST(AnalysisParams, LinesAndKindAsTheHostWritesThem) {
    const ParamCase cases[] = {
        {"summary", "2\r\n4711\r\n1033\r\n\"/rep dir/\"\r\n\"/out/s.xlsx\"\r\n\r\n", '2', 4711, "/rep dir/", "/out/s.xlsx", ""},
        {"summary without line 6", "2\r\n4711\r\n1033\r\n\"/rep dir/\"\r\n\"/out/s.xlsx\"\r\n", '2', 4711, "/rep dir/",
         "/out/s.xlsx", ""},
        {"windows folder", "1\r\n9\r\n1033\r\n\"C:\\rep dir\\\"\r\n\"C:\\o.xlsx\"\r\n", '1', 9, "C:\\rep dir\\", "C:\\o.xlsx", ""},
        {"quoted line end", "3\r\n5\r\n0\r\n\"a\r\nb\"\r\nfive\r\nsix\r\n", '3', 5, "a\r\nb", "five", "six"},
        {"kind with blanks", "3   \r\n12\r\n", '3', 12, "", "", ""},
        {"leading blanks", "  4\r\n  77  \r\n\r\n   x  y  \r\n", '4', 77, "x  y", "", ""},
        {"letter", "x\r\n4711\r\n", '0', 4711, "", "", ""},
        {"empty line 1", "\r\n4711\r\n", '0', 4711, "", "", ""},
        {"window too large", "2\r\n99999999999\r\n", '2', 0, "", "", ""},
        {"bare LF is no line end", "2\n4711\r\n", '2', 0, "", "", ""},
        {"empty file", "", '0', 0, "", "", ""},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisParams p;
        ParseAnalysisParamText(c.text, &p);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.hostWindow, c.window);
        EXPECT_EQ(p.line4, c.line4);
        EXPECT_EQ(p.line5, c.line5);
        EXPECT_EQ(p.line6, c.line6);
        EXPECT_EQ(p.text, c.text);
    }
}

TEST(AnalysisParams, ALineBeyondTheEndIsEmpty) {
    EXPECT_EQ(ReadParamLine("1\r\n2\r\n", 3), "");
    EXPECT_EQ(ReadParamLine("1\r\n2\r\n", 40), "");
    EXPECT_EQ(ReadParamLine("1\r\n2", 2), "2");
    EXPECT_EQ(ReadParamLine("\"open\r\nquote", 2), "");  // the line end is inside the quote
}

class AnalysisRunParamsTest : public AnalysisTest {};

// "x" gives no report but the run still ends with 1194; a missing file gives no message at all.
TEST_F(AnalysisRunParamsTest, NoKind_Posts1194Only_NoFile_PostsNothing) {
    writeParams("x\r\n4711\r\n1033\r\n");
    AnalysisRun run;
    ReportBook book;
    RunReportOfNewView(run, &book, frame_);
    EXPECT_EQ(run.params.kind, '0');
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1194, frame_, ""}}));
    EXPECT_EQ(AnalysisReportTitle(), "");

    messages().clear();
    SetParamFilePath(folder_.file("missing.txt"));
    AnalysisRun none;
    RunReportOfNewView(none, &book, frame_);
    EXPECT_EQ(none.params.kind, '0');
    EXPECT_EQ(none.params.hostWindow, 0u);
    EXPECT_TRUE(messages().empty());
}

// Folders of an output path are made up to its last separator, however long the path.
TEST_F(AnalysisRunParamsTest, CreateOutputFolders_MakesEveryFolderUpToTheFileName) {
    std::string deep = folder_.path() + "/a";
    for (int i = 0; i < 40; ++i) deep += "/folder-with-a-long-name-" + std::to_string(i);
    CreateOutputFolders("  " + deep + "/x.xlsx  ");
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_FALSE(std::filesystem::exists(deep + "/x.xlsx"));
    CreateOutputFolders(deep + "/x.xlsx");  // again: the folders exist, nothing fails
    CreateOutputFolders("");
}

}  // namespace
