// The cross-program post: a Unix stream socket per listening program in the user's post folder. A
// listening thread accepts, checks the peer and reads the post; the post waits in an inbox until
// the GUI thread's message loop takes it (only that thread may look at windows). A post is 28
// bytes: "PCYP", the window (uint32), the message (uint32), wParam and lParam (64 bits each); a post
// with a text starts "PCYT" and is followed by the text's length (one byte) and its bytes.
//
// The listener never waits on one peer: connections are accepted and read without blocking, side by
// side, and one that has not said its whole post within a second is dropped, as is, when more peers
// wait than are read side by side, the one that has waited longest of those that have said nothing.
// A post reaches only a window that named the program it comes from and the message.
#include "platform/win32/cross_post.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include "kernel/files_internal.h"
#include "user/window_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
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
constexpr auto kPeerPatience = std::chrono::seconds(1);  // for a peer to say its whole post
constexpr size_t kMostPeers = 64;                        // connections read side by side

struct CrossPost {
    HWND window = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD sender = 0;  // the poster's process id, as the kernel gives it
    bool hasText = false;
    std::string text;
};

// A taker's program that stands for every program of this user.
constexpr DWORD kAnyProgram = 0xFFFFFFFFu;

// What each window takes, and from whom (GUI thread).
struct Taker {
    DWORD program = 0;  // or kAnyProgram
    std::vector<UINT> messages;
};
std::map<HWND, Taker>& takers() {
    static std::map<HWND, Taker> t;
    return t;
}

const win32::ResetRegistration kResetTakers([] { takers().clear(); });

// The system's messages that carry no address in wParam or lParam. Every other one below WM_USER
// (WM_SETTEXT, WM_GETTEXT, WM_CREATE, WM_NOTIFY, WM_DRAWITEM, ...) points into the receiver's memory,
// which another program cannot name: such a message never crosses.
bool CarriesNoAddress(UINT message) { return message >= WM_USER || message == WM_CLOSE || message == WM_COMMAND; }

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

// Whether the peer of a connection is a program of this user; its process id in `pid`.
bool PeerOfThisUser(int connection, DWORD& pid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer || peer.uid != ::getuid())
        return false;
    pid = static_cast<DWORD>(peer.pid);
    return true;
}

// The post in `bytes` so far: 1 when whole (in `out`), 0 when more is to come, -1 when it is no post.
int ParsePost(const std::vector<uint8_t>& bytes, CrossPost& out) {
    const size_t magic = std::min(bytes.size(), sizeof kPostMagic);
    const bool text = std::memcmp(bytes.data(), kTextPostMagic, magic) == 0;
    if (!text && std::memcmp(bytes.data(), kPostMagic, magic) != 0) return -1;
    if (bytes.size() < kPostBytes + (text ? 1 : 0)) return 0;
    const size_t whole = kPostBytes + (text ? 1 + bytes[kPostBytes] : 0);
    if (bytes.size() < whole) return 0;
    if (bytes.size() > whole) return -1;
    out.hasText = text;
    if (text) out.text.assign(reinterpret_cast<const char*>(bytes.data()) + kPostBytes + 1, bytes[kPostBytes]);
    out.window = bytes::load_u32(bytes.data(), 4);
    out.message = bytes::load_u32(bytes.data(), 8);
    out.wParam = static_cast<WPARAM>(bytes::load_u64(bytes.data(), 12));
    out.lParam = static_cast<LPARAM>(bytes::load_u64(bytes.data(), 20));
    return out.window != 0 ? 1 : -1;
}

// A connection being read: what it said so far, and until when it may say the rest.
struct Peer {
    int fd = -1;
    DWORD pid = 0;
    std::vector<uint8_t> said;
    std::chrono::steady_clock::time_point deadline;
};

