// Watches for tests that prove something is never read or contacted: FileWatch counts the opens and
// reads of one file, Listener counts the connections that reach a loopback TCP port.
#pragma once

#include <string>

class FileWatch {
public:
    explicit FileWatch(const std::string& path);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    bool ready() const { return fd_ >= 0; }
    // The bytes of events seen since the last call (0: none).
    int count() const;

private:
    int fd_ = -1;
};

class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    // 0 when no port could be had.
    int port() const { return port_; }
    // The connections accepted since the last call.
    int connections() const;

private:
    int fd_ = -1;
    int port_ = 0;
};
