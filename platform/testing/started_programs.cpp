#include "platform/testing/started_programs.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

bool ProgramsStartedByEnded(const std::function<void()>& call, int milliseconds) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    // Only descriptor 2 reaches the programs: the pipe's own ends close on exec.
    const int saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    call();
    ::dup2(saved, 2);
    ::close(saved);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    bool ended = false;
    char buffer[256];
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd waiting{ends[0], POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
        // What the programs say on standard error goes on to ours; the end of the pipe is the event.
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n > 0 && ::write(2, buffer, static_cast<size_t>(n)) < 0) {
        }
        ended = n == 0;
    }
    ::close(ends[0]);
    return ended;
}
