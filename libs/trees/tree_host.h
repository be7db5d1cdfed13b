// The tree dialogs' link to the host: `CHostLink`, which each dialog owns and through which it reads
// and writes the repository (message 1224) and locks tables (2061, 2062); the library's error box;
// and the lock of a table for the length of a scope.
#pragma once

#include "platform/win32/types.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <cstdint>
#include <string>

class CHostLink {
public:
    explicit CHostLink(HWND host);
    virtual ~CHostLink();
    CHostLink(const CHostLink&) = delete;
    CHostLink& operator=(const CHostLink&) = delete;

    // The repository request; without a host window the reply is {1, table, argument, index
    // field, key} and nothing is sent. The records and block handles of a reply are the caller's.
    HostRepoReply SendRequest(int32_t operation, int32_t table, int32_t argument, int32_t indexField,
                              uint32_t keyOrRecord) const;
    // 2061: the release code (-1 on failure, else 0, 1 or 17).
    int32_t LockTable(int32_t table, int32_t keyField) const;
    // 2062 with the code LockTable gave.
    int32_t ReleaseTable(int32_t code, int32_t table, int32_t keyField) const;

    HWND HostWindow() const { return client_.hostWindow(); }
    const HostServiceClient& Client() const { return client_; }

private:
    HostServiceClient client_;
};

// The library's message box. Its caption follows the host's settings at each call: "Zelt
// Kestrelle Error" when setting 6 is non-zero, "Norvik Velmora Kestrelle Error" when the build
// number (setting 13) is above 4306, else empty. The third argument is not used.
int ShowTreeErrorBox(HWND owner, const std::string& text, const char* ignored, UINT style);

// The text of a record's field, cut at its first zero and trimmed of blanks at both ends.
std::string TrimmedRecordText(const uint8_t* record, size_t offset, size_t width);

// The library's own strings by number; empty for an unknown number.
std::string TreeString(int id);

// Locks the table on the field for the object's lifetime and releases it with the code it got.
class TreeTableLock {
public:
    TreeTableLock(int32_t table, int32_t field);
    TreeTableLock(const CHostLink& link, int32_t table, int32_t field);
    ~TreeTableLock();
    TreeTableLock(const TreeTableLock&) = delete;
    TreeTableLock& operator=(const TreeTableLock&) = delete;
    bool failed() const { return code_ < 0; }

private:
    const HostServiceClient& client_;
    int32_t table_;
    int32_t field_;
    int32_t code_ = -1;
};
