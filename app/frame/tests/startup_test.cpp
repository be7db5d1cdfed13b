// Start-up and shutdown of the main program: a bad system data file, a second instance, window
// class registration, the start-up choice, the frame's windows and its tear-down.
#include "app/frame/tests/frame_fixture.h"

#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/frame/hover_tips.h"
#include "app/frame/library_binding.h"
#include "app/frame/main_frame.h"
#include "app/frame/menu_state.h"
#include "app/frame/organisation_commands.h"
#include "app/frame/single_instance.h"
#include "app/frame/startup.h"
#include "app/frame/window_classes.h"
#include "app/repository/startup_choice.h"
#include "libs/currency/currency.h"
#include "platform/formgrid/formgrid.h"
#include "libs/currency/currency_file.h"
#include "libs/dataimport/dataimport.h"
#include "libs/documents/documents.h"
#include "libs/employeeimport/employeeimport.h"
#include "libs/objectfields/objectfields.h"
#include "libs/simtables/simtables.h"
#include "libs/simulation/simulation.h"
#include "libs/typedvalues/typedvalues.h"
#include "libs/wfmodel/wfmodel.h"
#include "outside/monteve/monteve.h"
#include "outside/norrow/norrow.h"
#include "outside/norvikstr/norvikstr.h"
#include "outside/optivane/optivane.h"
#include "outside/report/report.h"
#include "outside/verimoss/verimoss.h"
#include "outside/veskexp/veskexp.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartupTest : public FrameFixture {
protected:
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The generated file with the data version of its version record changed.
    static std::string withVersion(std::string file, int32_t version) {
        for (size_t i = 0; i + 120 <= file.size(); ++i) {
            int32_t number, stored;
            std::memcpy(&number, &file[i], 4);
            std::memcpy(&stored, &file[i + 115], 4);
            if (number == 9999 && file[i + 4] == 1 && stored == kRepoDataVersion) {
                std::memcpy(&file[i + 115], &version, 4);
                return file;
            }
        }
        ADD_FAILURE() << "no version record found";
        return file;
    }
    static int runToEnd() { return RunApplication(instance(), 0, "", SW_SHOWNORMAL); }

    // The start-up choice answers Open with OK.
    void chooseOpen() {
        presenter_->onDialog(kStartupChoiceTemplate, [](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });
    }
};

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A start that cannot read its system data file says why in one box and ends with 1: a missing
// file used to end the program without a word, and every such start ended with 0 as if it had run.
TEST_F(StartupTest, RunApplication_SystemDataFileMissingOrIncompatible_SaysWhyAndEndsWithOneAndNoFrame) {
    const std::string good = read(sysFilesPath());
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
        const char* box;    // how the one box starts
    } cases[] = {
        {"missing", "", "The system data file cannot be opened, Please Re-Install\n"},
        {"foreign", std::string(4096, 'x'), "The system data file is damaged or incomplete, Please Re-Install\n"},
        {"truncated", good.substr(0, 200), "The system data file is damaged or incomplete, Please Re-Install\n"},
        {"other data version", withVersion(good, kRepoDataVersion - 1), "Sysfiles Not compatible with Workflow, Please Re-Install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
        presenter_->clear();
        const std::string path = data_.file(std::string(c.name) + ".dat");
        if (!c.bytes.empty()) write(path, c.bytes);
        SetRepoSysFilesPath(path);
        EXPECT_EQ(runToEnd(), 1);
        EXPECT_EQ(Frame().lastReply.status, repo_status::NotServed);
        EXPECT_EQ(frameWindowCount(), 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text.rfind(c.box, 0), 0u) << presenter_->boxes()[0].text;
        if (c.bytes.empty()) {
            EXPECT_NE(presenter_->boxes()[0].text.find(path), std::string::npos) << "names the file";
        }
        WNDCLASS wc;
        EXPECT_FALSE(GetClassInfo(instance(), "OruWClass", &wc)) << "no class is registered before the repository runs";
    }
}

