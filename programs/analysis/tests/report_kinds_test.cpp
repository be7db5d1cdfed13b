// Report kinds 1 to 3: the process cases workbook gathered from a reports folder (sixteen named
// sheets, a step message after each title went on the clipboard, the output written once), a
// missing file (one step, then 1205 and 1194, no output), and the summary workbook read into the
// view with the names that Save As RTF starts from.
#include "analysis_fixture.h"

#include "libs/comparo/fixture/report_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

class ReportKindsTest : public AnalysisTest {
protected:
    std::string reports() {
        const std::string folder = folder_.path() + "/rep dir/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(WriteReportFolder(folder, ReportFolderSpec{}));
        return folder;
    }
};

const char* const kTitles[] = {"Process Cases", "Cycle Times", "Process Times", "Total Times", "Labor Times",
                               "Total Costs", "Value Added", "Quality Control", "WorkFlow", "Wait Time Index",
                               "Concurrency Index", "Labor Index", "Electronic Doc. Index", "Real Value Index",
                               "WorkFlow Index", "Activity Statistics"};

TEST_F(ReportKindsTest, Kind1_SixteenNamedSheets_SixteenStepsEachAfterItsTitle_ThenOutputAnd1194) {
    const std::string folder = reports();
    const std::string output = folder_.path() + "/out/deeper/cases.xlsx";
    writeParams("1\r\n4711\r\n1033\r\n\"" + folder + "\"\r\n\"" + output + "\"\r\n");
    AnalysisRun run;
    ReportBook book;
    RunReportOfNewView(run, &book, frame_);

    ASSERT_EQ(book.SheetCount(), 16);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(book.SheetName(i + 1), kTitles[i]) << i;
    std::vector<HostMessage> expected;
    for (WPARAM i = 1; i <= 16; ++i) expected.push_back({4711, 1203, i, ""});
    expected.push_back({4711, 1194, frame_, ""});
    ASSERT_EQ(messages(), expected);
    // Each title is on the clipboard and goes with its message, for a host that does not share it.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(messages()[i].clipboard, kTitles[i]);
        EXPECT_EQ(messages()[i].title, kTitles[i]);
    }
    EXPECT_EQ(messages()[16].title, "<none>");

    // A source sheet's used range lands in the same cells of its sheet.
    Workbook source;
    ASSERT_EQ(source.read(folder + "pcct.xlsx"), 0);
    book.SetCurrentSheet(2);
    EXPECT_EQ(book.LastRow(), source.lastRow());
    EXPECT_EQ(book.LastColumn(), source.lastColumn());
    EXPECT_EQ(book.Entry(3, 2), source.entry(3, 2));

    Workbook written;
    ASSERT_EQ(written.read(output), 0);
    EXPECT_EQ(written.sheetCount(), 16);
    EXPECT_EQ(written.sheetName(16), "Activity Statistics");
    EXPECT_EQ(run.exportName, folder + "PCReport.rtf");
    EXPECT_EQ(AnalysisReportTitle(), "Process Cases Report");
}

// The cases workbook's folder may be a received one, with links planted at its name and at the name it
// was once written under beside it ("cases.xlsx.writing~"), to files of the user's elsewhere: the
// workbook takes the link's place and the files the links lead to stay as they were.
TEST_F(ReportKindsTest, Kind1_IntoAFolderWithPlantedLinks_ChangesNoFileTheyLeadTo) {
    const std::string folder = reports();
    const std::string output = folder_.path() + "/received/cases.xlsx";
    std::filesystem::create_directories(folder_.path() + "/received");
    std::filesystem::create_directories(folder_.path() + "/elsewhere");
    const std::string mine = folder_.path() + "/elsewhere/mine.txt", other = folder_.path() + "/elsewhere/other.txt";
    std::ofstream(mine) << "the user's own";
    std::ofstream(other) << "another of the user's";
    ASSERT_EQ(::symlink(mine.c_str(), (output + ".writing~").c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), output.c_str()), 0);
    writeParams("1\r\n4711\r\n1033\r\n\"" + folder + "\"\r\n\"" + output + "\"\r\n");
    AnalysisRun run;
    ReportBook book;
    RunReportOfNewView(run, &book, frame_);
    ASSERT_EQ(book.SheetCount(), 16);
    auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(text(mine), "the user's own");
    EXPECT_EQ(text(other), "another of the user's");
    EXPECT_FALSE(std::filesystem::is_symlink(output));
    Workbook written;
    ASSERT_EQ(written.read(output), 0);
    EXPECT_EQ(written.sheetCount(), 16);
}

TEST_F(ReportKindsTest, Kind1_MissingCycleTimes_OneStepThen1205And1194_NoOutput) {
    const std::string folder = reports();
    std::filesystem::remove(folder + "pcct.xlsx");
    const std::string output = folder_.file("cases.xlsx");
    writeParams("1\r\n4711\r\n1033\r\n\"" + folder + "\"\r\n\"" + output + "\"\r\n");
    AnalysisRun run;
    ReportBook book;
    RunReportOfNewView(run, &book, frame_);
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1203, 1, ""}, {4711, 1205, frame_, ""}, {4711, 1194, frame_, ""}}));
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(book.SheetName(1), "Process Cases");  // the sheet done stays
    EXPECT_EQ(run.exportName, folder + "PCReport.rtf");
}

TEST_F(ReportKindsTest, Kind2And3_ReadTheWorkbookIntoTheView_ExportNameBesideIt) {
    Workbook summary;
    summary.setEntry(1, 1, "Summary");
    summary.setEntry(2, 1, "42");
    std::filesystem::create_directories(folder_.path() + "/out");
    const std::string path = folder_.path() + "/out/s.xlsx";
    ASSERT_EQ(summary.write(path), 0);
    struct Case {
        char kind;
        const char* name;
        const char* title;
    };
    for (const Case& c : {Case{'2', "PSReport.rtf", "Process Summary Report"}, Case{'3', "CReport.rtf", "Comparison Report"}}) {
        messages().clear();
        writeParams(std::string(1, c.kind) + "\r\n4711\r\n1033\r\n\"/rep dir/\"\r\n\"" + path + "\"\r\n\r\n");
        AnalysisRun run;
        ReportBook book;
        RunReportOfNewView(run, &book, frame_);
        EXPECT_EQ(book.Entry(2, 1), "42");
        EXPECT_EQ(run.exportName, folder_.path() + "/out/" + c.name);
        EXPECT_EQ(AnalysisReportTitle(), c.title);
        EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1194, frame_, ""}}));
    }
    // A summary workbook that is not there: 1205 before 1194.
    messages().clear();
    writeParams("2\r\n4711\r\n1033\r\n\"/r/\"\r\n\"" + folder_.file("none.xlsx") + "\"\r\n");
    AnalysisRun run;
    ReportBook book;
    RunReportOfNewView(run, &book, frame_);
    EXPECT_EQ(messages(), (std::vector<HostMessage>{{4711, 1205, frame_, ""}, {4711, 1194, frame_, ""}}));
}

}  // namespace
