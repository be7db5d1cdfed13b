// The frame shared by every part of the library: host window, module strings, message boxes and the
// repository table walk. The walk keeps its table locked only while it runs.
#include "libs/integration/objara_frame.h"

#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/window.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/library_host.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kErrorCaption = "Norvik Velmora Kestrelle Error";
constexpr const char* kInfoCaption = "Norvik Velmora Kestrelle";

// The position decides the id: the first entry is 1, so id 4 is "Failed to connect to System
// Manager". Callers pass these ids as plain numbers, so new strings belong at the end; the upper
// limit in LoadModuleString follows the array's size.
constexpr const char* kModuleStrings[] = {
    "Exception occurred",
    "Import xsd failed",
    "File Not Found",
    "Failed to connect to System Manager",
    "Collab Name Is Empty",
    "Activity not defined",
    "No System Manager Application is defined for this task !",
    "Verb Name is empty !",
    "Please make sure you entered an application name that is not more than 35 bytes",
    "Please make sure you have chosen Verb",
    "Please make sure you entered an application name that is not used before",
    "Please make sure you selected Input and Output Structures",
    "Please make sure you selected a project and a collaboration",
    "Failed to save file.",
    "Do you want to save changes?",
    "Export Successfully",
    "Invalid Collaboration Name",
};

}  // namespace

void SetObjaraHostWindow(HWND host) { LibraryHost().setHostWindow(host); }

HWND ObjaraHostWindow() { return LibraryHost().hostWindow(); }

std::string LoadModuleString(int32_t id) {
    constexpr int32_t count = static_cast<int32_t>(sizeof kModuleStrings / sizeof kModuleStrings[0]);
    return id >= 1 && id <= count ? kModuleStrings[id - 1] : std::string();
}

void ShowObjaraError(HWND owner, const std::string& text) { MessageBoxA(owner, text.c_str(), kErrorCaption, MB_OK); }

void ShowObjaraInfo(HWND owner, const std::string& text) { MessageBoxA(owner, text.c_str(), kInfoCaption, MB_OK); }

namespace {
// The start folder can be selected once the picker reports that it is initialised. An empty answer
// from the host leaves the picker's own starting point.
int CALLBACK SelectOrganisationFolder(HWND dialog, UINT message, LPARAM, LPARAM) {
    if (message != BFFM_INITIALIZED) return 0;
    char folder[288] = {};
    LibraryHost().RequestGetOrgFolder(folder);
    if (folder[0]) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder));
    return 0;
}
}  // namespace

int32_t BrowseForFolder(HWND owner, char* output) {
    if (!output) return 0;
    output[0] = 0;
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info;
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = "Select Folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectOrganisationFolder;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return 0;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(chosen, path)) std::memcpy(output, path, std::strlen(path) + 1);
    // The shell allocates the item list for its caller, so it has to be freed here once the path
    // has been read.
    ILFree(chosen);
    return 1;
}

// Locks the table, sends one request, passes the records to the visitor and unlocks. Operation 301
// gets a block of matching records; 311 gets a block of records and a second one with their order.
// The visitor must leave table and field in the query unchanged, because the release reads them
// again.
int32_t ForEachRepoRecord(RepoQuery& query, const RepoRecordVisitor& visit) {
    if (query.operation != 301 && query.operation != 311) return -1;
    // Written back into the caller's query, so that lock, request and release all name field 0.
    if (query.operation == 311) query.field = 0;
    const HostServiceClient& host = LibraryHost();
    const int32_t lock = host.RequestLockRepoTable(query.table, query.field);
    if (lock == -1) return -1;
    query.lockCode = lock;
    std::vector<uint8_t> key;
    if (query.key) key.assign(static_cast<const uint8_t*>(query.key),
                              static_cast<const uint8_t*>(query.key) + query.keyBytes);
    // The extra zero byte keeps the buffer non-empty when the query has no key, and ends a text
    // key.
    key.push_back(0);
    const uint32_t token = query.operation == 301 ? MakeAddressToken(key.data()) : 0;
    const HostRepoReply reply = host.SendHostRequest({query.operation, query.table, 0, query.field, token});
    if (token) ReleaseAddressToken(token);
    if (reply.status != 0) {
        if (query.operation == 301 && reply.block) GlobalFree(reply.block);
        host.RequestReleaseRepoTable(lock, query.table, query.field);
        return -1;
    }
    query.count = reply.count;
    int32_t result = 0;
    if (query.operation == 301) {
        const size_t room = reply.block ? GlobalSize(reply.block) : 0;
        // The 301 reply gives no record size, so it is worked out from the block: 1200 bytes for 3
        // records make 400 each. No records give size 0, which skips the loop.
        const size_t size = reply.count > 0 ? room / static_cast<size_t>(reply.count) : 0;
        if (const auto* records = size ? static_cast<const uint8_t*>(GlobalLock(reply.block)) : nullptr) {
            for (int32_t i = 0; i < reply.count && result == 0; ++i) result = visit(query, records + i * size, i);
            GlobalUnlock(reply.block);
        }
        if (reply.block) GlobalFree(reply.block);
    } else {
        // For 311, recordNumber serves as the byte size of one record. The order block holds
        // 32-bit record numbers: with size 100 and order 2, 0 the visitor sees offset 200 first,
        // then offset 0.
        const int32_t size = reply.recordNumber;
        const auto* records = reply.records ? static_cast<const uint8_t*>(GlobalLock(reply.records)) : nullptr;
        const auto* order = reply.block ? static_cast<const uint8_t*>(GlobalLock(reply.block)) : nullptr;
        if (records && order && size > 0) {
            const size_t recordRoom = GlobalSize(reply.records);
            const size_t orderRoom = GlobalSize(reply.block) / 4;
            // Stops at the reply's count or at the last number that fits the order block,
            // whichever comes first.
            for (int32_t i = 0; i < reply.count && static_cast<size_t>(i) < orderRoom && result == 0; ++i) {
                const int32_t number = bytes::load_i32(order, static_cast<size_t>(i) * 4);
                const size_t at = static_cast<size_t>(number) * static_cast<size_t>(size);
                // A number outside the record block is skipped and the walk goes on. With size
                // 100, number 5 needs a block of at least 600 bytes.
                if (number < 0 || at + static_cast<size_t>(size) > recordRoom) continue;
                result = visit(query, records + at, number);
            }
        }
        if (order) GlobalUnlock(reply.block);
        if (records) GlobalUnlock(reply.records);
    }
    host.RequestReleaseRepoTable(lock, query.table, query.field);
    return result;
}
