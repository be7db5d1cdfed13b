// The cross-program post: a Unix stream socket per listening program in the user's post folder. A
// listening thread accepts, checks the peer and reads the post; the post waits in an inbox until
// the GUI thread's message loop takes it (only that thread may look at windows). A post is 28
// bytes: "PCYP", the window (uint32), the message (uint32), wParam and lParam (64 bits each); a post
// with a text starts "PCYT" and is followed by the text's length (one byte) and its bytes.
#include "platform/win32/cross_post.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include "user/window_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <cstddef>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kPostBytes = 28;
constexpr char kPostMagic[4] = {'P', 'C', 'Y', 'P'};
constexpr char kTextPostMagic[4] = {'P', 'C', 'Y', 'T'};
constexpr size_t kMaxPostText = 255;

struct CrossPost {
    HWND window = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD sender = 0;  // the poster's process id, as the kernel gives it
    bool hasText = false;
    std::string text;
};

// Windows that take posts from one program only (GUI thread).
std::map<HWND, DWORD>& onlySenders() {
    static std::map<HWND, DWORD> senders;
    return senders;
}

const win32::ResetRegistration kResetOnlySenders([] { onlySenders().clear(); });

struct ListenState {
    int socket = -1;
    std::string path;
    std::thread listener;
    std::atomic<bool> stopping{false};
    std::mutex inboxMutex;
    std::deque<CrossPost> inbox;
    ~ListenState() {
        stopping = true;
        if (listener.joinable()) listener.join();
        if (socket >= 0) ::close(socket);
        if (!path.empty()) ::unlink(path.c_str());
    }
};

ListenState& listenState() {
    static ListenState s;
    return s;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

std::string SocketPath(DWORD processId) {
    const std::string folder = CrossPostFolder();
    return folder.empty() ? std::string() : folder + "/" + std::to_string(processId);
}

bool ReadWhole(int fd, uint8_t* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Reads one post from the connection of a program of this user; false for anything else.
bool ReadPost(int connection, CrossPost& out) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // A short wait at most: a peer that connects and says nothing must not hold the listener.
    const int flags = ::fcntl(connection, F_GETFL);
    if (flags >= 0) ::fcntl(connection, F_SETFL, flags & ~O_NONBLOCK);
    timeval limit{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::array<uint8_t, kPostBytes> post{};
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
        peer.uid != ::getuid() || !ReadWhole(connection, post.data(), post.size()))
        return false;
    out.hasText = std::memcmp(post.data(), kTextPostMagic, sizeof kTextPostMagic) == 0;
    if (!out.hasText && std::memcmp(post.data(), kPostMagic, sizeof kPostMagic) != 0) return false;
    if (out.hasText) {
        uint8_t length = 0;
        if (!ReadWhole(connection, &length, 1)) return false;
        out.text.resize(length);
        if (length > 0 && !ReadWhole(connection, reinterpret_cast<uint8_t*>(out.text.data()), length)) return false;
    }
    out.sender = static_cast<DWORD>(peer.pid);
    out.window = bytes::load_u32(post.data(), 4);
    out.message = bytes::load_u32(post.data(), 8);
    out.wParam = static_cast<WPARAM>(bytes::load_u64(post.data(), 12));
    out.lParam = static_cast<LPARAM>(bytes::load_u64(post.data(), 20));
    return out.window != 0;
}

void Listen() {
    ListenState& s = listenState();
    while (!s.stopping) {
        pollfd waiting{s.socket, POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0) continue;
        const int connection = ::accept4(s.socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        CrossPost post;
        const bool read = ReadPost(connection, post);
        ::close(connection);
        if (!read) continue;
        {
            std::lock_guard<std::mutex> lock(s.inboxMutex);
            s.inbox.push_back(post);
        }
        win32::WakeMessageLoop();
    }
}

// On the GUI thread: a post goes to its window when the window exists and takes posts from the
// poster; its text becomes a block in lParam.
bool Deliver(const CrossPost& post) {
    auto& senders = onlySenders();
    const auto only = senders.find(post.window);
    if (!IsWindow(post.window)) {
        if (only != senders.end()) senders.erase(only);
        return false;
    }
    if (only != senders.end() && only->second != post.sender) return false;
    LPARAM lParam = post.lParam;
    HGLOBAL block = 0;
    if (post.hasText) {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, post.text.size() + 1);
        char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
        if (text == nullptr) {
            if (block) GlobalFree(block);
            return false;
        }
        std::memcpy(text, post.text.data(), post.text.size());
        GlobalUnlock(block);
        lParam = static_cast<LPARAM>(block);
    }
    if (PostMessageA(post.window, post.message, post.wParam, lParam)) return true;
    if (block) GlobalFree(block);
    return false;
}

bool SendPost(DWORD processId, const uint8_t* post, size_t size) {
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(processId), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    for (size_t at = 0; sent && at < size;) {
        const ssize_t n = ::send(fd, post + at, size - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        sent = n > 0;
        if (sent) at += static_cast<size_t>(n);
    }
    ::close(fd);
    return sent;
}

std::vector<uint8_t> PostBytes(const char* magic, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::vector<uint8_t> post(kPostBytes);
    std::memcpy(post.data(), magic, 4);
    bytes::store_u32(post.data(), 4, window);
    bytes::store_u32(post.data(), 8, message);
    bytes::store_u64(post.data(), 12, static_cast<uint64_t>(wParam));
    bytes::store_u64(post.data(), 20, static_cast<uint64_t>(lParam));
    return post;
}

}  // namespace

std::string CrossPostFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/'
                                   ? std::string(runtime) + "/procyra-posts"
                                   : "/tmp/procyra-posts-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

BOOL ListenForCrossPosts() {
    ListenState& s = listenState();
    if (s.socket >= 0) return TRUE;
    const std::string path = SocketPath(static_cast<DWORD>(::getpid()));
    sockaddr_un address{};
    if (!SocketAddress(path, address)) return FALSE;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return FALSE;
    ::unlink(path.c_str());  // a socket left by an earlier program of the same id
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return FALSE;
    }
    s.socket = fd;
    s.path = path;
    s.listener = std::thread(Listen);
    return TRUE;
}