TEST_F(StartupTest, InitInstance_FrameOfThisProcessExists_EndsSilentlyWithoutSecondWindow) {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "OruWClass";
    ASSERT_TRUE(RegisterClass(&wc));
    ASSERT_TRUE(CreateWindow("OruWClass", "first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, instance(), nullptr));

    EXPECT_EQ(InitInstance(), 0);
    EXPECT_EQ(frameWindowCount(), 1);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

// Another process that holds the frame lock until it is let go, as a running program does.
class OtherProgram {
public:
    OtherProgram() {
        if (pipe(ready_) != 0 || pipe(release_) != 0) return;
        const std::string lockPath = FrameLockPath();
        child_ = fork();
        if (child_ == 0) {
            int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
            char flag = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            if (::write(ready_[1], &flag, 1) != 1) _exit(2);
            char done;
            if (::read(release_[0], &done, 1) < 0) _exit(3);
            _exit(0);
        }
        char flag = 0;
        holds_ = child_ > 0 && ::read(ready_[0], &flag, 1) == 1 && flag == 'y';
    }
    ~OtherProgram() {
        if (child_ > 0) {
            char done = 'x';
            if (::write(release_[1], &done, 1) == 1) waitpid(child_, nullptr, 0);
        }
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            if (fd >= 0) close(fd);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool holdsTheLock() const { return holds_; }
    pid_t id() const { return child_; }

private:
    int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool holds_ = false;
};

// Another process holds the frame but does not answer (it names no frame to hand to): the second
// start makes no window and says that the organisation of its command line was not opened; its exit
// code is no success.
TEST_F(StartupTest, InitInstance_AnotherProcessHoldsTheFrameButDoesNotAnswer_SaysSoAndEndsWithOne) {
    {
        OtherProgram other;
        ASSERT_TRUE(other.holdsTheLock());
        const std::string file = orgFile("Sales.org");
        SetStartupCommandLine(file);
        EXPECT_TRUE(AnotherFrameExists());
        EXPECT_EQ(InitInstance(), 1);
        EXPECT_EQ(frameWindowCount(), 0);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Norvik Velmora Kestrelle is running already but does not answer. "
                                                         "The organization " + file + " was not opened."}));
        EXPECT_TRUE(presenter_->dialogsShown().empty());
        SetStartupCommandLine("");
    }
    EXPECT_FALSE(AnotherFrameExists()) << "the lock goes with the process that held it";
}

// Another process holds the frame and names it in the lock file: the second start posts it the
// organisation of its command line on that program's socket and ends at once with success, making
// no window and saying nothing. The post is read here as the running program's listener would.
TEST_F(StartupTest, InitInstance_AnotherProcessRunsTheFrame_PostsItTheOrganisationAndEndsWithZero) {
    OtherProgram other;
    ASSERT_TRUE(other.holdsTheLock());
    {
        std::ofstream lock(FrameLockPath(), std::ios::trunc);
        lock << other.id() << " 4242\n";
    }
    const std::string folder = CrossPostFolder();
    ASSERT_FALSE(folder.empty());
    const std::string socketPath = folder + "/" + std::to_string(other.id());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ::unlink(socketPath.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    const std::string file = orgFile("Sales.org");
    SetStartupCommandLine(file);
    EXPECT_EQ(InitInstance(), 0);
    SetStartupCommandLine("");
    EXPECT_EQ(frameWindowCount(), 0);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(presenter_->dialogsShown().empty());

    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the post reached the running program's socket";
    const int connection = accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    std::string post;
    char chunk[512];
    for (ssize_t n; (n = ::read(connection, chunk, sizeof chunk)) > 0;) post.append(chunk, static_cast<size_t>(n));
    close(connection);
    close(listener);
    ::unlink(socketPath.c_str());

    // "PCYT", the window 4242, WM_APP + 1, wParam and lParam 0, the text's length and the text.
    ASSERT_GE(post.size(), 29u);
    EXPECT_EQ(post.substr(0, 4), "PCYT");
    uint32_t window = 0, message = 0;
    std::memcpy(&window, post.data() + 4, 4);
    std::memcpy(&message, post.data() + 8, 4);
    EXPECT_EQ(window, 4242u);
    EXPECT_EQ(message, 0x8001u);
    EXPECT_EQ(post.substr(12, 16), std::string(16, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(post[28]), post.size() - 29);
    EXPECT_EQ(NativePathText(post.substr(29)), file);
}

// The running program takes a second start's organisation: the path (made whole in the folder the
// second start ran in) reaches its frame across the programs' bridge, the frame comes to the front
// and opens it as File > Open would.
class HandOverTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        previous_ = std::filesystem::current_path();
        OrganisationCommandHooks hooks;
        hooks.organizationFileCommand = [](int32_t request) {
            g_handedRequest = request;
            g_handedPath = Frame().commandLine;
            return 0;
        };
        SetOrganisationCommandHooks(hooks);
        g_handedRequest = -1;
        g_handedPath.clear();
        frame_ = makeFrame();
        ASSERT_TRUE(AcquireFrameLock());
        ASSERT_TRUE(AcceptHandOvers(frame_));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        if (IsWindow(frame_)) DestroyWindow(frame_);
        StartupTest::TearDown();
    }
    // Takes messages until the frame was asked to open an organisation (at most 20 s).
    bool pumpUntilHanded() {
        const DWORD end = GetTickCount() + 20000;
        MSG msg;
        while (g_handedRequest < 0 && GetTickCount() < end) {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            if (g_handedRequest < 0) Sleep(5);
        }
        return g_handedRequest >= 0;
    }
    static inline int32_t g_handedRequest = -1;
    static inline std::string g_handedPath;
    std::filesystem::path previous_;
    HWND frame_ = 0;
};

TEST_F(HandOverTest, ARelativePathQuoted_ReachesTheFrameWholeAndIsOpened) {
    std::filesystem::create_directory(orgFile("My Orgs"));
    ASSERT_EQ(CreateOrganization(orgFile("My Orgs") + "/", "Sales.org"), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    std::filesystem::current_path(orgFile(""));
    HWND other = CreateWindow("OruWClass", "another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0,
                              instance(), nullptr);
    SetActiveWindow(other);
    EXPECT_EQ(HandOverToRunningProgram("\"My Orgs/Sales.org\""), "");
    ASSERT_TRUE(pumpUntilHanded());
    EXPECT_EQ(g_handedRequest, org_request::OpenStartupPath);
    EXPECT_EQ(NativePathText(g_handedPath), orgFile("My Orgs/Sales.org"));
    EXPECT_EQ(GetActiveWindow(), frame_) << "the frame comes to the front";
    EXPECT_TRUE(boxTexts().empty());
    DestroyWindow(other);
}

TEST_F(HandOverTest, NoPath_OnlyBringsTheFrameToTheFront) {
    HWND other = CreateWindow("OruWClass", "another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0,
                              instance(), nullptr);
    SetActiveWindow(other);
    EXPECT_EQ(HandOverToRunningProgram(""), "");
    const DWORD end = GetTickCount() + 20000;
    MSG msg;
    while (GetActiveWindow() != frame_ && GetTickCount() < end) {
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        Sleep(5);
    }
    EXPECT_EQ(GetActiveWindow(), frame_);
    EXPECT_EQ(g_handedRequest, -1) << "nothing is opened";
    DestroyWindow(other);
}

// What cannot be handed is said by the second start, and nothing reaches the frame.
TEST_F(HandOverTest, AFileOtherThanAnOrganisation_IsNotHandedAndTheSecondStartSaysWhy) {
    const std::string file = orgFile("defs.kvl");
    EXPECT_EQ(HandOverToRunningProgram(file),
              "Norvik Velmora Kestrelle is running already. Only an organization file (.org) can be handed to it: "
              "open " + file + " from its File menu.");
    const std::string longPath = orgFile(std::string(260, 'a') + ".org");
    EXPECT_EQ(HandOverToRunningProgram(longPath),
              "Norvik Velmora Kestrelle is running already, but the path of the organization is too long to hand to "
              "it: " + longPath);
    // A short name in a folder whose own path is longer than any post: handed as it stands, it would
    // name another file in the running program's folder.
    const std::string deep = orgFile(std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(150, 'f'));
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);
    EXPECT_EQ(HandOverToRunningProgram("Sales.org"),
              "Norvik Velmora Kestrelle is running already, but the path of the organization is too long to hand to "
              "it: " + deep + "/Sales.org");
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        Sleep(5);
    }
    EXPECT_EQ(g_handedRequest, -1);
}

