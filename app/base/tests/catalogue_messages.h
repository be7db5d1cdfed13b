// Adds messages to the catalogue (table 52) of the running repository for a test.
#pragma once

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/system_records.h"

#include <cstring>
#include <string>
#include <vector>

// Kind 1 a message, 0 a menu help text. Returns the repository status.
inline int32_t AddCatalogueMessage(int32_t number, const std::string& text, uint8_t kind = 1) {
    namespace message = records::message_table;
    std::vector<uint8_t> image(message::size.bytes, 0);
    bytes::store_i32(image.data(), message::number.offset, number);
    bytes::store_u8(image.data(), message::kind.offset, kind);
    if (kind == message::menu_help_kind)
        bytes::store_text(image.data(), message::menu_help_text.offset, message::menu_help_text.width, text);
    else
        bytes::store_text(image.data(), message::text.offset, message::text.width, text);
    return RunRepoRequest(repo_op::Add, message::table.number, 0, 0, image.data()).status;
}

// Removes every record of the number, the generated catalogue's own text included, so that a test
// reads only the texts it adds. Returns the repository status.
inline int32_t RemoveCatalogueMessages(int32_t number) {
    namespace message = records::message_table;
    const int32_t lock = LockRepoTable(message::table.number, message::number_index);
    int32_t status = 0;
    for (;;) {
        RepoReply found = RunRepoRequest(repo_op::FindAll, message::table.number, 0, message::number_index, &number);
        if (found.status != 0) {
            if (found.status != repo_status::NoRecord) status = found.status;
            break;
        }
        std::vector<uint8_t> image(message::size.bytes, 0);
        const void* p = GlobalLock(found.block);
        if (p && found.count > 0) std::memcpy(image.data(), p, image.size());
        if (p) GlobalUnlock(found.block);
        GlobalFree(found.block);
        if (!p || found.count == 0) break;
        status = RunRepoRequest(repo_op::Delete, message::table.number, 1, 0, image.data()).status;
        if (status != 0) break;
    }
    if (lock != repo_lock::Failed) ReleaseRepoTable(lock, message::table.number, message::number_index);
    return status;
}

// The test's own text for the number in place of the catalogue's.
inline int32_t SetCatalogueMessage(int32_t number, const std::string& text) {
    if (int32_t status = RemoveCatalogueMessages(number); status != 0) return status;
    return AddCatalogueMessage(number, text);
}
