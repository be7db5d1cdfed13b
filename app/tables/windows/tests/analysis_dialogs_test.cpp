// The analysis dialogs' hand-off to the analysis program: the program started from the program
// folder with the parameter file's path, the file's lines, the messages taken only from the
// program started, the redesign program closed by its frame, and the step titles.
#include "app/tables/windows/analysis_dialogs.h"
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/analysis_start.h"
#include "app/tables/windows/table_windows.h"
#include "app/tables/windows/case_averages.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Start {
    std::vector<std::string> argv;
    std::string params;  // the parameter file's text when the program was started
};
std::vector<Start> g_starts;

DWORD RecordStart(const std::vector<std::string>& argv) {
    Start s{argv, {}};
    if (argv.size() == 2) {
        std::ifstream in(argv[1], std::ios::binary);
        s.params.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    g_starts.push_back(s);
    // The tests post the program's messages from this program.
    return static_cast<DWORD>(getpid());
}

// A post from another program of the user (a child that only writes the post's bytes).
void PostFromAnotherProgram(HWND window, UINT message, WPARAM wParam) {
    const std::string path = CrossPostFolder() + "/" + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    uint8_t post[28] = {'P', 'C', 'Y', 'P'};
    bytes::store_u32(post, 4, window);
    bytes::store_u32(post, 8, message);
    bytes::store_u64(post, 12, wParam);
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

HGLOBAL NewCaseBlock(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }

// Two cases of one decision, 40 and 60 percent, each generating no process of its own.
class FortySixtyCases : public CaseAveragingSource {
public:
    bool Start(int32_t) override { return true; }
    HGLOBAL CaseList(int32_t) override {
        HGLOBAL branches = NewCaseBlock(80);
        auto* b = static_cast<uint8_t*>(GlobalLock(branches));
        bytes::store_f32(b, 0, 40.0f);
        bytes::store_text(b, 4, 36, "Yes");
        bytes::store_f32(b, 40, 60.0f);
        bytes::store_text(b, 44, 36, "No");
        GlobalUnlock(branches);
        HGLOBAL decisions = NewCaseBlock(44);
        auto* d = static_cast<uint8_t*>(GlobalLock(decisions));
        bytes::store_i32(d, 0, 2);
        bytes::store_text(d, 4, 36, "In stock?");
        bytes::store_u32(d, 40, static_cast<uint32_t>(branches));
        GlobalUnlock(decisions);
        HGLOBAL list = NewCaseBlock(12);
        auto* l = static_cast<uint8_t*>(GlobalLock(list));
        bytes::store_i32(l, 0, 2);
        bytes::store_i32(l, 4, 1);
        bytes::store_u32(l, 8, static_cast<uint32_t>(decisions));
        GlobalUnlock(list);
        return list;
    }
    HGLOBAL CaseOf(int32_t index) override {
        HGLOBAL c = NewCaseBlock(16);
        auto* p = static_cast<uint8_t*>(GlobalLock(c));
        bytes::store_i32(p, 0, 30000 + index);
        bytes::store_f32(p, 4, index == 0 ? 40.0f : 60.0f);
        GlobalUnlock(c);
        return c;
    }
    void Finish() override {}
};

// Takes messages until `done` holds; false when it did not within 20 s.
bool PumpUntil(const std::function<bool()>& done) {
    const DWORD end = GetTickCount() + 20000;
    MSG msg;
    for (;;) {
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (done()) return true;
        if (GetTickCount() > end) return false;
        Sleep(5);
    }
}

// A marker post, sent through this program's socket behind the posts of a case: the posts reach
// their windows in the order they were sent, so once the marker is in, every earlier post is.
constexpr UINT kMarker = 1209;
bool g_markerIn = false;
LRESULT CALLBACK MarkerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMarker) g_markerIn = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

class AnalysisDialogsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        g_starts.clear();
        SetAnalysisProgramStarterForTests(RecordStart);
        InstallSimulationReports();
        ASSERT_TRUE(ListenForCrossPosts());
        WNDCLASSA marker{};
        marker.lpfnWndProc = MarkerProc;
        marker.lpszClassName = "AnalysisTestMarker";
        RegisterClassA(&marker);
        marker_ = CreateWindowExA(0, "AnalysisTestMarker", "marker", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        TakeCrossPostsOnlyFrom(marker_, static_cast<DWORD>(getpid()), {kMarker});
        frame_ = CreateWindowExA(0, "Static", "analysis frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // The program's frame takes WM_CLOSE from the program that started it: here, this one.
        TakeCrossPostsOnlyFrom(frame_, static_cast<DWORD>(getpid()), {WM_CLOSE});
        // The report windows of an export are children of the program's MDI client.
        WNDCLASSA main{};
        main.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); };
        main.lpszClassName = "AnalysisTestMain";
        RegisterClassA(&main);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        main_ = CreateWindowExA(0, "AnalysisTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        HWND client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, main_, 0, 0, &ccs);
        SetViewMdiClient(client);
        // The summary library's progress dialog runs its work when first painted, then is closed.
        presenter_->onDialog("#1003", [](HWND d) {
            SendMessageA(d, WM_PAINT, 0, 0);
            EndDialog(d, IDOK);
        });
    }
    void TearDown() override {
        SetAnalysisProgramStarterForTests(nullptr);
        SetReportWindowHooks({});
        ResetViewServicesForTests();
        if (IsWindow(frame_)) DestroyWindow(frame_);
        DestroyWindow(main_);
        OrganisationFixture::TearDown();
    }
    void click(HWND dialog, int id) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // A process with a report file made by Calculate Averages from two fake cases.
    int32_t averagedProcess() {
        const int32_t id = newProcess("Orders", 3);
        uint8_t record[734] = {};
        ReadOpenProcessRecord(id, record);
        bytes::store_text(record, 4, 128, "BPDWF000123");
        WriteOpenProcessRecord(id, record);
        FortySixtyCases cases;
        SetCaseAveragingSourceForTests(&cases);
        EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 100.0f, 0, ""), 0);
        SetCaseAveragingSourceForTests(nullptr);
        presenter_->clear();
        return id;
    }
    std::vector<std::string> boxes() {
        std::vector<std::string> t;
        for (const auto& b : presenter_->boxes()) t.push_back(b.text);
        return t;
    }
    void writeFile(const std::string& path, const std::string& text) {
        std::string folder = path.substr(0, path.rfind('/'));
        mkdir(folder.c_str(), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string handle(HWND window) { return std::to_string(static_cast<uint32_t>(window)); }
    // Sends the marker and takes messages until it is in; false when it did not come within 20 s.
    bool PumpPastMarker() {
        g_markerIn = false;
        if (!PostMessageToProgram(static_cast<DWORD>(getpid()), marker_, kMarker, 0, 0)) return false;
        return PumpUntil([] { return g_markerIn; });
    }

    HWND frame_ = 0;  // stands in for the analysis program's main frame
    HWND main_ = 0;   // the main program's frame with its MDI client
    HWND marker_ = 0;
};

// OK: the program starts hidden from the program folder with a private parameter file of kind 4;
// a message of another program is not taken; the program's 1194 closes its frame and ends the
// dialog.
TEST_F(AnalysisDialogsTest, Redesign_StartsTheProgramWithItsFile_TakesOnlyItsMessages_ClosesItsFrame) {
    const int32_t id = newProcess("Orders", 3);
    writeFile(orgFile("output/compare.xlsx"), "c");
    writeFile(orgFile("output/summary.xlsx"), "s");
    HWND dialog = 0;
    presenter_->onDialog("REDESIGN", [&](HWND d) {
        dialog = d;
        click(d, IDOK);
        ASSERT_EQ(g_starts.size(), 1u);
        PostFromAnotherProgram(d, 1205, 0);
        EXPECT_TRUE(PumpPastMarker()) << "the marker post sent behind the other program's did not come";
        EXPECT_TRUE(IsWindow(d));
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), d, 1204, 3, 0));
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), d, 1203, 1, 0));
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), d, 1194, frame_, 0));
    });
    EXPECT_EQ(ShowRedesignReportDialog(frame_, id, 4), IDOK);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    ASSERT_EQ(g_starts.size(), 1u);
    const Start& s = g_starts[0];
    ASSERT_EQ(s.argv.size(), 2u);
    EXPECT_EQ(s.argv[0], ProgramFolder() + "gaugeon");
    EXPECT_EQ(s.argv[1].substr(s.argv[1].size() - 9), "/tempparm");
    EXPECT_NE(s.argv[1].find("procyra-analysis-"), std::string::npos);
    EXPECT_EQ(s.params, "4\r\n" + handle(dialog) + "\r\n0\r\n\"" + orgFile("output/compare.xlsx") + "\"\r\n\"" +
                            orgFile("output/redesign.rtf") + "\"\r\n\"" + orgFile("output/summary.xlsx") + "\"\r\n\"" +
                            ProgramFolder() + "extra1.xlsx\"\r\n");
    // The frame of the program got WM_CLOSE, through the program's own socket.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame_); })) << "the program's frame was not closed within 20 s";
}

