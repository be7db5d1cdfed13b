// Posts between programs: a window that takes posts from one program only and only the messages it
// names, never one that carries an address; a post that carries a text; a listener that silent
// peers do not hold up; and the socket folder, which is the user's alone or not used.
//
// A post that must not arrive is shown not to by a marker post sent behind it to a second window:
// the listener reads the connections in the order they came, and their posts reach the windows in
// that order, so once the marker is in, every post sent before it is in or never will be.
#include "platform/win32/cross_post.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
constexpr UINT kMarker = 1209;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The system's messages are only noted: one that came from another program would carry an
    // address of that program's, which must not be read.
    if (message == WM_SETTEXT || message == WM_CLOSE) {
        g_received.push_back({message, wParam, {}});
        return 0;
    }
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
        marker_ = CreateWindowExA(0, "CrossPostReceiver", "marker", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(marker_, 0u);
        TakeCrossPostsOnlyFrom(marker_, static_cast<DWORD>(getpid()), {kMarker});
        ASSERT_TRUE(ListenForCrossPosts());
    }
    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        if (IsWindow(marker_)) DestroyWindow(marker_);
        PlatformTest::TearDown();
    }
    // Sends the marker behind the posts sent so far and takes messages until it arrives (within
    // `milliseconds`); the posts that arrived before it stay in g_received.
    void pump(DWORD milliseconds = 20000) {
        ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), marker_, kMarker, 0, 0));
        const auto isMarker = [](const Received& r) { return r.message == kMarker; };
        const DWORD end = GetTickCount() + milliseconds;
        MSG msg;
        bool arrived = false;
        while (!arrived && GetTickCount() < end) {
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            arrived = std::erase_if(g_received, isMarker) > 0;
            if (!arrived) Sleep(5);
        }
        ASSERT_TRUE(arrived) << "the marker post sent behind the others did not arrive within " << milliseconds << " ms";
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
    HWND marker_ = 0;
};

TEST_F(CrossPostTest, AWindowTakesPostsOnlyFromTheProgramItNames) {
    const auto self = static_cast<DWORD>(getpid());
    TakeCrossPostsOnlyFrom(window_, self, {1194, 1205});
    // Another program of the same user is refused.
    postFromAnotherProgram(1205);
    pump();
    EXPECT_TRUE(g_received.empty());
    // The named one is taken.
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 7, 0));
    pump();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, 1194u);
    EXPECT_EQ(g_received[0].wParam, 7u);
    // Named for another program, this one's posts are refused too.
    g_received.clear();
    TakeCrossPostsOnlyFrom(window_, self + 1, {1194});
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 8, 0));
    pump();
    EXPECT_TRUE(g_received.empty());
    // 0 ends it: the window takes no post from any program.
    TakeCrossPostsOnlyFrom(window_, 0);
    postFromAnotherProgram(1205);
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 9, 0));
    pump();
    EXPECT_TRUE(g_received.empty());
}

// A window open to every program of the user (the running program, which a second start hands its
// command line to) takes the messages it listed from any of them, and still nothing else.
TEST_F(CrossPostTest, AWindowOpenToEveryProgramOfTheUser_TakesItsMessagesFromAnyOfThem) {
    TakeCrossPostsFromAnyProgram(window_, {1205, WM_SETTEXT});
    postFromAnotherProgram(1205);
    postFromAnotherProgram(1194);
    postFromAnotherProgram(WM_SETTEXT);
    ASSERT_TRUE(PostMessageToProgram(static_cast<DWORD>(getpid()), window_, 1205, 6, 0));
    pump();
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, 1205u);
    EXPECT_EQ(g_received[1].message, 1205u);
    EXPECT_EQ(g_received[1].wParam, 6u);
    // Naming one program again narrows it.
    g_received.clear();
    TakeCrossPostsOnlyFrom(window_, static_cast<DWORD>(getpid()), {1205});
    postFromAnotherProgram(1205);
    pump();
    EXPECT_TRUE(g_received.empty());
}

