// Long texts (notes, descriptions) stored as chains of 136-byte pieces {text key, sequence number,
// 128 text bytes} in table 57 (the organisation's) or table 77 (selected by a non-zero process
// flag). Texts cross these calls as movable global blocks holding a zero-terminated text; stored
// texts are notes documents. No call shows a message.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string_view>

constexpr int32_t kOrgTextsTable = 57;
constexpr int32_t kProcessTextsTable = 77;
constexpr int32_t kLongTextPieceBytes = 128;

// Loads table 57 and indexes it on the text key (request 103); the repository status.
int32_t LoadOrgTextsTable();
// Writes table 57 back to the organisation file (request 111); the repository status.
int32_t SaveOrgTextsTable();

// The joined text of `key` in a new block (the caller frees it); `length` receives its bytes with
// the terminating zero. Null and length 0 when the key has no pieces.
HGLOBAL ReadLongText(int32_t key, int32_t* length, int32_t processFlag);
// Wraps the text as a notes document (the handle may be replaced by a larger block) and stores it
// under `key`, which must have no text yet. Returns the key; 0 when the key is 0 or storing failed.
int32_t StoreLongText(HGLOBAL* text, int32_t length, int32_t key, int32_t processFlag);
// The same under a new key (the largest key + 1, or 1); returns it, 0 on failure.
int32_t StoreNewLongText(HGLOBAL* text, int32_t length, int32_t processFlag);
// Deletes the key's text and stores the new one under the same key. Returns 0.
int32_t ReplaceLongText(int32_t key, HGLOBAL* text, int32_t length, int32_t processFlag);
// Deletes every piece of the key. Returns 0.
int32_t DeleteLongText(int32_t key, int32_t processFlag);

// A new block holding the text and its terminating zero (the caller frees it); null when memory
// failed.
HGLOBAL NewTextBlock(std::string_view text);