namespace win32 {

// On the GUI thread: the posts that came in go to their windows; a handle of a window that has
// gone is dropped.
void DeliverCrossPosts() {
    ListenState& s = listenState();
    std::deque<CrossPost> taken;
    {
        std::lock_guard<std::mutex> lock(s.inboxMutex);
        if (s.inbox.empty()) return;
        taken.swap(s.inbox);
    }
    for (const CrossPost& post : taken) Deliver(post);
}

}  // namespace win32

BOOL TakeCrossPost(int connection) {
    if (connection < 0) return FALSE;
    CrossPost post;
    const bool read = ReadPost(connection, post);
    ::close(connection);
    return read && Deliver(post) ? TRUE : FALSE;
}

void TakeCrossPostsOnlyFrom(HWND window, DWORD processId) {
    if (processId == 0) {
        onlySenders().erase(window);
    } else if (window != 0) {
        onlySenders()[window] = processId;
    }
}

BOOL PostMessageToProgram(DWORD processId, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::vector<uint8_t> post = PostBytes(kPostMagic, window, message, wParam, lParam);
    return SendPost(processId, post.data(), post.size()) ? TRUE : FALSE;
}

BOOL PostMessageWithTextToProgram(DWORD processId, HWND window, UINT message, WPARAM wParam, const std::string& text) {
    std::vector<uint8_t> post = PostBytes(kTextPostMagic, window, message, wParam, 0);
    const size_t length = std::min(text.size(), kMaxPostText);
    post.push_back(static_cast<uint8_t>(length));
    post.insert(post.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    return SendPost(processId, post.data(), post.size()) ? TRUE : FALSE;
}
