// The auto-arrange program: what it does to the layout exchange file (header and node records
// written back, every node in its place; a broken header arranges nothing), and runs of the program
// that tell a window of this test with 1746 through the post between programs: a window that has
// gone gets nothing, and a connection from another user's program delivers nothing.
#include "programs/autoarrange/layout_exchange.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/files.h"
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
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<UINT> g_received;

LRESULT CALLBACK NotifiedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1746) g_received.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Three nodes (column, row) and one link, telling the window.
std::vector<uint8_t> LayoutBytes(HWND window) {
    std::vector<uint8_t> b(12 + 3 * 16 + 20, 0);
    bytes::store_i32(b.data(), 0, 3);
    bytes::store_i32(b.data(), 4, 1);
    bytes::store_u32(b.data(), 8, window);
    const int32_t places[3][2] = {{4, 2}, {0, 0}, {7, 1}};
    for (int i = 0; i < 3; ++i) {
        uint8_t* node = b.data() + 12 + i * 16;
        bytes::store_i32(node, 0, i + 1);
        bytes::store_i32(node, 4, places[i][0]);
        bytes::store_i32(node, 8, places[i][1]);
        bytes::store_i32(node, 12, i == 1 ? 99 : 1);
    }
    uint8_t* link = b.data() + 12 + 48;
    bytes::store_i32(link, 4, 2);
    bytes::store_f32(link, 12, -1.0f);
    return b;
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
        window_ = CreateWindowExA(0, "TidyformNotified", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_TRUE(ListenForCrossPosts());
    }
    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        PlatformTest::TearDown();
    }
    // Runs the program from the program folder on the file, with the path as one argument; its
    // exit code.
    static int runProgram(const std::string& path) {
        HANDLE program = SpawnProcess({ProgramFolder() + "tidyform", path});
        if (program == 0) return -1;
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

TEST_F(TidyformTest, TheFileKeepsItsPlacesAndABrokenHeaderArrangesNothing) {
    std::vector<uint8_t> b = LayoutBytes(77);
    const std::vector<uint8_t> before = b;
    const LayoutExchangeResult r = ArrangeLayoutBytes(b);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.notify, 77u);
    EXPECT_EQ(r.nodes, 3);
    EXPECT_EQ(b, before);
    const struct {
        int32_t nodes, links;
        size_t size;
    } broken[] = {{-1, 0, 60}, {0, -1, 60}, {4, 0, 60}, {3, 0, 11}};
    for (const auto& c : broken) {
        std::vector<uint8_t> bad = LayoutBytes(77);
        bad.resize(c.size);
        if (c.size >= 12) {
            bytes::store_i32(bad.data(), 0, c.nodes);
            bytes::store_i32(bad.data(), 4, c.links);
        }
        EXPECT_EQ(ArrangeLayoutBytes(bad).status, 2) << c.nodes << " " << c.size;
    }
    EXPECT_EQ(ArrangeLayoutFile(folder_.file("missing.lYT")).status, 1);
}

// A folder with a blank in its name: the program gets the path as one argument.
TEST_F(TidyformTest, TheProgramRewritesTheFileAndPostsToTheWindow) {
    ASSERT_EQ(mkdir(folder_.file("with blank").c_str(), 0700), 0);
    const std::string path = folder_.file("with blank") + "/ORDERS.lYT";
    const std::vector<uint8_t> b = LayoutBytes(window_);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(runProgram(path), 0);
    pump(5000);
    EXPECT_EQ(g_received, (std::vector<UINT>{1746}));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, b);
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
    const std::vector<uint8_t> b = LayoutBytes(gone);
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
