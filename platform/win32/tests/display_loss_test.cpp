// The display going away under a running program: the toolkit ends the program with its own code (1)
// from inside its event processing; the end of the program must not then crash in the toolkit's
// teardown. The child starts a virtual X server of its own, so that it can take it away. (The states
// of the child's windows, never destroyed, are reported by the leak check as the process ends.)
#include "platform/win32/app.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Starts a virtual X server that names its display on a pipe; its process id, or 0.
pid_t SpawnServer(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                    const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("320x240x24"),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
    pid_t server = 0;
    const int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = spawned == 0 ? read(fds[0], number, sizeof number - 1) : -1;
    close(fds[0]);
    if (n <= 0) return 0;
    display = ":" + std::string(number, static_cast<size_t>(n));
    while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
    return server;
}

// The server is taken away while the loop waits, or while a message box waits for its answer.
// A virtual X server that takes clients (a display number may be refused on a busy machine: another
// is tried); its process id, or 0.
pid_t StartServer(std::string& display) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t server = SpawnServer(display);
        if (server == 0) continue;
        xcb_connection_t* probe = xcb_connect(display.c_str(), nullptr);
        const bool accepted = xcb_connection_has_error(probe) == 0;
        xcb_disconnect(probe);
        if (accepted) return server;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return 0;
}

void RunUntilTheDisplayGoes(bool inABox) {
    std::string display;
    const pid_t server = StartServer(display);
    if (server == 0) std::_Exit(90);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "display_loss";
    char* argv[] = {name, nullptr};
    if (!PlatformStartup(argc, argv)) std::_Exit(91);
    HWND window = CreateWindowExA(0, "STATIC", "Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, 0, 0, 0, nullptr);
    if (!window) std::_Exit(92);
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (inABox) {
        std::thread([server] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            kill(server, SIGTERM);
        }).detach();
        MessageBoxA(window, "Waiting for an answer", "Box", MB_OK);
        std::_Exit(94);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    // The toolkit finds its connection broken while the loop waits, and ends the program.
    SetTimer(0, 0, 100, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until && GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
    std::_Exit(93);
}

TEST(DisplayLoss, TheProgramEndsWithTheToolkitsCodeAndNoCrash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool inABox : {false, true}) {
        SCOPED_TRACE(inABox ? "in a message box" : "in the message loop");
        EXPECT_EXIT(RunUntilTheDisplayGoes(inABox), testing::ExitedWithCode(1),
                    testing::AllOf(testing::HasSubstr("X11 connection broke"), testing::Not(testing::HasSubstr("SEGV")),
                                   testing::Not(testing::HasSubstr("DEADLYSIGNAL"))));
    }
}

}  // namespace
