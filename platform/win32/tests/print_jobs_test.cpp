// Print jobs on the PDF printer: the pages drawn land in the PDF where they were drawn (checked on
// pages pdftoppm renders at 72 dots per inch, so 600 device pixels are 72 image pixels), the file's
// name, and jobs that end without pages, are aborted or are driven out of turn leave no file.
#include "print_fixture.h"

#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

class PrintJobs : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        dc_ = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        ASSERT_NE(dc_, 0u);
    }
    void TearDown() override {
        DeleteDC(dc_);
        PrintTest::TearDown();
    }
    int start(const char* name = "Job", const char* output = nullptr) {
        DOCINFOA info;
        info.lpszDocName = name;
        info.lpszOutput = output;
        return StartDocA(dc_, &info);
    }
    HDC dc_ = 0;
};

TEST_F(PrintJobs, TwoPages_LandInThePdfWhereTheyWereDrawn) {
    std::string pdf = output_.file("two pages.pdf");
    ASSERT_GT(start("Two pages", pdf.c_str()), 0);
    for (int n = 1; n <= 2; ++n) {
        ASSERT_GT(StartPage(dc_), 0);
        drawTestPage(dc_, n);
        ASSERT_GT(EndPage(dc_), 0);
    }
    ASSERT_GT(EndDoc(dc_), 0);
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"two pages.pdf"});

    std::vector<QImage> pages = renderPdf(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const QImage& page : pages) EXPECT_EQ(page.size(), QSize(595, 842));  // A4 in points
    const QImage& one = pages[0];
    // The box of page 1 covers (72, 72) to (144, 108), its edges where they were drawn.
    EXPECT_TRUE(dark(one, 73, 73));
    EXPECT_TRUE(dark(one, 142, 106));
    EXPECT_FALSE(dark(one, 70, 70));
    EXPECT_FALSE(dark(one, 146, 110));
    EXPECT_EQ(darkPixels(one, 72, 72, 144, 108), 72 * 36);
    EXPECT_EQ(darkPixels(one, 280, 420, 370, 520), 0);  // page 2's box is not on page 1
    // Its text starts at (72, 180), some 14 pixels high, and ends well before the page's middle.
    EXPECT_GT(darkPixels(one, 72, 178, 160, 200), 40);
    EXPECT_EQ(darkPixels(one, 0, 110, 595, 176), 0);
    EXPECT_EQ(darkPixels(one, 72, 205, 595, 842), 0);

    const QImage& two = pages[1];
    EXPECT_EQ(darkPixels(two, 288, 432, 360, 468), 72 * 36);
    EXPECT_EQ(darkPixels(two, 60, 60, 150, 120), 0);
    EXPECT_GT(darkPixels(two, 288, 574, 380, 596), 40);
}

TEST_F(PrintJobs, WithoutOutput_NamedAfterTheDocumentInThePrintFolder) {
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(start("Block/Diagram"), 0);
        StartPage(dc_);
        drawTestPage(dc_, 1);
        // EndDoc with the page still open ends the page first.
        ASSERT_GT(EndDoc(dc_), 0);
    }
    EXPECT_EQ(outputFiles(), (std::vector<std::string>{"Block_Diagram (2).pdf", "Block_Diagram.pdf"}));
    EXPECT_EQ(renderPdf(output_.file("Block_Diagram.pdf")).size(), 1u);
}

TEST_F(PrintJobs, OutputInWindowsForm_MapsToTheFile) {
    std::string windowsForm = output_.path() + "\\sheet.pdf";
    std::replace(windowsForm.begin(), windowsForm.end(), '/', '\\');
    ASSERT_GT(start("Sheet", windowsForm.c_str()), 0);
    StartPage(dc_);
    EndPage(dc_);
    ASSERT_GT(EndDoc(dc_), 0);
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"sheet.pdf"});
}

TEST_F(PrintJobs, EndDocWithoutPages_FailsAndLeavesNoFile) {
    ASSERT_GT(start("Empty", output_.file("empty.pdf").c_str()), 0);
    EXPECT_LE(EndDoc(dc_), 0);
    EXPECT_TRUE(outputFiles().empty());
    ASSERT_GT(start("Empty"), 0);  // a name of its own: nothing either
    EXPECT_LE(EndDoc(dc_), 0);
    EXPECT_TRUE(outputFiles().empty());
}