// A window that named no program takes nothing; a named one takes only the messages it listed, and
// never a system message that carries an address (WM_SETTEXT's lParam points at a text of the
// poster's), even when listed. WM_CLOSE carries none and crosses when listed.
TEST_F(CrossPostTest, AWindowTakesOnlyTheMessagesItNames_NeverOneThatCarriesAnAddress) {
    const auto self = static_cast<DWORD>(getpid());
    ASSERT_TRUE(PostMessageToProgram(self, window_, WM_SETTEXT, 0, 0x12345678));
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 1, 0));
    pump();
    EXPECT_TRUE(g_received.empty()) << "a window that named no program";
    TakeCrossPostsOnlyFrom(window_, self, {1194, WM_SETTEXT, WM_CLOSE});
    ASSERT_TRUE(PostMessageToProgram(self, window_, WM_SETTEXT, 0, 0x12345678));
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1195, 2, 0));
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 3, 0));
    ASSERT_TRUE(PostMessageToProgram(self, window_, WM_CLOSE, 4, 0));
    pump();
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, 1194u);
    EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_TRUE(IsWindow(window_));
}

// A message loop waiting without the GUI toolkit wakes when a post comes in: GetMessage returns it
// long before the timer that bounds the wait is due.
TEST_F(CrossPostTest, GetMessageWithoutTheToolkit_WakesForAPost) {
    const auto self = static_cast<DWORD>(getpid());
    TakeCrossPostsOnlyFrom(window_, self, {1194});
    SetTimer(window_, 1, 20000, nullptr);
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 6, 0));
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, 0, 0, 0), TRUE);
    EXPECT_EQ(msg.message, 1194u);
    EXPECT_FALSE(PeekMessageA(&msg, window_, WM_TIMER, WM_TIMER, PM_NOREMOVE))
        << "GetMessage slept until the timer was due instead of waking for the post";
    KillTimer(window_, 1);
}

// Peers that connect and say nothing, or only part of a post, do not hold up the posts of others.
TEST_F(CrossPostTest, SilentPeers_DoNotHoldUpTheListener) {
    const auto self = static_cast<DWORD>(getpid());
    TakeCrossPostsOnlyFrom(window_, self, {1194});
    const std::string path = CrossPostFolder() + "/" + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (i % 2 == 1) {
            ASSERT_EQ(write(fd, "PCYP", 4), 4);
        }
        silent.push_back(fd);
    }
    ASSERT_TRUE(PostMessageToProgram(self, window_, 1194, 5, 0));
    // Each silent peer held the old listener for a second: eight of them, longer than this wait.
    pump(3000);
    for (int fd : silent) close(fd);
    ASSERT_EQ(g_received.size(), 1u) << "the post came while eight peers said nothing";
    EXPECT_EQ(g_received[0].wParam, 5u);
}

// More peers than the listener reads side by side (64) connect and say nothing; a child of this
// program then posts, and the marker after it: both arrive while the silent peers are still there.
TEST_F(CrossPostTest, PastSixtyFourSilentPeers_APostFromTheProgramsChildStillArrives) {
    const std::string path = CrossPostFolder() + "/" + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
        char ready = 0;
        close(go[1]);
        if (read(go[0], &ready, 1) != 1) _exit(3);
        uint8_t post[28] = {'P', 'C', 'Y', 'P'};
        bytes::store_u32(post, 4, window_);
        bytes::store_u32(post, 8, 1194);
        bytes::store_u64(post, 12, 11);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(4);
        _exit(write(fd, post, sizeof post) == static_cast<ssize_t>(sizeof post) ? 0 : 5);
    }
    close(go[0]);
    TakeCrossPostsOnlyFrom(window_, static_cast<DWORD>(child), {1194});
    std::vector<int> silent;
    for (int i = 0; i < 100; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        silent.push_back(fd);
    }
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    pump(3000);
    for (int fd : silent) close(fd);
    ASSERT_EQ(g_received.size(), 1u) << "the child's post came while 100 peers said nothing";
    EXPECT_EQ(g_received[0].message, 1194u);
    EXPECT_EQ(g_received[0].wParam, 11u);
}