// 1205 of the program: "Cannot Generate Document", then as 1194.
TEST_F(AnalysisDialogsTest, Redesign_AFailedReportIsToldAndEndsAsFinished) {
    const int32_t id = newProcess("Orders", 3);
    writeFile(orgFile("output/compare.xlsx"), "c");
    writeFile(orgFile("output/summary.xlsx"), "s");
    presenter_->onDialog("REDESIGN", [&](HWND d) {
        click(d, IDOK);
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), d, 1205, frame_, 0));
    });
    EXPECT_EQ(ShowRedesignReportDialog(frame_, id, 4), IDOK);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Cannot Generate Document"}));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame_); })) << "the program's frame was not closed within 20 s";
}

// Missing workbooks or output name: the checks speak and nothing starts.
TEST_F(AnalysisDialogsTest, Redesign_ChecksBeforeStarting) {
    const int32_t id = newProcess("Orders", 3);
    presenter_->onDialog("REDESIGN", [&](HWND d) {
        SetDlgItemTextA(d, redesign_control::kOutput, "report.rtf");
        click(d, IDOK);
        SetDlgItemTextA(d, redesign_control::kOutput, orgFile("output/redesign.rtf").c_str());
        click(d, IDOK);
        click(d, redesign_control::kView);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(ShowRedesignReportDialog(frame_, id, 4), IDCANCEL);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Invalid output file name,please use correct name",
                                                 orgFile("output/compare.xlsx") + " does not exist",
                                                 orgFile("output/redesign.rtf") + " does not exist"}));
    EXPECT_TRUE(g_starts.empty());
}

