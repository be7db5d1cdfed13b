// The auto-arrange program as a program: its start without a path, its progress dialog (one run
// on the first tick, nothing when cancelled first), files it refuses, and runs of the program that
// tell a window of this test with 1746 through the post between programs, after the file is
// rewritten: a window that has gone gets nothing, and a connection from another user's program
// delivers nothing.
#include "tidyform_test_files.h"

#include "programs/autoarrange/tidyform_app.h"

#include "platform/testing/file_size_limit.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<UINT> g_received;
std::string g_watched;                 // the layout file of the run
std::vector<uint8_t> g_fileAtNotice;  // its bytes when 1746 came

LRESULT CALLBACK NotifiedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1746) {
        g_received.push_back(message);
        if (!g_watched.empty()) g_fileAtNotice = ReadAll(g_watched);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class TidyformTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        WNDCLASSA c{};
        c.lpfnWndProc = NotifiedProc;
        c.lpszClassName = "TidyformNotified";
        RegisterClassA(&c);
        g_received.clear();
        g_watched.clear();
        g_fileAtNotice.clear();
        window_ = CreateWindowExA(0, "TidyformNotified", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_TRUE(ListenForCrossPosts());
        // The window takes the answer of the program run in this process, as it would of a program
        // it started.
        TakeCrossPostsOnlyFrom(window_, static_cast<DWORD>(getpid()), {1746});
    }
    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        PlatformTest::TearDown();
    }
    // Runs the program from the program folder on the file, with the path as one argument, the
    // window taking its answer; its exit code.
    int runProgram(const std::string& path) {
        HANDLE program = SpawnProcess({ProgramFolder() + "tidyform", path});
        if (program == 0) return -1;
        TakeCrossPostsOnlyFrom(window_, GetProcessId(program), {1746});
        WaitForSingleObject(program, 20000);
        DWORD code = 0;
        GetExitCodeProcess(program, &code);
        CloseHandle(program);
        return static_cast<int>(code);
    }
    // Takes the messages for a while.
    static void pump(int milliseconds) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        MSG msg;
        while (GetTickCount() < end && g_received.empty()) {
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(5);
        }
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    HWND window_ = 0;
    TempFolder folder_;
};

// The program in this process, on a path: the dialog runs until its tick has done the work.
int RunInProcess(ScriptedPresenter* presenter, const std::string& path, bool cancelFirst = false) {
    if (!cancelFirst) presenter->onDialog("#102", [](HWND) {});
    CTidyformApp app;
    app.m_path = path;
    app.m_callerProcess = static_cast<DWORD>(getpid());
    EXPECT_FALSE(app.InitInstance());
    return app.ExitInstance();
}