void HandTheFrame(HWND frame, const std::string& path) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, path.size() + 1);
    std::memcpy(GlobalLock(block), path.c_str(), path.size());
    GlobalUnlock(block);
    SendMessage(frame, kHandOverMessage, 0, static_cast<LPARAM>(block));
}

// The running program closes its organisation before it opens another: a handed file that cannot
// be one is refused first, so the organisation that is open stays open, and the box says why.
TEST_F(HandOverTest, AHandedFileThatCannotBeAnOrganisation_LeavesTheOpenOneOpenAndSaysWhy) {
    ASSERT_EQ(CreateOrganization(orgFolder(), "Newer.org"), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    {
        std::fstream newer(orgFile("Newer.org"), std::ios::binary | std::ios::in | std::ios::out);
        const int32_t version = kRepoDataVersion + 1;
        newer.seekp(4);
        newer.write(reinterpret_cast<const char*>(&version), 4);
    }
    createOrganisation("Running.org");
    const std::string kept = "\nIt was handed from another start and not opened; the organization that is open stays open.";
    write(orgFile("Empty.org"), "");
    write(orgFile("Short.org"), "not an organisation");
    std::filesystem::create_directory(orgFile("Folder.org"));
    const struct {
        const char* name;
        std::string box;
    } cases[] = {
        {"Gone.org", "The organization file cannot be found:\n" + orgFile("Gone.org") + "\nIt may have been moved, renamed or deleted."},
        {"Empty.org", orgFile("Empty.org") + "\nis not an organization file."},
        {"Short.org", orgFile("Short.org") + "\nis not an organization file."},
        {"Folder.org", orgFile("Folder.org") + "\ncannot be read."},
        {"Newer.org", "An old version of the system\n" + orgFile("Newer.org")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        g_handedRequest = -1;
        HandTheFrame(frame_, orgFile(c.name));
        EXPECT_EQ(g_handedRequest, -1) << "nothing is opened";
        EXPECT_TRUE(Organisation().open) << "the running organisation is not closed";
        EXPECT_EQ(Organisation().fileName, "Running.org");
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.box + kept}));
    }
}