// The redesign sheet is built for the as-is and the to-be process with the dialog's decimals; a
// sheet that cannot be built starts nothing.
struct SheetCall {
    int32_t asIs, toBe, decimals;
};
std::vector<SheetCall> g_sheetCalls;
int32_t g_sheetResult = 0;
int32_t RecordSheet(int32_t asIs, bool, int32_t toBe, bool, int32_t decimals) {
    g_sheetCalls.push_back({asIs, toBe, decimals});
    return g_sheetResult;
}

TEST_F(AnalysisDialogsTest, Redesign_BuildsTheSheetFirst_AFailedSheetStartsNothing) {
    const int32_t id = newProcess("Orders", 3);
    writeFile(orgFile("output/compare.xlsx"), "c");
    writeFile(orgFile("output/summary.xlsx"), "s");
    g_sheetCalls.clear();
    g_sheetResult = -1;
    SetRedesignSheetBuilder(RecordSheet);
    presenter_->onDialog("REDESIGN", [&](HWND d) {
        SetDlgItemTextA(d, 109, "3");
        click(d, IDOK);
        EXPECT_TRUE(g_starts.empty());
        g_sheetResult = 0;
        click(d, IDOK);
        EXPECT_EQ(g_starts.size(), 1u);
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), d, 1194, frame_, 0));
    });
    EXPECT_EQ(ShowRedesignReportDialog(frame_, id, 4), IDOK);
    SetRedesignSheetBuilder(nullptr);
    ASSERT_EQ(g_sheetCalls.size(), 2u);
    EXPECT_EQ(g_sheetCalls[0].asIs, id);
    EXPECT_EQ(g_sheetCalls[0].toBe, id);
    EXPECT_EQ(g_sheetCalls[0].decimals, 3);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame_); })) << "the program's frame was not closed within 20 s";
}