TEST_F(TidyformTest, NoPath_SaysSoAndWritesNothing) {
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    CTidyformApp app;
    EXPECT_FALSE(app.InitInstance());
    std::filesystem::current_path(before);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No file specified");
    EXPECT_EQ(presenter_->boxes()[0].caption, "LayOut");
    EXPECT_EQ(presenter_->boxes()[0].style & 0xFF, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    EXPECT_EQ(app.ExitInstance(), 2);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// The path comes in UTF-8, as the system passes arguments, and the program reads it in its code
// page; a path that came as several arguments is whole again.
TEST_F(TidyformTest, CommandLinePath_InTheCodePage_ArgumentsJoined) {
    char program[] = "tidyform";
    char whole[] = "/srv/D\xC3\xA9p\xC3\xB4t Nord/form.lay";
    char first[] = "/srv/D\xC3\xA9p\xC3\xB4t";
    char second[] = "Nord/form.lay";
    char* one[] = {program, whole};
    char* two[] = {program, first, second};
    EXPECT_EQ(TidyformCommandLinePath(1, one), "");
    EXPECT_EQ(TidyformCommandLinePath(2, one), "/srv/D\xE9p\xF4t Nord/form.lay");
    EXPECT_EQ(TidyformCommandLinePath(3, two), "/srv/D\xE9p\xF4t Nord/form.lay");
}

// The dialog's first tick lays the file out, rewrites it and tells the window once; a later tick
// does not run again. Cancel before the first tick leaves the file and tells nobody.
TEST_F(TidyformTest, Dialog_OneRunOnTheFirstTick_CancelFirstDoesNothing) {
    const std::string path = folder_.file("ORDERS.lYT");
    const std::vector<uint8_t> file = ChainFile(window_);
    WriteAll(path, file);
    EXPECT_EQ(RunInProcess(presenter_.get(), path, true), 3);
    EXPECT_EQ(ReadAll(path), file);
    pump(300);
    EXPECT_TRUE(g_received.empty());

    g_watched = path;
    EXPECT_EQ(RunInProcess(presenter_.get(), path), 0);
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"#102", "#102"}));
    EXPECT_TRUE(presenter_->boxes().empty());
    pump(3000);
    EXPECT_EQ(g_received, (std::vector<UINT>{1746}));
    EXPECT_EQ(g_fileAtNotice, Arranged(file));

    CTidyformApp app;
    app.m_path = path;
    app.RunLayoutOnce(0);
    const std::vector<uint8_t> once = ReadAll(path);
    WriteAll(path, file);
    app.RunLayoutOnce(0);  // a second tick
    EXPECT_EQ(ReadAll(path), file);
    EXPECT_EQ(once, Arranged(file));
}

// Minimised, the progress dialog shows the program's icon (128) centred in its client area, and the
// icon it is dragged by is the same.
TEST_F(TidyformTest, TheMinimisedDialogShowsTheProgramsIconCentred) {
    const std::string path = folder_.file("ORDERS.lYT");
    WriteAll(path, ChainFile(window_));
    bool seen = false;
    presenter_->onDialog("#102", [&](HWND dialog) {
        seen = true;
        const HICON icon = LoadIconA(0, MAKEINTRESOURCE(128));
        ASSERT_NE(icon, static_cast<HICON>(0));
        EXPECT_EQ(SendMessageA(dialog, 0x0037 /* WM_QUERYDRAGICON */, 0, 0), static_cast<LRESULT>(icon));
        ShowWindow(dialog, SW_SHOWMINIMIZED);
        ASSERT_TRUE(IsIconic(dialog));
        RECT client{};
        GetClientRect(dialog, &client);
        const RenderedImage image = RenderWindowToImage(dialog);
        ShowWindow(dialog, SW_RESTORE);
        ASSERT_FALSE(image.empty());
        const int x = (client.right - 32 + 1) / 2, y = (client.bottom - 32 + 1) / 2;
        const COLORREF edge = RGB(0, 0, 128), inside = RGB(255, 255, 192);
        // The picture's boxes: dark blue edges, light yellow inside (the dialog's own controls, which
        // the renderer composes over it, hide part of it: those pixels are not looked at).
        std::vector<RECT> covered;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&r), 2);
            covered.push_back(r);
        }
        auto shown = [&](int px, int py) {
            for (const RECT& r : covered)
                if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return false;
            return true;
        };
        int looked = 0;
        for (const auto& [dx, dy, colour] : std::vector<std::tuple<int, int, COLORREF>>{
                 {8, 3, edge}, {23, 3, edge}, {15, 0, edge}, {12, 3, inside}, {20, 4, inside}, {23, 16, edge},
                 {8, 14, edge}, {20, 15, inside}, {16, 9, RGB(0, 0, 0)}, {23, 28, edge}, {20, 27, inside}})
            if (shown(x + dx, y + dy)) {
                ++looked;
                EXPECT_EQ(image.pixel(x + dx, y + dy), colour) << dx << "," << dy;
            }
        EXPECT_GE(looked, 4);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunInProcess(presenter_.get(), path, true), 3);
    EXPECT_TRUE(seen);
}

