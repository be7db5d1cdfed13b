// The analysis program as a program, started by its absolute path with the parameter file as its
// argument, reporting to a window of this test through the post between programs: the summary
// shown ends with 1194 naming its frame, which this test then closes; the redesign report over the
// shipped template and placeholder table fills its placeholders from the comparison and summary
// workbooks, announces its steps and ends with 1194, after which closing its frame ends it.
#include "analysis_fixture.h"

#include "libs/comparo/comparo.h"
#include "libs/comparo/fixture/report_folder.h"
#include "libs/comparo/reports_run.h"

#include "platform/win32/bytes.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

std::vector<std::pair<UINT, WPARAM>> g_posts;
std::vector<std::string> g_titles;  // those that came with 1203

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 1194 && message <= 1205) g_posts.emplace_back(message, wParam);
    if (message == 1203 && lParam != 0) {
        const auto block = static_cast<HGLOBAL>(lParam);
        if (const char* text = static_cast<const char*>(GlobalLock(block))) {
            g_titles.emplace_back(text);
            GlobalUnlock(block);
        }
        GlobalFree(block);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// WM_CLOSE to a window of the program from another program of the user (a child of this test, which
// only writes the post's bytes to the program's socket).
void CloseFromAnotherProgram(DWORD program, HWND window) {
    const std::string path = CrossPostFolder() + "/" + std::to_string(program);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    uint8_t post[28] = {'P', 'C', 'Y', 'P'};
    bytes::store_u32(post, 4, window);
    bytes::store_u32(post, 8, WM_CLOSE);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(4);
        _exit(write(fd, post, sizeof post) == static_cast<ssize_t>(sizeof post) ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

int32_t Dollar(int32_t, char* sign) {
    std::strcpy(sign, "$");
    return 0x0409;
}

class ProgramRunTest : public AnalysisTest {
protected:
    void SetUp() override {
        AnalysisTest::SetUp();
        WNDCLASSA c{};
        c.lpfnWndProc = HostProc;
        c.lpszClassName = "GaugeonTestHost";
        RegisterClassA(&c);
        host_ = CreateWindowExA(0, "GaugeonTestHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_TRUE(ListenForCrossPosts());
        g_posts.clear();
        g_titles.clear();
    }
    void TearDown() override {
        if (process_ != 0) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 9);
            CloseHandle(process_);
        }
        if (IsWindow(host_)) DestroyWindow(host_);
        AnalysisTest::TearDown();
    }
    // Writes the parameter file into a folder of this run and starts the program on it.
    void start(const std::string& text) {
        folder_.write("tempparm", text);
        const std::string program = ProgramFolder() + "gaugeon";
        std::string commandLine = "\"" + program + "\" \"" + folder_.file("tempparm") + "\"";
        STARTUPINFOA startup;
        PROCESS_INFORMATION info;
        ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info));
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
        // As the dialogs do: the host takes the program's messages, from it alone.
        TakeCrossPostsOnlyFrom(host_, pid_, {1194, 1203, 1204, 1205});
    }
    // Takes posts until `message` came or the time is up.
    bool pumpUntil(UINT message, int milliseconds) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        MSG msg;
        while (GetTickCount() < end) {
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            for (const auto& post : g_posts)
                if (post.first == message) return true;
            Sleep(10);
        }
        return false;
    }
    WPARAM posted(UINT message) const {
        for (const auto& post : g_posts)
            if (post.first == message) return post.second;
        return 0;
    }
    // Posts WM_CLOSE to the frame named by 1194 and waits for the program's end: its exit code.
    int closeProgram() {
        EXPECT_TRUE(PostMessageToProgram(pid_, static_cast<HWND>(posted(1194)), WM_CLOSE, 0, 0));
        if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0) return -1;
        DWORD code = 99;
        GetExitCodeProcess(process_, &code);
        return static_cast<int>(code);
    }
    std::string hostLine() const { return std::to_string(host_) + "\r\n"; }

    HWND host_ = 0;
    HANDLE process_ = 0;
    DWORD pid_ = 0;
};

