// The library's frame: the host communication window that every host request of the library goes
// through (the last entry called decides it), the module strings, the error and information boxes
// of the library, and the repository table walk.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <string>

// Kept by every entry before it does anything else; never cleared.
void SetObjaraHostWindow(HWND host);
HWND ObjaraHostWindow();

// The module string with that id (1 to 17); empty for any other id.
std::string LoadModuleString(int32_t id);
// OK-only boxes under the library's two captions.
void ShowObjaraError(HWND owner, const std::string& text);
void ShowObjaraInfo(HWND owner, const std::string& text);

// The folder picker ("Select Folder", file-system folders only), opening on the organisation folder.
// 1 and the chosen path in `output` (at least 260 bytes); 0 with an empty output when cancelled.
int32_t BrowseForFolder(HWND owner, char* output);

// The query block of the repository table walk.
struct RepoQuery {
    int32_t table = 0;
    int32_t field = 0;
    int32_t operation = 0;  // 301 keyed search or 311 all records in index order
    const void* key = nullptr;
    int32_t keyBytes = 4;
    int32_t lockCode = 0;  // written by the walk
    int32_t count = 0;     // written by the walk
};
// The callback gets the query, one record and its position (301) or record number (311).
using RepoRecordVisitor = std::function<int32_t(RepoQuery&, const uint8_t* record, int32_t position)>;
// The first non-zero visitor result, 0 when every visitor answered 0, -1 when the table could not be
// locked or the request failed (the lock is released either way).
int32_t ForEachRepoRecord(RepoQuery& query, const RepoRecordVisitor& visit);