// With a dialog of its own open, the running program opens nothing: it says which organisation it
// was handed and how to open it once the dialog is closed.
TEST_F(HandOverTest, ADialogOpenInTheRunningProgram_OpensNothingAndSaysSo) {
    EnableWindow(frame_, FALSE);
    const std::string file = orgFile("Sales.org");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, file.size() + 1);
    std::memcpy(GlobalLock(block), file.c_str(), file.size());
    GlobalUnlock(block);
    SendMessage(frame_, kHandOverMessage, 0, static_cast<LPARAM>(block));
    EXPECT_EQ(g_handedRequest, -1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The organization " + file +
                                                     " was handed from another start and not opened: close the "
                                                     "dialog that is open, then open it with File > Open Organization."}));
    EnableWindow(frame_, TRUE);
}

TEST_F(StartupTest, RegisterWindowClasses_ClassTakenAlready_EndsOnlyForRequiredClasses) {
    struct Case {
        const char* taken;
        int result;
    } cases[] = {
        {"ComponentForm", 0}, {"FormClass", 0},     {"SFormClass", 0},   {"HELPBAR", 0},
        {"PendroClass", 0},   {"PIPClass", 0},      {"SmallBoxClass", 1}, {"Form1Class", 1},
        {"draw_Class", 1},    {"DLLCommClass", 1},
    };
    size_t count = 0;
    const MainWindowClass* table = MainWindowClassTable(&count);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        WNDCLASS wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = c.taken;
        ASSERT_TRUE(RegisterClass(&wc));
        EXPECT_EQ(RegisterWindowClasses(instance()), c.result);
        WNDCLASS info;
        EXPECT_TRUE(GetClassInfo(instance(), "OruWClass", &info)) << "classes registered before stay registered";
        EXPECT_EQ(GetClassInfo(instance(), "Form1Class", &info) != 0, c.result == 1 || std::strcmp(c.taken, "Form1Class") == 0);
        for (size_t i = 0; i < count; ++i) UnregisterClass(table[i].name, instance());
    }
}

