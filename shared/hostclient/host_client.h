// The library side of the host-services protocol, compiled into every library that calls back
// into the main program: the host window given by the library's window setter, the repository
// request through the host window's shared block (message 1224), and one routine per service that
// the libraries use. Without a host window nothing is sent and a request answers status 1.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The five values of a repository reply (status, record count, record number, records handle,
// result block handle).
struct HostRepoReply {
    int32_t status = 0;
    int32_t count = 0;
    int32_t recordNumber = 0;
    HGLOBAL records = 0;
    HGLOBAL block = 0;
};

// What a request answers when the host gives no block back (no block in its window long 0, or
// the block cannot be locked): the request could not be served.
constexpr int32_t kHostNoReply = 99;
constexpr int32_t kHostNoWindow = 1;

class HostServiceClient {
public:
    // The window setter's storage (SetCommWnd... of each library).
    void setHostWindow(HWND window) { host_ = window; }
    HWND hostWindow() const { return host_; }

    // Writes the five request values into the block in window long 0 of the host window, sends
    // 1224 and reads the reply from the block it returns. Without a host window the reply is
    // {1, table, argument, field, key}; when the host answers 0 the status is kHostNoReply.
    HostRepoReply request(int32_t operation, int32_t table, int32_t argument, int32_t field, uint32_t key) const;

    // ---- One routine per service ----
    std::string loadShortString(int32_t id) const;                       // 2041
    int32_t hostValue(int32_t index) const;                              // 2067
    void setHostValue(int32_t index, int32_t value) const;               // 2068
    HINSTANCE hostInstance() const;                                      // 2048
    void showError(HWND owner, int32_t message, int32_t argument) const;    // 2036
    void showWarning(HWND owner, int32_t message, int32_t argument) const;  // 2098
    int32_t askOkCancel(HWND owner, int32_t message, int32_t argument) const;  // 2059: the button
    int32_t writeBackTable(int32_t table) const;                         // 2076: the status
    // 2077: operation 1 add, 2 update, 3 delete, 4 write back; the status.
    int32_t writeRecord(int32_t operation, int32_t table, const void* record) const;
    int32_t currentProcessId() const;                                    // 1932
    // 1934: the selected element as object id << 16 | kind; `fallback` when nothing is selected.
    int32_t selectedElement(int32_t fallback) const;
    // 1335: the two work-file paths of the current process (mode 0 first asks for the case count,
    // which `caseCount` carries in and out). 0, or kHostNoWindow without a host window.
    int32_t workFilePaths(HWND owner, int32_t mode, int32_t* caseCount, std::string* first, std::string* second) const;

private:
    HWND host_ = 0;
};
