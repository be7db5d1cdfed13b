// The notes block: the zero-initialised movable block of 293 bytes in which one object's note text
// travels between a dialog and the host's notes services (load, save, free, show). The dialogs
// allocate it; the host reads and writes the text fields. Packed little-endian, read and written
// through HostBlock with these fields.
#pragma once

#include "shared/hostclient/host_call_blocks.h"

namespace notes_block {
constexpr hblock::Size size{293};
constexpr hblock::Text name{0, 36};          // the object's name, at most 35 characters
constexpr hblock::Text kind_label{236, 25};  // a host short string such as "Choice" or "Queue"
constexpr hblock::H32 text{261};             // the movable block of the note text, 0 for none
constexpr hblock::I32 length{265};           // the text's length in bytes
constexpr hblock::I32 read_only{269};        // 1 makes the note edit read-only
constexpr hblock::I32 state{273};            // a notes_state value
constexpr hblock::I32 text_id{277};          // the key of the long text, kept by the object's record
constexpr hblock::I32 owner_kind{281};
constexpr hblock::I32 owner_key{285};
constexpr hblock::I32 inherited{289};  // the event filters' inherited flag
}  // namespace notes_block

namespace notes_state {
constexpr int32_t nothing_loaded = 0;
constexpr int32_t new_text = 1;
constexpr int32_t loaded = 2;
constexpr int32_t delete_text = 3;
}  // namespace notes_state