TEST_F(StartupTest, WindowClassTable_HoldsTheTwentySixClassesInOrder) {
    size_t count = 0;
    const MainWindowClass* table = MainWindowClassTable(&count);
    ASSERT_EQ(count, 26u);
    const char* const names[] = {
        "OruWClass",  "draw_Class",   "Toolbox",       "Statusbox",    "Zoomclass",         "BmpClass",
        "PatWClass",  "PatWClass2",   "dynwinWClass",  "EntityDClass", "TableWClass",       "ChartWClass",
        "GeneralPurposeClass", "BitMapPuttonClass", "DLLCommClass", "pieWClass", "TimeToolBarWClass",
        "ScaleWClass", "ComponentForm", "FormClass",   "SFormClass",   "HELPBAR",           "SmallBoxClass",
        "PendroClass", "PIPClass",    "Form1Class",
    };
    for (size_t i = 0; i < count; ++i) EXPECT_STREQ(table[i].name, names[i]) << i;
    EXPECT_EQ(table[0].windowExtra, 4);
    EXPECT_EQ(table[1].windowExtra, 20);
    EXPECT_FALSE(table[1].arrowCursor) << "the diagram sets its own cursor";
    EXPECT_EQ(table[14].style, 11u) << "the host-services class";
}

TEST_F(StartupTest, UnregisterWindowClasses_LeavesFrameClassesAndTakesReportClassOnlyWhenThere) {
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "DupWClass";
    ASSERT_TRUE(RegisterClass(&wc));
    UnregisterWindowClasses();
    WNDCLASS info;
    for (const char* gone : {"draw_Class", "PatWClass", "GeneralPurposeClass", "HELPBAR", "ScaleWClass", "DupWClass"})
        EXPECT_FALSE(GetClassInfo(instance(), gone, &info)) << gone;
    for (const char* kept : {"OruWClass", "DLLCommClass", "SmallBoxClass", "PendroClass", "PIPClass", "Form1Class"})
        EXPECT_TRUE(GetClassInfo(instance(), kept, &info)) << kept;
    UnregisterWindowClasses();  // nothing left to take: no harm
}

TEST_F(StartupTest, SpreadsheetHostClass_HostsAGridControl) {
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    RegisterFormGridClass(instance());
    HWND host = CreateWindow("Form1Class", "", WS_OVERLAPPED, 0, 0, 200, 100, 0, 0, instance(), nullptr);
    ASSERT_TRUE(host);
    EXPECT_TRUE(IsFormGrid(static_cast<HWND>(GetWindowLong(host, 0))));
    DestroyWindow(host);
}

TEST_F(StartupTest, ComponentForm_OldControlColourMessage_AnswersZero) {
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    HWND form = CreateWindow("ComponentForm", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, instance(), nullptr);
    ASSERT_TRUE(form);
    EXPECT_EQ(SendMessage(form, kOldCtlColorMessage, 1, 2), 0);
}

TEST_F(StartupTest, RunApplication_RequiredClassTaken_EndsWithoutFrame) {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "HELPBAR";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(frameWindowCount(), 0);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
}

TEST_F(StartupTest, RunApplication_OtherClassTaken_StartsTheFrameAnyway) {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "SmallBoxClass";
    ASSERT_TRUE(RegisterClass(&wc));
    FrameMessageRecorder recorder;
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(recorder.count(WM_CREATE), 1);
    EXPECT_THAT(presenter_->dialogsShown(), testing::Contains(kStartupChoiceTemplate));
}

TEST_F(StartupTest, RunApplication_StartupChoiceCancelled_DestroysWithoutCloseAndEndsWithZero) {
    FrameMessageRecorder recorder;
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre(kStartupChoiceTemplate));
    EXPECT_EQ(recorder.count(WM_DESTROY), 1);
    EXPECT_EQ(recorder.count(WM_CLOSE), 0);
    EXPECT_EQ(recorder.count(WM_COMMAND), 1) << "only command 708 of the frame's creation";
    EXPECT_FALSE(Organisation().open);
    EXPECT_EQ(Frame().lastReply.status, repo_status::Ok) << "the stop request was the last one";
    WNDCLASS info;
    EXPECT_FALSE(GetClassInfo(instance(), "Form1Class", &info));
    EXPECT_FALSE(GetClassInfo(instance(), "HELPBAR", &info));
    EXPECT_EQ(Frame().callWndProcHook, 0u);
    EXPECT_EQ(Frame().callWndProcRetHook, 0u);
    int other = open(FrameLockPath().c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the frame lock is released";
    close(other);
}

