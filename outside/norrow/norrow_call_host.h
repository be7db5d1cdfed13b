// Internal: the host window of one Norrow call. Each call takes the window it is given (or keeps the
// one the window setter stored when it is given 0) and gives the library its own window back.
#pragma once

#include "shared/hostclient/library_host.h"

class NorrowCallHost {
public:
    explicit NorrowCallHost(HWND host) : previous_(LibraryHost().hostWindow()) {
        if (host != 0) LibraryHost().setHostWindow(host);
    }
    ~NorrowCallHost() { LibraryHost().setHostWindow(previous_); }
    NorrowCallHost(const NorrowCallHost&) = delete;
    NorrowCallHost& operator=(const NorrowCallHost&) = delete;

private:
    HWND previous_;
};