// The comparison: made first, then the program started on a kind-3 file; View Output needs the
// output to exist.
TEST_F(AnalysisDialogsTest, StartComparison_WritesKindThreeAndStarts_ViewNeedsTheOutput) {
    HWND dialog = CreateWindowExA(0, "Static", "compare", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    auto edit = [&](int id, const std::string& text) {
        HWND e = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, dialog, static_cast<HMENU>(id), 0, nullptr);
        SetWindowTextA(e, text.c_str());
    };
    edit(compare_control::kFirstFolder, orgFile("reports1"));
    edit(compare_control::kSecondFolder, orgFile("reports2"));
    edit(compare_control::kOutput, orgFile("output/compare.xlsx"));
    EXPECT_EQ(StartComparison(dialog, 30), static_cast<HWND>(0));
    EXPECT_TRUE(g_starts.empty());
    EXPECT_EQ(boxes(), (std::vector<std::string>{orgFile("output/compare.xlsx") + " does not exist"}));

    EXPECT_EQ(StartComparison(dialog, 3), static_cast<HWND>(0));
    ASSERT_EQ(g_starts.size(), 1u);
    EXPECT_EQ(g_starts[0].argv[0], ProgramFolder() + "gaugeon");
    EXPECT_EQ(g_starts[0].params, "3\r\n" + handle(dialog) + "\r\n0\r\n\"" + orgFile("reports1") + "\\\"\r\n\"" +
                                      orgFile("output/compare.xlsx") + "\"\r\n\"" + orgFile("reports2") + "\\\"\r\n");
    DestroyWindow(dialog);
}

