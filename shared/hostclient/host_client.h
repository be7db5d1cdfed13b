// The library side of the host-services protocol, compiled into every library that calls back into
// the main program: the host window given by the library's window setter, the repository request
// through the host window's shared block (message 1224), and one routine per host service, as the
// table of host_request_table.h lists them. Argument blocks are built in the caller's own memory
// with their fixed packed layouts; an address inside a block travels as an address token that lives
// for the one call. Without a host window nothing is sent: a repository request answers status 1
// and a service's result fields keep what they say when nobody serves them.
#pragma once

#include "platform/win32/types.h"
#include "shared/hostclient/host_request_table.h"

#include <cstdint>
#include <string>

// The five values of a repository request (operation, table, argument, index field, key or record
// address as an address token) and of its reply (status, record count, record number, records
// handle, block of the records found).
struct HostRepoRequest {
    int32_t operation = 0;
    int32_t table = 0;
    int32_t argument = 0;
    int32_t field = 0;
    uint32_t key = 0;
};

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
    // The copies that keep the exchange in the host window's block themselves (the simulation's,
    // the diagram kit's): a host window without a block in its window long 0 gets a zeroed 20-byte
    // one there before the request is written, and the reply is read back from that block.
    void setMakesMissingBlock(bool on) { makesMissingBlock_ = on; }

    // Writes the five request values into the block in window long 0 of the host window, sends
    // 1224 and reads the reply from the block it returns. Without a host window the reply is
    // {1, table, argument, field, key} and nothing is sent; when the host answers 0 the status is
    // kHostNoReply (unless this copy makes and reads its own block, above).
    HostRepoReply SendHostRequest(const HostRepoRequest& request) const;

    // One routine per host service (host_request_table.h).
#define PROCYRA_DECLARE_HOST_REQUEST(result, name, arguments, ...) result name arguments const;
    PROCYRA_HOST_REQUESTS(PROCYRA_DECLARE_HOST_REQUEST)
#undef PROCYRA_DECLARE_HOST_REQUEST

    // Services that take their values in wParam and lParam.
    int32_t currentProcessId() const;  // 1932
    // 1934: the selected element as object id << 16 | kind; `fallback` when nothing is selected.
    int32_t selectedElement(int32_t fallback) const;
    // 1335: the two work-file paths of the current process (mode 0 first asks for the case count,
    // which `caseCount` carries in and out). 0, or kHostNoWindow without a host window.
    int32_t workFilePaths(HWND owner, int32_t mode, int32_t* caseCount, std::string* first, std::string* second) const;
    // 1924: the table made available on that index field; the code to hand back to 1925 (2 when it
    // was held already, -1 on failure, and -1 without a host window).
    int32_t enterRepoTable(int32_t table, int32_t field) const;
    void leaveRepoTable(int32_t table, int32_t field, int32_t code) const;  // 1925
    // 3026: a data structure named `name` (cut to 35 bytes) with `count` 80-byte member entries in
    // the movable block `members`, which passes to the host. Without a host window the block is freed.
    void createDataStructure(const char* name, int32_t count, HGLOBAL members) const;

    // The workspace of open processes. Without a host window: no current process, nothing open.
    int32_t workspaceProcessId() const;             // 1329: the current process, 0 when none
    int32_t selectProcess(int32_t processId) const;  // 1330: 0, or 10 when it is not open
    // 1331: 0 opened, 10 open already, else the failure (14, 33, 30, 23, 13; 1 without a host).
    int32_t openProcess(int32_t processId) const;
    void closeProcess(int32_t processId) const;  // 1333
    // 1328: the open process's 421-byte header over `header`; 0, or 1 when it is not open.
    int32_t readProcessHeader(int32_t processId, uint8_t* header) const;
    // 1342: the open process's 734-byte process record; 0, or 1 when it is not open.
    int32_t readProcessRecord(int32_t processId, uint8_t* record) const;
    // A text that the host hands over as a movable block (1341 by text key, 4194 by element key):
    // the block's text, as many bytes as the host counts (zero bytes inside kept; without a count,
    // up to the first zero byte), and the block is freed; empty when there is no block or no text.
    std::string noteText(UINT message, int32_t key) const;

private:
    HWND host_ = 0;
    bool makesMissingBlock_ = false;
};