// The print folder may hold links planted at the names jobs once wrote under
// (".print-<process>-<job>.part"), to a file of the user's elsewhere: a job writes a fresh file and
// leaves both the links and the file they lead to as they were.
TEST_F(PrintJobs, LinksPlantedInThePrintFolder_AreNotWrittenThrough) {
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "the user's own");
    for (int job = 1; job <= 1000; ++job) {
        const std::string name = ".print-" + std::to_string(getpid()) + "-" + std::to_string(job) + ".part";
        ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), output_.file(name).c_str()), 0);
    }
    for (const char* output : {static_cast<const char*>(nullptr), "named.pdf"}) {
        const std::string target = output ? output_.file(output) : std::string();
        ASSERT_GT(start("Planted", output ? target.c_str() : nullptr), 0);
        ASSERT_GT(StartPage(dc_), 0);
        drawTestPage(dc_, 1);
        ASSERT_GT(EndDoc(dc_), 0);
    }
    EXPECT_EQ(elsewhere.read("mine.txt"), "the user's own");
    EXPECT_EQ(renderPdf(output_.file("Planted.pdf")).size(), 1u);
    EXPECT_EQ(renderPdf(output_.file("named.pdf")).size(), 1u);
    size_t links = 0;
    for (const std::string& name : outputFiles()) links += std::filesystem::is_symlink(output_.file(name)) ? 1 : 0;
    EXPECT_EQ(links, 1000u);
    EXPECT_EQ(outputFiles().size(), 1002u) << "no temporary file stays";
}

TEST_F(PrintJobs, AbortDoc_RemovesThePartlyWrittenFile) {
    ASSERT_GT(start("Aborted", output_.file("aborted.pdf").c_str()), 0);
    StartPage(dc_);
    drawTestPage(dc_, 1);
    EndPage(dc_);
    StartPage(dc_);
    EXPECT_FALSE(outputFiles().empty());  // the job writes under a temporary name meanwhile
    EXPECT_GT(AbortDoc(dc_), 0);
    EXPECT_TRUE(outputFiles().empty());
    EXPECT_LE(EndDoc(dc_), 0);
    EXPECT_LE(AbortDoc(dc_), 0);
}

TEST_F(PrintJobs, DeleteDcDuringAJob_LeavesNoFile) {
    ASSERT_GT(start("Dropped", output_.file("dropped.pdf").c_str()), 0);
    StartPage(dc_);
    drawTestPage(dc_, 1);
    EndPage(dc_);
    DeleteDC(dc_);
    EXPECT_TRUE(outputFiles().empty());
    dc_ = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
}

int g_abortCalls = 0;
BOOL CALLBACK stopOnSecondPage(HDC, int code) {
    EXPECT_EQ(code, 0);
    return ++g_abortCalls < 2;
}

TEST_F(PrintJobs, AbortProcSayingStop_CancelsTheJob) {
    g_abortCalls = 0;
    EXPECT_GT(SetAbortProc(dc_, stopOnSecondPage), 0);
    ASSERT_GT(start("Cancelled", output_.file("cancelled.pdf").c_str()), 0);
    StartPage(dc_);
    EXPECT_GT(EndPage(dc_), 0);
    StartPage(dc_);
    EXPECT_EQ(EndPage(dc_), SP_APPABORT);
    EXPECT_EQ(g_abortCalls, 2);
    EXPECT_LE(StartPage(dc_), 0);
    EXPECT_LE(EndDoc(dc_), 0);
    EXPECT_TRUE(outputFiles().empty());
}

TEST_F(PrintJobs, CallsOutOfTurn_Fail) {
    EXPECT_EQ(EndPage(dc_), SP_ERROR);    // no page
    EXPECT_EQ(StartPage(dc_), SP_ERROR);  // no document
    EXPECT_EQ(EndDoc(dc_), SP_ERROR);
    EXPECT_EQ(AbortDoc(dc_), SP_ERROR);
    EXPECT_EQ(StartDocA(dc_, nullptr), SP_ERROR);
    ASSERT_GT(start("Twice", output_.file("twice.pdf").c_str()), 0);
    EXPECT_EQ(start("Again"), SP_ERROR);
    ASSERT_GT(StartPage(dc_), 0);
    EXPECT_EQ(StartPage(dc_), SP_ERROR);
    ASSERT_GT(EndPage(dc_), 0);
    EXPECT_EQ(EndPage(dc_), SP_ERROR);
    EXPECT_GT(EndDoc(dc_), 0);
    EXPECT_EQ(renderPdf(output_.file("twice.pdf")).size(), 1u);

    // Information contexts and other DCs run no jobs.
    HDC ic = CreateICA("WINSPOOL", "PDF", nullptr, nullptr);
    DOCINFOA info;
    info.lpszDocName = "IC";
    EXPECT_EQ(StartDocA(ic, &info), SP_ERROR);
    DeleteDC(ic);
    HDC memory = canvas();
    EXPECT_EQ(StartDocA(memory, &info), SP_ERROR);
    EXPECT_EQ(StartPage(memory), SP_ERROR);
    EXPECT_EQ(SetAbortProc(memory, stopOnSecondPage), SP_ERROR);
}

TEST_F(PrintJobs, OutputIntoAMissingFolder_FailsAtStartDoc) {
    EXPECT_EQ(start("Lost", output_.file("missing/lost.pdf").c_str()), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    WriteProfileStringA("procyra", "PrintFolder", output_.file("missing").c_str());
    EXPECT_EQ(start("Lost"), SP_ERROR);
    EXPECT_TRUE(outputFiles().empty());
}

}  // namespace