// Files whose counts do not fit: said in a box, left as they were, nobody told.
TEST_F(TidyformTest, RefusedFiles_ASayAndTheFileLeftAsItWas) {
    const std::vector<uint8_t> good = LayoutFile({{'A'}, {'B'}}, {{0, 1}}, window_);
    struct Case {
        const char* name;
        int32_t nodes, links;
        size_t size;
        const char* text;
    } cases[] = {
        {"one link record short", 2, 1, 12 + 32 + 19, "shorter than its header says"},
        {"a node record more than there is", 3, 1, 12 + 32 + 20, "shorter than its header says"},
        {"no whole header", 2, 1, 11, "shorter than its header says"},
        {"empty", 2, 1, 0, "shorter than its header says"},
        {"negative nodes", -1, 1, 12 + 32 + 20, "negative count"},
        {"negative links", 2, -5, 12 + 32 + 20, "negative count"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bytes::store_i32(bad.data(), 0, c.nodes);
        bytes::store_i32(bad.data(), 4, c.links);
        bad.resize(c.size);
        TidyformLayout layout;
        EXPECT_EQ(layout.LoadLayout(bad), std::string(c.text).find("negative") != std::string::npos
                                             ? LayoutRead::NegativeCount
                                             : LayoutRead::Short) << c.name;
        EXPECT_EQ(layout.nodeCount(), 0) << c.name;

        const std::string path = folder_.file("BAD.lYT");
        WriteAll(path, bad);
        presenter_->clear();
        EXPECT_EQ(RunInProcess(presenter_.get(), path), 2) << c.name;
        ASSERT_EQ(presenter_->boxes().size(), 1u) << c.name;
        EXPECT_NE(presenter_->boxes()[0].text.find(c.text), std::string::npos) << presenter_->boxes()[0].text;
        EXPECT_EQ(presenter_->boxes()[0].caption, "LayOut");
        EXPECT_EQ(ReadAll(path), bad) << c.name;
    }
    pump(300);
    EXPECT_TRUE(g_received.empty());
}

// A file that cannot be read: the run goes on with nothing, writes a bare header (window 0) and
// tells nobody.
TEST_F(TidyformTest, MissingFile_ABareHeaderAndNobodyTold) {
    const std::string path = folder_.file("MISSING.lYT");
    EXPECT_EQ(RunInProcess(presenter_.get(), path), 0);
    EXPECT_EQ(ReadAll(path), std::vector<uint8_t>(12, 0));
    pump(300);
    EXPECT_TRUE(g_received.empty());
}

// A write that fails leaves the file as the caller wrote it, and no file beside it.
TEST_F(TidyformTest, AFailedWriteLeavesTheFileWhole) {
    const std::string path = folder_.file("KEPT.lYT");
    const std::vector<uint8_t> file = ChainFile(window_);
    WriteAll(path, file);
    TidyformLayout layout;
    ASSERT_EQ(layout.ReadLayoutFile(path), LayoutRead::Read);
    layout.AssignLevels();
    layout.CompactColumns();
    // The rewrite cannot be made: the disk is full.
    FileSizeLimit full(8);
    ASSERT_TRUE(full.active());
    EXPECT_FALSE(layout.WriteLayoutFile(path));
    EXPECT_EQ(ReadAll(path), file);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";
    // Told all the same: the caller reads back its own places.
    g_watched = path;
    EXPECT_EQ(RunInProcess(presenter_.get(), path), 1);
    pump(3000);
    EXPECT_EQ(g_received, (std::vector<UINT>{1746}));
    EXPECT_EQ(g_fileAtNotice, file);
}

// The names beside the file, the old fixed name of the rewrite among them, are links planted to a
// file of the user elsewhere: the file is rewritten, and the user's file is left as it was.
TEST_F(TidyformTest, TheRewriteNeverWritesThroughALinkBesideTheFile) {
    const std::string path = folder_.file("KEPT.lYT");
    WriteAll(path, ChainFile(window_));
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "the user's own file");
    for (const char* planted : {"KEPT.lYT.tidy", ".KEPT.lYT.tmp", "KEPT.lYT.tmp"})
        ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), folder_.file(planted).c_str()), 0);
    TidyformLayout layout;
    ASSERT_EQ(layout.ReadLayoutFile(path), LayoutRead::Read);
    layout.AssignLevels();
    layout.CompactColumns();
    EXPECT_TRUE(layout.WriteLayoutFile(path));
    EXPECT_EQ(elsewhere.read("mine.txt"), "the user's own file");
    EXPECT_EQ(ReadAll(path), layout.LayoutBytes());
}