// The private folder of a started program's parameter file lasts while the program may read it
// again, and goes when this program is brought back to its start (at its end, and after each test
// case), so that no run of the tests leaves parameter folders behind.
TEST_F(AnalysisDialogsTest, ParameterFolders_GoWhenTheProgramIsBroughtBackToItsStart) {
    HWND dialog = CreateWindowExA(0, "Static", "compare", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_EQ(StartAnalysisProgram(dialog, "3\r\n"), 32u);
    ASSERT_EQ(StartAnalysisProgram(dialog, "2\r\n"), 32u);
    ASSERT_EQ(g_starts.size(), 2u);
    std::vector<std::string> folders;
    for (const Start& s : g_starts) {
        ASSERT_EQ(s.argv.size(), 2u);
        folders.push_back(s.argv[1].substr(0, s.argv[1].rfind('/')));
        EXPECT_TRUE(FileExists(s.argv[1]));
    }
    PlatformResetForTests();
    for (const std::string& folder : folders) {
        struct stat info {};
        EXPECT_NE(stat(folder.c_str(), &info), 0) << folder;
    }
}

// The summary: made first, then the program started on a kind-2 file (the viewed one with an
// empty line 6); the process cases report needs exported reports and reads them itself.
TEST_F(AnalysisDialogsTest, StartSummary_KindTwoAfterTheSummary_ViewedAddsALine_CasesNeedTheReports) {
    HWND dialog = CreateWindowExA(0, "Static", "summary", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    auto edit = [&](int id, const std::string& text) {
        HWND e = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, dialog, static_cast<HMENU>(id), 0, nullptr);
        SetWindowTextA(e, text.c_str());
    };
    edit(improvement_control::kFolder, orgFile("reports"));
    edit(improvement_control::kOutput, orgFile("output/summary.xlsx"));
    const std::string lines = "\r\n" + handle(dialog) + "\r\n0\r\n\"" + orgFile("reports") + "\\\"\r\n\"" +
                              orgFile("output/summary.xlsx") + "\"\r\n";
    EXPECT_EQ(StartSummary(dialog, 1), static_cast<HWND>(0));
    EXPECT_EQ(StartSummary(dialog, 20), static_cast<HWND>(0));
    EXPECT_TRUE(g_starts.empty());
    EXPECT_EQ(boxes(), (std::vector<std::string>{orgFile("reports") + " does not exist",
                                                 orgFile("output/summary.xlsx") + " does not exist"}));
    EXPECT_EQ(StartSummary(dialog, 2), static_cast<HWND>(0));
    writeFile(orgFile("output/summary.xlsx"), "s");
    EXPECT_EQ(StartSummary(dialog, 20), static_cast<HWND>(0));
    writeFile(orgFile("reports/pcct.xlsx"), "p");
    HWND wait = StartSummary(dialog, 1);
    EXPECT_NE(wait, static_cast<HWND>(0)) << "the process cases report has its wait dialog";
    CloseWaitDialog(dialog, wait);
    ASSERT_EQ(g_starts.size(), 3u);
    EXPECT_EQ(g_starts[0].params, "2" + lines);
    EXPECT_EQ(g_starts[1].params, "2" + lines + "\r\n");
    EXPECT_EQ(g_starts[2].params, "1" + lines);
    for (const Start& s : g_starts) EXPECT_EQ(s.argv[0], ProgramFolder() + "gaugeon");
    DestroyWindow(dialog);
}

// "Summary Reports" as a user runs it: Export Reports, then OK makes the summary, starts the
// program on a kind-2 file and ends when the program's 1194 comes.
TEST_F(AnalysisDialogsTest, SummaryDialog_ExportThenOkStartsTheProgram_ItsFinishEndsTheDialog) {
    const int32_t id = averagedProcess();
    HWND dialog = 0;
    presenter_->onDialog("IMPROVEMENT", [&](HWND d) {
        dialog = d;
        char caption[64] = {};
        GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Summary Reports");
        click(d, improvement_control::kExport);
        EXPECT_TRUE(FileExists(orgFile("reports/procinf.xlsx")));
        click(d, IDOK);
        EXPECT_EQ(g_starts.size(), 1u);
        // The program's finish is posted even when it did not start, so that the dialog ends.
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), d, 1194, frame_, 0));
    });
    EXPECT_EQ(ShowExportReportsDialog(frame_, id, 2), IDOK);
    EXPECT_EQ(boxes(), std::vector<std::string>{"The 27 report workbooks of Orders were written to " + orgFile("reports") + "."});
    ASSERT_EQ(g_starts.size(), 1u);
    EXPECT_EQ(g_starts[0].argv[0], ProgramFolder() + "gaugeon");
    EXPECT_EQ(g_starts[0].params, "2\r\n" + handle(dialog) + "\r\n0\r\n\"" + orgFile("reports") + "\\\"\r\n\"" +
                                      orgFile("output/summary.xlsx") + "\"\r\n");
    // The summary library wrote the workbook the program shows.
    EXPECT_TRUE(FileExists(orgFile("output/summary.xlsx")));
    EXPECT_TRUE(PumpPastMarker()) << "the marker post sent behind the program's finish did not come";
    EXPECT_TRUE(IsWindow(frame_)) << "a summary program is left open for its user";
}

// Export Reports says what it wrote and where: it ended without a word, and the user had to find
// the reports folder to know the export had run.
TEST_F(AnalysisDialogsTest, ExportReports_SaysHowManyWorkbooksItWroteAndWhere) {
    const int32_t id = averagedProcess();
    presenter_->onDialog("IMPROVEMENT", [&](HWND d) { click(d, IDOK); });
    EXPECT_EQ(ShowExportReportsDialog(frame_, id, 0), IDOK);
    EXPECT_EQ(boxes(), std::vector<std::string>{"The 27 report workbooks of Orders were written to " + orgFile("reports") + "."});
    EXPECT_TRUE(FileExists(orgFile("reports/pcs.xlsx")));
    EXPECT_TRUE(FileExists(orgFile("reports/procinf.xlsx")));
}

