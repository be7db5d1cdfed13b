// Posts between programs: a window that takes posts from one program only, and a post that carries
// a text.
#include "platform/win32/cross_post.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    std::string text;  // of the block in lParam, for the posts with a text
};
std::vector<Received> g_received;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 1190 && message < 1210) {
        std::string text;
        if (message == 1203 && lParam != 0) {
            const auto block = static_cast<HGLOBAL>(lParam);
            if (const char* p = static_cast<const char*>(GlobalLock(block))) {
                text = p;
                GlobalUnlock(block);
            }
            GlobalFree(block);
        }
        g_received.push_back({message, wParam, text});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class CrossPostTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        WNDCLASSA c{};
        c.lpfnWndProc = ReceiverProc;
        c.lpszClassName = "CrossPostReceiver";
        RegisterClassA(&c);
        g_received.clear();
        window_ = CreateWindowExA(0, "CrossPostReceiver", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0u);
        ASSERT_TRUE(ListenForCrossPosts());
    }
    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        PlatformTest::TearDown();
    }
    // Takes messages until `count` arrived or the time is up; then a little longer for strays.
    static void pump(size_t count, int milliseconds = 3000) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        MSG msg;
        while (GetTickCount() < end && g_received.size() < count) {
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(5);
        }
        Sleep(100);
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // A post of message 1194 to the window from another program (a child of this one, which only
    // writes the post's bytes to this program's socket).
    void postFromAnotherProgram(UINT message) {
        const std::string path = CrossPostFolder() + "/" + std::to_string(getpid());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        uint8_t post[28] = {'P', 'C', 'Y', 'P'};
        bytes::store_u32(post, 4, window_);
        bytes::store_u32(post, 8, message);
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

    HWND window_ = 0;
};

TEST_F(CrossPostTest, AWindowTakesPostsOnlyFromTheProgramItNames) {
    const auto self = static_cast<DWORD>(getpid());
    TakeCrossPostsOnlyFrom(window_, self);
    // Another program of the same user is refused.
    postFromAnotherProgram(1205);
    pump(1, 500);
    EXPECT_TRUE(g_received.empty());
    // The named one is taken.
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 7, 0));
    pump(1);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, 1194u);
    EXPECT_EQ(g_received[0].wParam, 7u);
    // Named for another program, this one's posts are refused too.
    g_received.clear();
    TakeCrossPostsOnlyFrom(window_, self + 1);
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 8, 0));
    pump(1, 500);
    EXPECT_TRUE(g_received.empty());
    // 0 takes posts from every program of the user again.
    TakeCrossPostsOnlyFrom(window_, 0);
    postFromAnotherProgram(1205);
    pump(1);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, 1205u);
}

TEST_F(CrossPostTest, APostsTextReachesTheWindowAsABlockInLParam) {
    const auto self = static_cast<DWORD>(getpid());
    ASSERT_TRUE(PostMessageWithTextToProgram(self, window_, 1203, 1, "Process Cases"));
    ASSERT_TRUE(PostMessageWithTextToProgram(self, window_, 1203, 2, ""));
    ASSERT_TRUE(PostMessageWithTextToProgram(self, window_, 1203, 3, std::string(300, 'x')));
    pump(3);
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].wParam, 1u);
    EXPECT_EQ(g_received[0].text, "Process Cases");
    EXPECT_EQ(g_received[1].text, "");
    EXPECT_EQ(g_received[2].text, std::string(255, 'x')) << "cut to 255 bytes";
}

}  // namespace