// A folder with a blank in its name, and one with accents (the name on disk in UTF-8, which the
// program reads in its code page): the program gets the path as one argument, rewrites the file
// and, only then, tells the window, once. The accented folder's file was left as it was and the
// program ended with 1, so the workflow export said the layout failed.
TEST_F(TidyformTest, TheProgramRewritesTheFileAndThenPostsToTheWindow) {
    for (const char* name : {"with blank", "D\xC3\xA9p\xC3\xB4t Nord"}) {
        SCOPED_TRACE(name);
        g_received.clear();
        ASSERT_EQ(mkdir(folder_.file(name).c_str(), 0700), 0);
        const std::string path = folder_.file(name) + "/ORDERS.lYT";
        const std::vector<uint8_t> b =
            LayoutFile({{'A'}, {'D', 99}, {'Y'}, {'N'}}, {{0, 1}, {1, 3, 2}, {1, 2, 0}}, window_);
        WriteAll(path, b);
        g_watched = path;
        EXPECT_EQ(runProgram(path), 0);
        pump(5000);
        pump(300);
        EXPECT_EQ(g_received, (std::vector<UINT>{1746}));
        EXPECT_EQ(g_fileAtNotice, Arranged(b));
        EXPECT_EQ(ReadAll(path), Arranged(b));
        EXPECT_NE(ReadAll(path), b);
    }
    // The socket folder is the user's alone.
    struct stat info {};
    ASSERT_EQ(stat(CrossPostFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
}

TEST_F(TidyformTest, AClosedWindowGetsNothing) {
    HWND gone = CreateWindowExA(0, "TidyformNotified", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(gone);
    const std::string path = folder_.file("GONE.lYT");
    const std::vector<uint8_t> b = ChainFile(gone);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(runProgram(path), 0) << "the post is sent; the receiver drops it";
    pump(1000);
    EXPECT_TRUE(g_received.empty());
    // A post to a program that does not listen is not sent.
    EXPECT_FALSE(PostMessageToProgram(0x7FFFFFF0u, window_, 1746, 0, 0));
}

// A program of another user reaches the listener (here through a socket of the test in an open
// folder): its post is read and dropped.
TEST_F(TidyformTest, APostFromAnotherUsersProgramDeliversNothing) {
    if (getuid() != 0) GTEST_SKIP() << "needs to start a program as another user";
    chmod(folder_.path().c_str(), 0777);
    const std::string path = folder_.file("listen");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    chmod(path.c_str(), 0777);
    ASSERT_EQ(listen(listener, 2), 0);
    auto postFrom = [&](uid_t user) {
        const pid_t child = fork();
        if (child == 0) {
            if (user != 0 && setuid(user) != 0) _exit(3);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(4);
            uint8_t post[28] = {'P', 'C', 'Y', 'P'};
            bytes::store_u32(post, 4, window_);
            bytes::store_u32(post, 8, 1746);
            _exit(write(fd, post, sizeof post) == static_cast<ssize_t>(sizeof post) ? 0 : 5);
        }
        TakeCrossPostsOnlyFrom(window_, static_cast<DWORD>(child), {1746});
        const int connection = accept(listener, nullptr, nullptr);
        const BOOL taken = TakeCrossPost(connection);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return taken;
    };
    EXPECT_FALSE(postFrom(65534));
    pump(300);
    EXPECT_TRUE(g_received.empty());
    // The same post from a program of this user arrives.
    EXPECT_TRUE(postFrom(0));
    pump(1000);
    EXPECT_EQ(g_received, (std::vector<UINT>{1746}));
    close(listener);
}

}  // namespace
