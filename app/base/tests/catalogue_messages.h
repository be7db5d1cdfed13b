// Adds messages to the catalogue (table 52) of the running repository for a test.
#pragma once

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/system_records.h"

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