// Reports exported by an earlier run of the program are still in their folders: Gen/View Output of
// a fresh run takes them without asking for Calc. Average and Export Reports again, in the summary
// and in the comparison dialog; folders without them still get the note.
TEST_F(AnalysisDialogsTest, GenViewOutput_TakesTheReportsAnEarlierRunExported) {
    const int32_t id = newProcess("Orders", 3);
    const std::string note = "You should Calc. Average First Then Export Reports ";
    auto noted = [&] {
        const std::vector<std::string> shown = boxes();
        return std::count(shown.begin(), shown.end(), note);
    };
    presenter_->onDialog("IMPROVEMENT", [&](HWND d) {
        click(d, improvement_control::kGenView);
        click(d, IDCANCEL);
    });
    ShowExportReportsDialog(frame_, id, 2);
    EXPECT_EQ(noted(), 1);
    EXPECT_TRUE(g_starts.empty());

    presenter_->clear();
    writeFile(orgFile("reports/pcct.xlsx"), "p");
    ShowExportReportsDialog(frame_, id, 2);
    EXPECT_EQ(noted(), 0);
    EXPECT_EQ(g_starts.size(), 1u);

    presenter_->clear();
    g_starts.clear();
    writeFile(orgFile("output/compare.xlsx"), "c");
    writeFile(orgFile("reports1/pcct.xlsx"), "p");
    presenter_->onDialog("COMPARE", [&](HWND d) {
        click(d, compare_control::kView);  // the second folder holds none
        writeFile(orgFile("reports2/pcct.xlsx"), "p");
        click(d, compare_control::kView);
        click(d, IDCANCEL);
    });
    ShowCompareReportDialog(frame_, id, 3);
    EXPECT_EQ(noted(), 1);
    EXPECT_EQ(g_starts.size(), 1u);
}

// The same after a restart for an organisation in a folder whose name has accents ("Dépôt Nord"):
// the 27 workbooks there are found, and Gen/View Output asks for nothing.
TEST_F(AnalysisDialogsTest, GenViewOutput_FindsTheReportsOfAnOrganisationInAFolderWithAccents) {
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string folder = orgFile("D\xC3\xA9p\xC3\xB4t Nord");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(CreateOrganization(orgFolder() + "D\xE9p\xF4t Nord/", "VENTES.ORG"), 0);
    const int32_t id = newProcess("Orders", 3);
    writeFile(folder + "/reports/pcct.xlsx", "p");
    presenter_->onDialog("IMPROVEMENT", [&](HWND d) {
        click(d, improvement_control::kGenView);
        click(d, IDCANCEL);
    });
    ShowExportReportsDialog(frame_, id, 2);
    const std::vector<std::string> shown = boxes();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "You should Calc. Average First Then Export Reports "), 0);
    EXPECT_EQ(g_starts.size(), 1u);
}

// The folders and files the analysis dialogs offer are shown as this machine writes paths, also
// when the organisation was opened through a path in Windows form (as the file dialogs give it).
TEST_F(AnalysisDialogsTest, OfferedPaths_AreShownInThisMachinesForm) {
    ASSERT_EQ(CloseOrganization(), 0);
    std::string windowsFolder = orgFolder();
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    ASSERT_EQ(CreateOrganization(windowsFolder, "WIN.ORG"), 0);
    const int32_t id = newProcess("Orders", 3);
    std::vector<std::pair<std::string, std::string>> shown;  // dialog and item, text
    auto take = [&](HWND d, std::initializer_list<int> ids) {
        char caption[64] = {};
        GetWindowTextA(d, caption, sizeof caption);
        for (int item : ids) {
            char text[300] = {};
            GetDlgItemTextA(d, item, text, sizeof text);
            shown.emplace_back(std::string(caption) + " " + std::to_string(item), text);
        }
        EndDialog(d, IDCANCEL);
    };
    presenter_->onDialog("IMPROVEMENT", [&](HWND d) { take(d, {improvement_control::kFolder, improvement_control::kOutput}); });
    presenter_->onDialog("COMPARE", [&](HWND d) {
        take(d, {compare_control::kFirstFolder, compare_control::kSecondFolder, compare_control::kOutput});
    });
    presenter_->onDialog("REDESIGN", [&](HWND d) {
        take(d, {redesign_control::kComparison, redesign_control::kSummary, redesign_control::kOutput});
    });
    for (int mode : {0, 1, 2}) ShowExportReportsDialog(frame_, id, mode);
    ShowCompareReportDialog(frame_, id, 3);
    ShowRedesignReportDialog(frame_, id, 4);
    const std::vector<std::string> expected = {
        "reports", "output/summary.xlsx", "reports", "output/BPCases.xlsx", "reports", "output/summary.xlsx",
        "reports1", "reports2", "output/compare.xlsx",
        "output/compare.xlsx", "output/summary.xlsx", "output/redesign.rtf"};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(shown[i].second, orgFile(expected[i])) << shown[i].first;
}