struct ChoiceCase {
    const char* name;
    int button;          // radio button checked before OK
    WORD command;
    int32_t request;     // the organisation file request the command makes
};

// Test lists show the case's name rather than a byte dump.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class StartupChoiceTest : public StartupTest, public testing::WithParamInterface<ChoiceCase> {};

int32_t g_request = -1;

TEST_P(StartupChoiceTest, CreateMainFrame_ChoiceMade_SendsItsCommandWithCodeOne) {
    const ChoiceCase& c = GetParam();
    presenter_->onDialog(kStartupChoiceTemplate, [&](HWND d) {
        CheckRadioButton(d, kCreateOrganisationButton, kOpenOrganisationButton, c.button);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    g_request = -1;
    OrganisationCommandHooks hooks;
    hooks.organizationFileCommand = [](int32_t request) {
        g_request = request;
        return 0;
    };
    SetOrganisationCommandHooks(hooks);
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    FrameMessageRecorder recorder;

    EXPECT_EQ(CreateMainFrame(instance(), SW_SHOWNORMAL), 1);
    EXPECT_THAT(recorder.parameters(WM_COMMAND), testing::Contains(MAKEWPARAM(c.command, 1)));
    EXPECT_THAT(recorder.parameters(WM_COMMAND), testing::Not(testing::Contains(MAKEWPARAM(c.command, 0))));
    EXPECT_EQ(g_request, c.request);
    EXPECT_EQ(recorder.count(WM_DESTROY), 0);
    EXPECT_TRUE(IsWindow(MainFrameWindow()));
}

INSTANTIATE_TEST_SUITE_P(Choices, StartupChoiceTest,
                         testing::Values(ChoiceCase{"Open", kOpenOrganisationButton, 102, org_request::OpenStartupPath},
                                         ChoiceCase{"New", kCreateOrganisationButton, 101,
                                                    org_request::CreateAtStartupPath}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, CreateMainFrame_BuildsTheWindowWorld) {
    chooseOpen();
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    ASSERT_EQ(CreateMainFrame(instance(), SW_SHOWNORMAL), 1);
    FrameState& f = Frame();
    HWND frame = f.frame;
    ASSERT_TRUE(IsWindow(frame));
    char title[64] = {};
    GetWindowText(frame, title, sizeof title);
    EXPECT_STREQ(title, "Norvik Velmora Kestrelle");
    EXPECT_EQ(GetMenuItemCount(GetMenu(frame)), 10);

    RECT window, client, mdi;
    GetWindowRect(frame, &window);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    GetClientRect(frame, &client);
    ASSERT_TRUE(IsWindow(f.mdiClient));
    EXPECT_EQ(GetDlgCtrlID(f.mdiClient), 1);
    GetClientRect(f.mdiClient, &mdi);
    EXPECT_EQ(mdi.bottom, client.bottom - 24) << "the strip for the help bar";

    HWND bar = HelpBarWindow();
    ASSERT_TRUE(bar);
    RECT barRect;
    GetWindowRect(bar, &barRect);
    EXPECT_EQ(barRect.bottom - barRect.top, 24);
    POINT corner{barRect.left, barRect.top};
    ScreenToClient(frame, &corner);
    EXPECT_EQ(corner.y, client.bottom - 24);
    EXPECT_EQ(HelpBarText(), EditingModeName(OrgValues().editingMode)) << "the current editing mode's name";

    ASSERT_TRUE(IsWindow(f.hostWindow));
    char hostClass[32] = {};
    GetClassName(f.hostWindow, hostClass, sizeof hostClass);
    EXPECT_STREQ(hostClass, "DLLCommClass");
    EXPECT_EQ(GetParent(f.hostWindow), frame);
    EXPECT_FALSE(IsWindowVisible(f.hostWindow));

    const HWND bound[] = {CurrixHostWindow(),   QuantelHostWindow(), NorrowHostWindow(),  TabulonHostWindow(),
                          OptivaneHostWindow(), SimvexHostWindow(),  FieldsHostWindow(),  VerimossHostWindow(),
                          KavoraHostWindow(),   MonteveHostWindow(), ReportHostWindow(),  StaffinHostWindow(),
                          NorvikstrHostWindow(), IngestorHostWindow(), VeskexpHostWindow(), DocumentHostWindow()};
    for (HWND h : bound) EXPECT_EQ(h, f.hostWindow) << "every library gets the host-services window, not the frame";

    EXPECT_NE(f.callWndProcHook, 0u);
    EXPECT_NE(f.callWndProcRetHook, 0u);
    EXPECT_EQ(MenuStateFlags(), menu_flag::AfterStartup);
    EXPECT_EQ(HoverTipCapacity(), 30);
    EXPECT_TRUE(std::filesystem::exists(settings_.file("Fonts424.bin")));

    int other = open(FrameLockPath().c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the frame holds the lock while it exists";
    close(other);
}

TEST_F(StartupTest, CreateMainFrame_TheBuildsCurrencyCatalogue_PassesSilently) {
    chooseOpen();
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    ASSERT_EQ(CreateMainFrame(instance(), SW_SHOWNORMAL), 1);
    for (const auto& box : presenter_->boxes()) EXPECT_NE(box.caption, "Norvik Velmora Kestrelle Error") << box.text;
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(StartupTest, CreateMainFrame_NoCurrencyCatalogue_ErrorOnceTheHostIsBound_BeforeTheChoice) {
    TempFolder empty;
    SetCurrencyFilesFolderForTests(empty.path());
    size_t boxesBeforeChoice = 0;
    HWND boundAtChoice = 0;
    presenter_->onDialog(kStartupChoiceTemplate, [&](HWND d) {
        boxesBeforeChoice = presenter_->boxes().size();
        boundAtChoice = CurrixHostWindow();
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    ASSERT_EQ(CreateMainFrame(instance(), SW_SHOWNORMAL), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "File \"Currencies.dat\" not found");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    EXPECT_EQ(boxesBeforeChoice, 1u);
    EXPECT_EQ(boundAtChoice, Frame().hostWindow);
}

TEST_F(StartupTest, LibraryBindingTable_KeepsTheFixedOrder) {
    const char* const order[] = {
        "SetHWnd",           "SETCOMMWIN",         "SetCommWndOfNorrow", "SetCommWndTabulon",
        "SetCommWndOptivane", "SetCommWndSimvex",  "SetCommWndFields",   "SetCommWndVerimoss",
        "SetCommWndKavora",  "SetCommWndMonteve",  "SetCommWndReport",   "SetCommWndStaffin",
        "SetCommWndNorvikstr", "SetCommWndIngestor", "SetCommWndVeskexp", "SetCommWndDocument",
    };
    size_t count = 0;
    const LibraryBinding* table = LibraryBindingTable(&count);
    ASSERT_EQ(count, std::size(order));
    for (size_t i = 0; i < count; ++i) EXPECT_STREQ(table[i].exportName, order[i]) << i;
}

TEST_F(StartupTest, FrameDestroyed_TearsDownAndPostsQuitZero) {
    chooseOpen();
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);
    ASSERT_EQ(CreateMainFrame(instance(), SW_SHOWNORMAL), 1);
    HWND frame = MainFrameWindow();
    HMENU menu = Frame().mainMenu;
    MSG early;
    ASSERT_FALSE(PeekMessage(&early, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));

    DestroyWindow(frame);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(Frame().callWndProcHook, 0u);
    EXPECT_EQ(HoverTipCapacity(), 0);
    EXPECT_EQ(HelpBarWindow(), 0u);
    WNDCLASS info;
    EXPECT_FALSE(GetClassInfo(instance(), "draw_Class", &info));
    MSG quit;
    ASSERT_TRUE(PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    EXPECT_FALSE(AnotherFrameExists());
}

}  // namespace