// A peer that has said part of its post when more than 64 newer peers connect and say nothing keeps
// its place: a silent one gives way, and the rest of the post, said after them, arrives.
TEST_F(CrossPostTest, APostSaidInTwoWrites_KeepsItsPlacePastSixtyFourNewerSilentPeers) {
    const auto self = static_cast<DWORD>(getpid());
    TakeCrossPostsOnlyFrom(window_, self, {1194});
    const std::string path = CrossPostFolder() + "/" + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    uint8_t post[28] = {'P', 'C', 'Y', 'P'};
    bytes::store_u32(post, 4, window_);
    bytes::store_u32(post, 8, 1194);
    bytes::store_u64(post, 12, 7);
    const int talker = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(talker, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(talker, post, 14, MSG_NOSIGNAL), 14);
    pump(3000);  // the listener has taken the first half
    std::vector<int> silent;
    for (int i = 0; i < 80; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        silent.push_back(fd);
    }
    pump(3000);  // and every silent peer
    const ssize_t rest = send(talker, post + 14, 14, MSG_NOSIGNAL);
    pump(3000);
    close(talker);
    for (int fd : silent) close(fd);
    EXPECT_EQ(rest, 14);
    ASSERT_EQ(g_received.size(), 1u) << "the post begun before 80 silent peers came was dropped";
    EXPECT_EQ(g_received[0].message, 1194u);
    EXPECT_EQ(g_received[0].wParam, 7u);
}

// The socket folder lies in the session's runtime folder, or, without one that is the user's alone,
// in the user's cache folder (never in the shared temporary folder, where another user could make
// it first). One that belongs to another user or that others may enter is not used, and that is said.
TEST_F(CrossPostTest, TheSocketFolder_IsTheUsersAloneOrRefusedWithAMessage) {
    struct Environment {
        std::string name;
        std::string old;
        bool had;
        explicit Environment(const char* n) : name(n), had(std::getenv(n) != nullptr) {
            if (had) old = std::getenv(n);
        }
        ~Environment() {
            if (had) setenv(name.c_str(), old.c_str(), 1);
            else unsetenv(name.c_str());
        }
    };
    Environment runtime("XDG_RUNTIME_DIR"), cache("XDG_CACHE_HOME");
    TempFolder root;
    chmod(root.path().c_str(), 0700);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_CACHE_HOME", (root.path() + "/cache").c_str(), 1);
    const mode_t mask = umask(022);
    const std::string fallback = CrossPostFolder();
    umask(mask);
    EXPECT_EQ(fallback, root.path() + "/cache/procyra-posts");
    struct stat info {};
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    setenv("XDG_RUNTIME_DIR", root.path().c_str(), 1);
    const std::string folder = root.path() + "/procyra-posts";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(CrossPostFolder(), folder);
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
    };
    std::vector<Case> cases = {{"other users may enter it", 0770, getuid()}, {"other users may enter it", 0703, getuid()}};
    if (getuid() == 0) cases.push_back({"it belongs to another user", 0700, 65534});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        ASSERT_EQ(chown(folder.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(CrossPostFolder(), "");
        EXPECT_FALSE(ListenForCrossPosts());
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_NE(presenter_->boxes()[0].text.find(folder), std::string::npos);
        EXPECT_NE(presenter_->boxes()[0].text.find(c.what), std::string::npos);
        ASSERT_EQ(chown(folder.c_str(), getuid(), static_cast<gid_t>(-1)), 0);
    }
}

TEST_F(CrossPostTest, APostsTextReachesTheWindowAsABlockInLParam) {
    const auto self = static_cast<DWORD>(getpid());
    TakeCrossPostsOnlyFrom(window_, self, {1203});
    ASSERT_TRUE(PostMessageWithTextToProgram(self, window_, 1203, 1, "Process Cases"));
    ASSERT_TRUE(PostMessageWithTextToProgram(self, window_, 1203, 2, ""));
    ASSERT_TRUE(PostMessageWithTextToProgram(self, window_, 1203, 3, std::string(300, 'x')));
    pump();
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].wParam, 1u);
    EXPECT_EQ(g_received[0].text, "Process Cases");
    EXPECT_EQ(g_received[1].text, "");
    EXPECT_EQ(g_received[2].text, std::string(255, 'x')) << "cut to 255 bytes";
}

}  // namespace
