#include "platform/testing/access_watch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

FileWatch::FileWatch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) close(fd_);
}

int FileWatch::count() const {
    char buffer[4096];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    return n > 0 ? static_cast<int>(n) : 0;
}

Listener::Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 4) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

Listener::~Listener() {
    if (fd_ >= 0) close(fd_);
}

int Listener::connections() const {
    int n = 0;
    for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; ++n) close(c);
    return n;
}