// "Comparison Report": View Output before an export gives the note; the summary library's return
// code 0 (1202) shows the comparison again, another code is told and ends the run.
TEST_F(AnalysisDialogsTest, CompareDialog_NoteBeforeExport_ComparoCodeZeroShowsAgain) {
    const int32_t id = newProcess("Orders", 3);
    writeFile(orgFile("output/compare.xlsx"), "c");
    presenter_->onDialog("COMPARE", [&](HWND d) {
        click(d, compare_control::kView);
        EXPECT_TRUE(g_starts.empty());
        SendMessageA(d, 1202, 0, 0);
        EXPECT_EQ(g_starts.size(), 1u);
        SendMessageA(d, 1202, 5, 0);
        EXPECT_TRUE(IsWindow(d)) << "not closing: the dialog stays";
        click(d, IDCANCEL);
    });
    EXPECT_EQ(ShowCompareReportDialog(frame_, id, 3), IDCANCEL);
    // The comparison finds no reports in the folders and says so itself.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"You should Calc. Average First Then Export Reports ",
                                                 orgFile("reports1") + "/bpbcs.xlsx cannot be read",
                                                 "Comparo Finished with return code 5"}));
    ASSERT_EQ(g_starts.size(), 1u);
    EXPECT_EQ(g_starts[0].params.substr(0, 3), "3\r\n");
}

// A finished step in the wait dialog: the title that came with the message, or the label given;
// the share of the steps.
TEST_F(AnalysisDialogsTest, ClipboardProgress_ShowsTheStepsTitleAndShare) {
    HWND wait = OpenWaitDialog(frame_, 16, true);
    ASSERT_NE(wait, static_cast<HWND>(0));
    auto item = [&](int id) {
        char text[64] = {};
        GetDlgItemTextA(wait, id, text, sizeof text);
        return std::string(text);
    };
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
    std::memcpy(GlobalLock(block), "Case Cost", 10);
    GlobalUnlock(block);
    EXPECT_EQ(ShowClipboardProgress(frame_, wait, 3, static_cast<LPARAM>(block)), 0);
    EXPECT_EQ(item(102), "Case Cost");
    EXPECT_EQ(item(105), "18.75");
    EXPECT_EQ(ShowClipboardProgress(frame_, wait, 4, 0, "ReDesign Report"), 0);
    EXPECT_EQ(item(102), "ReDesign Report");
    EXPECT_EQ(item(105), "25.00");
    CloseWaitDialog(frame_, wait);
}

// The title of a step: the one that came with the message (its block freed), else the clipboard's.
TEST_F(AnalysisDialogsTest, StepTitle_FromTheMessageElseFromTheClipboard) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 14);
    std::memcpy(GlobalLock(block), "Process Cases", 14);
    GlobalUnlock(block);
    EXPECT_EQ(TakeStepTitle(frame_, static_cast<LPARAM>(block)), "Process Cases");
    EXPECT_EQ(GlobalLock(block), nullptr) << "freed";

    ASSERT_TRUE(OpenClipboard(frame_));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 10);
    std::memcpy(GlobalLock(text), "Case Cost", 10);
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
    EXPECT_EQ(TakeStepTitle(frame_, 0), "Case Cost");
}

TEST(AnalysisPaths, OutputNamesAndFolders) {
    struct Case {
        const char* path;
        bool valid;
    } cases[] = {
        {"C:\\org\\output\\summary.xlsx", true}, {"/org/output/summary.xlsx", true}, {"/org/reports", true},
        {"\\org\\reports", true}, {"\\org\\output/summary.xlsx", true},
        {"summary.xlsx", false}, {"/summary.xlsx", false}, {"\\summary.xlsx", false}, {"/org/", false}, {"\\org\\", false},
        {"org\\reports", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidAnalysisPath(c.path), c.valid) << c.path;
    EXPECT_TRUE(IsValidAnalysisPath("/" + std::string(249, 'a').replace(10, 1, "/")));
    EXPECT_FALSE(IsValidAnalysisPath("/" + std::string(250, 'a').replace(10, 1, "/")));
}

}  // namespace