TEST_F(ProgramRunTest, Summary_ShownThen1194_ClosingTheFrameEndsTheProgram) {
    Workbook summary;
    summary.setEntry(1, 1, "Summary");
    ASSERT_EQ(summary.write(folder_.file("s.xlsx")), 0);
    start("2\r\n" + hostLine() + "1033\r\n\"" + folder_.path() + "/\"\r\n\"" + folder_.file("s.xlsx") + "\"\r\n\r\n");
    ASSERT_TRUE(pumpUntil(1194, 20000));
    EXPECT_NE(posted(1194), 0u);
    EXPECT_EQ(posted(1205), 0u);
    // Only the program that started it may close it.
    CloseFromAnotherProgram(pid_, static_cast<HWND>(posted(1194)));
    EXPECT_EQ(WaitForSingleObject(process_, 1000), WAIT_TIMEOUT);
    EXPECT_EQ(closeProgram(), 0);
}

// The process cases report: each step's title comes with its message, in order, so a host whose
// clipboard is not the program's shows the right one.
TEST_F(ProgramRunTest, ProcessCases_EachStepsTitleComesWithItsMessage) {
    const std::string reports = folder_.path() + "/reports/";
    std::filesystem::create_directories(reports);
    ASSERT_TRUE(WriteReportFolder(reports, ReportFolderSpec{}));
    start("1\r\n" + hostLine() + "1033\r\n\"" + reports + "\"\r\n\"" + folder_.path() + "/out/cases.xlsx\"\r\n");
    ASSERT_TRUE(pumpUntil(1194, 30000));
    EXPECT_EQ(posted(1205), 0u);
    EXPECT_EQ(g_titles, (std::vector<std::string>{"Process Cases", "Cycle Times", "Process Times", "Total Times",
                                                  "Labor Times", "Total Costs", "Value Added", "Quality Control",
                                                  "WorkFlow", "Wait Time Index", "Concurrency Index", "Labor Index",
                                                  "Electronic Doc. Index", "Real Value Index", "WorkFlow Index",
                                                  "Activity Statistics"}));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "/out/cases.xlsx"));
    EXPECT_EQ(closeProgram(), 0);
}

TEST_F(ProgramRunTest, Redesign_ShippedTemplateFilledFromTheWorkbooks_StepsThen1194) {
    SetCurrencySignSource(Dollar);
    const std::string one = folder_.path() + "/one/", two = folder_.path() + "/two/";
    std::filesystem::create_directories(one);
    std::filesystem::create_directories(two);
    ReportFolderSpec spec;
    ASSERT_TRUE(WriteReportFolder(one, spec));
    spec.scale = 2;
    ASSERT_TRUE(WriteReportFolder(two, spec));
    presenter_->onDialog("#1003", [](HWND dialog) {
        SendMessageA(dialog, WM_PAINT, 0, 0);
        EndDialog(dialog, IDOK);
    });
    const std::string summary = folder_.file("summary.xlsx"), comparison = folder_.file("compare.xlsx");
    ASSERT_EQ(RunSummary(one.c_str(), summary.c_str()), 0);
    ASSERT_EQ(RunComparison(one.c_str(), two.c_str(), comparison.c_str()), 0);
    SetCurrencySignSource(nullptr);
    Workbook extra;
    extra.setEntry(1, 2, "Issues");
    extra.setEntry(2, 2, "Orders wait {too} long");
    extra.setEntry(2, 3, "Halve the cycle time");
    ASSERT_EQ(extra.write(folder_.file("extra1.xlsx")), 0);
    const std::string report = folder_.path() + "/output/redesign.rtf";
    start("4\r\n" + hostLine() + "1033\r\n\"" + comparison + "\"\r\n\"" + report + "\"\r\n\"" + summary + "\"\r\n\"" +
          folder_.file("extra1.xlsx") + "\"\r\n");
    ASSERT_TRUE(pumpUntil(1194, 30000));
    EXPECT_EQ(posted(1205), 0u);
    EXPECT_EQ(posted(1204), 1u);  // the shipped template is shorter than one piece
    EXPECT_EQ(posted(1203), 1u);
    EXPECT_EQ(closeProgram(), 0);
    const std::string text = folder_.read("output/redesign.rtf");
    EXPECT_EQ(text.find("<Title>"), std::string::npos);
    EXPECT_EQ(text.find("<Cases>"), std::string::npos);
    EXPECT_EQ(text.find("<TimeTable>"), std::string::npos);
    EXPECT_EQ(text.find("Times New Roman"), std::string::npos);
    EXPECT_NE(text.find("Redesign Report"), std::string::npos);
    EXPECT_NE(text.find("Orders wait \\'7btoo\\'7d long"), std::string::npos);
    EXPECT_NE(text.find("Cycle time\\cell"), std::string::npos);
    EXPECT_NE(text.find("process cases: }3\\par"), std::string::npos);
}

}  // namespace