// Reads what the peer has to say now. True while it may say more; the post when whole.
bool ReadFromPeer(Peer& peer, CrossPost& post, bool& whole) {
    whole = false;
    std::array<uint8_t, kPostBytes + 1 + kMaxPostText> buffer{};
    for (;;) {
        const ssize_t n = ::read(peer.fd, buffer.data(), buffer.size() - peer.said.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        peer.said.insert(peer.said.end(), buffer.begin(), buffer.begin() + n);
        const int parsed = ParsePost(peer.said, post);
        if (parsed < 0) return false;
        if (parsed > 0) {
            post.sender = peer.pid;
            whole = true;
            return false;
        }
    }
}

void ToInbox(const CrossPost& post) {
    ListenState& s = listenState();
    {
        std::lock_guard<std::mutex> lock(s.inboxMutex);
        s.inbox.push_back(post);
    }
    win32::WakeMessageLoop();
}

void Listen() {
    ListenState& s = listenState();
    std::vector<Peer> peers;
    while (!s.stopping) {
        std::vector<pollfd> waiting{{s.socket, POLLIN, 0}};
        for (const Peer& p : peers) waiting.push_back({p.fd, POLLIN, 0});
        if (::poll(waiting.data(), waiting.size(), 200) < 0 && errno != EINTR) continue;
        const auto now = std::chrono::steady_clock::now();
        std::vector<Peer> still;
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            bool open = now < p.deadline;
            if (open && waiting[i + 1].revents != 0) {
                CrossPost post;
                bool whole = false;
                open = ReadFromPeer(p, post, whole);
                if (whole) ToInbox(post);
            }
            if (open)
                still.push_back(std::move(p));
            else
                ::close(p.fd);
        }
        peers = std::move(still);
        if ((waiting[0].revents & POLLIN) == 0) continue;
        for (;;) {
            const int connection = ::accept4(s.socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0) break;
            Peer peer{connection, 0, {}, now + kPeerPatience};
            if (!PeerOfThisUser(connection, peer.pid)) {
                ::close(connection);
                continue;
            }
            // A poster says its whole post as it connects: most posts are taken here at once.
            CrossPost post;
            bool whole = false;
            if (!ReadFromPeer(peer, post, whole)) {
                if (whole) ToInbox(post);
                ::close(connection);
                continue;
            }
            // Past the peers read side by side, the silent one that has waited longest gives way:
            // peers that connect and say nothing keep out neither a poster that comes after them nor
            // one that has begun its post. When every peer has begun, the newcomer gives way, unless
            // it has begun too; then the one that has waited longest.
            if (peers.size() >= kMostPeers) {
                const auto silentFirst = [](const Peer& a, const Peer& b) {
                    return a.said.empty() != b.said.empty() ? a.said.empty() : a.deadline < b.deadline;
                };
                const auto yielding = std::min_element(peers.begin(), peers.end(), silentFirst);
                if (!yielding->said.empty() && peer.said.empty()) {
                    ::close(connection);
                    continue;
                }
                ::close(yielding->fd);
                peers.erase(yielding);
            }
            peers.push_back(std::move(peer));
        }
    }
    for (const Peer& p : peers) ::close(p.fd);
}

// On the GUI thread: a post goes to its window when the window exists and takes that message from
// the poster; its text becomes a block in lParam.
bool Deliver(const CrossPost& post) {
    auto& all = takers();
    const auto taker = all.find(post.window);
    if (!IsWindow(post.window)) {
        if (taker != all.end()) all.erase(taker);
        return false;
    }
    if (taker == all.end() || !CarriesNoAddress(post.message)) return false;
    if (taker->second.program != post.sender && taker->second.program != kAnyProgram) return false;
    const std::vector<UINT>& taken = taker->second.messages;
    if (std::find(taken.begin(), taken.end(), post.message) == taken.end()) return false;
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

// The folder of the sockets, as CrossPostFolder makes and checks it; `problem` says why it is
// refused (empty when it is not).
std::string PostFolder(std::string& problem) {
    problem.clear();
    // The session's runtime folder when it is this user's alone; else a folder in the user's cache.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    std::string base;
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 022) == 0) {
        base = runtime;
    } else {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        base = cache != nullptr && cache[0] == '/' ? std::string(cache) : win32::HomeFolder() + "/.cache";
    }
    const std::string folder = base + "/procyra-posts";
    problem = win32::OwnFolderProblem(folder, 077);
    return folder;
}

std::string SocketPath(DWORD processId) {
    const std::string folder = CrossPostFolder();
    return folder.empty() ? std::string() : folder + "/" + std::to_string(processId);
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
    std::string problem;
    std::string folder = PostFolder(problem);
    return problem.empty() ? folder : std::string();
}

BOOL ListenForCrossPosts() {
    ListenState& s = listenState();
    std::string problem;
    const std::string folder = PostFolder(problem);
    if (!problem.empty()) {
        // Said, not only refused: the user can mend the folder, and otherwise wonders why the
        // programs started from this one never answer.
        const std::string text = "The folder " + folder + " for the messages between the programs cannot be used: " +
                                 problem + ". Programs started from this one cannot answer it.";
        MessageBoxA(0, text.c_str(), "Messages between programs", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (s.socket >= 0) return TRUE;
    const std::string path = folder + "/" + std::to_string(::getpid());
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

bool HasCrossPosts() {
    ListenState& s = listenState();
    std::lock_guard<std::mutex> lock(s.inboxMutex);
    return !s.inbox.empty();
}

}  // namespace win32

BOOL TakeCrossPost(int connection) {
    if (connection < 0) return FALSE;
    CrossPost post;
    Peer peer{connection, 0, {}, std::chrono::steady_clock::now() + kPeerPatience};
    bool whole = false;
    if (PeerOfThisUser(connection, peer.pid)) {
        while (!whole && std::chrono::steady_clock::now() < peer.deadline) {
            pollfd waiting{connection, POLLIN, 0};
            if (::poll(&waiting, 1, 100) < 0 && errno != EINTR) break;
            if (waiting.revents != 0 && !ReadFromPeer(peer, post, whole)) break;
        }
    }
    ::close(connection);
    return whole && Deliver(post) ? TRUE : FALSE;
}

void TakeCrossPostsOnlyFrom(HWND window, DWORD processId, std::initializer_list<UINT> messages) {
    if (window == 0) return;
    if (processId == 0) {
        takers().erase(window);
        return;
    }
    Taker& taker = takers()[window];
    taker.program = processId;
    taker.messages.clear();
    for (UINT message : messages)
        if (CarriesNoAddress(message)) taker.messages.push_back(message);
}

void TakeCrossPostsFromAnyProgram(HWND window, std::initializer_list<UINT> messages) {
    TakeCrossPostsOnlyFrom(window, kAnyProgram, messages);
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
