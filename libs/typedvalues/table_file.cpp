// File: record access to one table of the main program's repository. Every step is a repository
// request through the host window; records are read in place from the blocks the replies name.
// The layout of each (table, field count) is asked once and kept in the process-wide cache, with
// the counts of the Files that use the table and each index, so that the last user unloads a
// table or drops an index that this library created, and never one that was there before.
//
// States: closed (after construction, a failed Open, a successful Close) and open; an open File
// may hold a selection (Locate until navigation, another Locate or Close). Invariants: a read
// never leaves the blocks it reads (positions are checked against the blocks' sizes, which follow
// the table's current count); a selection holds only records that passed the table's filter.
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/bytes.h"
#include "platform/win32/dbcs.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

namespace file_op {
constexpr int32_t IndexField = 102;
constexpr int32_t LoadAndIndex = 103;
constexpr int32_t DropIndex = 105;
constexpr int32_t WriteBack = 111;
constexpr int32_t Unload = 112;
constexpr int32_t FindAll = 301;
constexpr int32_t Access = 311;
constexpr int32_t DescribeField = 312;
}  // namespace file_op

namespace file_status {
constexpr int32_t Ok = 0;
constexpr int32_t NotLoaded = 1;
// For Access this status means the table is loaded but the field has no index, so Open and
// OpenIndex treat it as an answer to act on and not as a failure. A DescribeField reply may carry
// it too and still be used.
constexpr int32_t NoIndex = 17;
}  // namespace file_status

constexpr int32_t kTextFieldType = 0;
// Stored as the record length when the host says the table is not loaded at the moment its length
// is asked. SetValue refuses to read with it, just as it does with a length of 0.
constexpr uint32_t kUnknownRecordLength = 65535;
// The task table's pool-name field under the pool-table type 3: 35 characters and the zero, the
// rest of a 236-byte value zero.
constexpr int32_t kPoolTaskTable = 10;
constexpr int32_t kPoolTaskField = 2;
constexpr int32_t kPoolType = 3;
constexpr size_t kPoolNameBytes = 36;
constexpr size_t kPoolValueBytes = 236;

// The third member of the request stays 0 for the requests sent from here. The key is 0 except for
// FindAll, which passes the address token of the value to look for.
HostRepoReply SendFileRequest(int32_t operation, int32_t table, int32_t field, uint32_t key = 0) {
    return LibraryHost().SendHostRequest({operation, table, 0, field, key});
}

// Reads two bytes, so the caller must first make sure that a second one exists. The first pair is
// the blank of code page 932, the second that of 936 and 949.
bool IsDoubleByteSpace(const uint8_t* p) {
    // The ideographic space of the double-byte code pages.
    return (p[0] == 0x81 && p[1] == 0x40) || (p[0] == 0xA1 && p[1] == 0xA1);
}

// Leading and trailing blanks (single-byte and double-byte spaces) removed, cut at `limit` bytes.
void TrimCharSpace(std::string& text, size_t limit) {
    size_t start = 0;
    while (start < text.size()) {
        const auto* p = reinterpret_cast<const uint8_t*>(text.data() + start);
        if (p[0] == ' ') ++start;
        else if (start + 1 < text.size() && IsDBCSLeadByte(p[0]) && IsDoubleByteSpace(p)) start += 2;
        else break;
    }
    text.erase(0, start);
    for (;;) {
        // 0x20 lies below the trail bytes, which start at 0x40, so a final 0x20 is a blank of its
        // own and can be removed without knowing where the characters begin.
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
            continue;
        }
        // Only a whole double-byte space at the end counts: walk from the start to find it.
        size_t last = std::string::npos;
        // The last two bytes alone do not tell. In code page 932 the bytes 82 81 40 end in 81 40,
        // which looks like a blank, but walked from the start they are the character 82 81
        // followed by a single 40, and nothing may be removed.
        for (size_t i = 0; i < text.size();) {
            const auto* p = reinterpret_cast<const uint8_t*>(text.data() + i);
            const size_t width = IsDBCSLeadByte(p[0]) && i + 1 < text.size() ? 2 : 1;
            if (i + width == text.size()) last = width == 2 && IsDoubleByteSpace(p) ? i : std::string::npos;
            i += width;
        }
        if (last == std::string::npos) break;
        text.resize(last);
    }
    // Cut after trimming, so that leading blanks do not use up the limit. The cut counts bytes and
    // may leave half a character at the end, which AdjustField then drops.
    if (text.size() > limit) text.resize(limit);
}

// The text trimmed and cut to at most `limit` bytes, never ending in half a double-byte character.
std::string AdjustField(const std::string& source, size_t limit) {
    std::string text = source;
    TrimCharSpace(text, limit);
    size_t end = 0;
    // Walks whole characters and keeps what was passed. With limit 5 and the bytes a b c d 82
    // under code page 932, the walk reaches 4, finds a lead byte whose partner would be at 5,
    // stops there and leaves "abcd".
    while (end < text.size()) {
        const auto c = static_cast<uint8_t>(text[end]);
        if (!IsDBCSLeadByte(c)) {
            ++end;
            continue;
        }
        // A trail byte that would fall outside, or a byte that cannot be one, ends the text.
        if (end + 1 >= limit || end + 1 >= text.size() || static_cast<uint8_t>(text[end + 1]) < 0x40) break;
        end += 2;
    }
    text.resize(end);
    return text;
}

}  // namespace

// Fits the name in the append buffer before the record is added, so it has to run after the kind
// and the name were set and before ConfirmAppend. It goes by the kind byte in the buffer itself,
// not by poolType_. Other tables, other kinds, a buffer too short for the whole name field and
// names of up to 35 bytes are left as they are.
void File::Adjust_DS__TPOOLFILE() {
    constexpr size_t kKindAt = 4, kNameAt = 5;
    constexpr uint8_t kPoolKinds[] = {3, 10};
    if (table_ != kPoolTaskTable || appendBuffer_.size() < kNameAt + kPoolValueBytes) return;
    const uint8_t kind = appendBuffer_[kKindAt];
    if (kind != kPoolKinds[0] && kind != kPoolKinds[1]) return;
    char* name = reinterpret_cast<char*>(appendBuffer_.data() + kNameAt);
    // The search for the end is bounded by the field, because a name that fills all 236 bytes has
    // no zero after it.
    const size_t length = strnlen(name, kPoolValueBytes);
    if (length <= kPoolNameBytes - 1) return;
    const std::string fitted = AdjustField(std::string(name, length), kPoolNameBytes - 1);
    std::memcpy(name, fitted.data(), fitted.size());
    // The rest of the field is cleared so that the tail of the longer name does not stay behind
    // the new end: a 47-byte name cut to 35 leaves 201 bytes to zero.
    std::memset(name + fitted.size(), 0, kPoolValueBytes - fitted.size());
}

// Created on first use and shared by the Files of the process. Adding an entry may move the
// vector's contents, which is why a File keeps the number of its entry and not a pointer to it.
// Entries must keep their places, since those numbers are not updated.
std::vector<FileData>& FileLayoutCache() {
    static std::vector<FileData> cache(3);
    return cache;
}

// The per-field vectors get their size here and are indexed by field number afterwards. A count
// below zero gives empty vectors instead of a huge size after the cast.
FileData::FileData(int32_t tableNumber, int32_t count, uint32_t length)
    : table(tableNumber), fieldCount(count), recordLength(length),
      indexBlocks(static_cast<size_t>(count > 0 ? count : 0), 0),
      indexUsers(static_cast<size_t>(count > 0 ? count : 0), 0),
      indexPreExisting(static_cast<size_t>(count > 0 ? count : 0), 0),
      fields(static_cast<size_t>(count > 0 ? count : 0)) {}

// The field count used when a File is made with -1, found by table number. A table with 0 here
// needs its count given by the caller, or the File has no fields to read.
const int32_t File::nNumOfFields[60] = {
    4, 10, 12, 13, 7, 4, 7, 8, 9, 5,    // 0-9
    23, 6, 10, 0, 0, 0, 0, 0, 0, 0,     // 10-19
    0, 0, 0, 0, 0, 0, 28, 0, 9, 6,      // 20-29
    10, 0, 0, 0, 0, 0, 0, 0, 0, 6,      // 30-39
    0, 0, 0, 0, 17, 0, 0, 7, 0, 0,      // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 10, 0,      // 50-59
};

// Sends nothing to the host; it only finds or adds the cache entry for the table and count. A
// count of -1 takes the default of the table, so (10, -1) becomes 23 fields, and other negative
// counts become 0. Table 10 with 3 fields and table 10 with 23 are separate entries with separate
// user counts.
File::File(int32_t table, int32_t fieldCount, int32_t ownerFilter, int32_t kindFilter)
    : ownerFilter_(ownerFilter), kindFilter_(kindFilter), table_(table) {
    if (fieldCount == -1) fieldCount = table >= 0 && table < 60 ? nNumOfFields[table] : 0;
    if (fieldCount < 0) fieldCount = 0;
    positions_.assign(static_cast<size_t>(fieldCount), 0);
    indexOpen_.assign(static_cast<size_t>(fieldCount), 0);
    std::vector<FileData>& cache = FileLayoutCache();
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].table == table && cache[i].fieldCount == fieldCount) {
            layoutIndex_ = static_cast<int32_t>(i);
            return;
        }
    }
    cache.emplace_back(table, fieldCount, 0);
    layoutIndex_ = static_cast<int32_t>(cache.size() - 1);
}

// Built on the assignment, which frees the selection of its left side first, so the new object's
// selection handle must already start as 0.
File::File(const File& other) { *this = other; }

// The selection of this File is freed and the other's is not taken over: its block belongs to one
// File, and a second holder would free it again. Position, current index and layout entry are
// copied, so both read the same place in the table.
File& File::operator=(const File& other) {
    if (this == &other) return *this;
    TerminateSelection();
    poolType_ = other.poolType_;
    ownerFilter_ = other.ownerFilter_;
    kindFilter_ = other.kindFilter_;
    resourceType_ = other.resourceType_;
    appendBuffer_ = other.appendBuffer_;
    table_ = other.table_;
    layoutIndex_ = other.layoutIndex_;
    open_ = other.open_;
    currentIndex_ = other.currentIndex_;
    positions_ = other.positions_;
    indexOpen_ = other.indexOpen_;
    closing_ = other.closing_;
    written_ = other.written_;
    return *this;
}

File::~File() {
    if (open_) Close();
    TerminateSelection();
}

// Looked up afresh on each call. Do not keep the reference while another File is constructed,
// because a new cache entry may move the old ones.
FileData& File::layout() const { return FileLayoutCache()[static_cast<size_t>(layoutIndex_)]; }

int32_t File::Open() {
    if (open_) return 1;
    closing_ = 0;
    FileData& d = layout();
    // Only the first user of the layout talks to the host. Later Files raise the count and read
    // through the blocks already stored; they do not mark index 0 as opened by themselves, so
    // their Close leaves it alone.
    if (d.openCount == 0) {
        const bool hasFields = d.fieldCount > 0;
        HostRepoReply reply = SendFileRequest(file_op::Access, table_, 0);
        if (reply.status == file_status::Ok) {
            if (hasFields) {
                // The index was there before this library came, so the last CloseIndex must not
                // drop it. For the same reason keepLoaded below stops Close from unloading the
                // table.
                d.indexPreExisting[0] = 1;
                indexOpen_[0] = 1;
                ++d.indexUsers[0];
            }
            d.keepLoaded = 1;
        } else if (reply.status == file_status::NotLoaded) {
            // Here the library loads the table itself. indexPreExisting and keepLoaded stay unset,
            // which is what later makes the last Close drop the index and unload the table.
            reply = SendFileRequest(file_op::LoadAndIndex, table_, 0);
            if (reply.status != file_status::Ok) return 0;
            if (hasFields) {
                indexOpen_[0] = 1;
                ++d.indexUsers[0];
            }
        } else if (reply.status == file_status::NoIndex) {
            // Loaded by someone else but without an index on field 0. The table has to stay
            // loaded, and no index is counted as opened by this File.
            d.keepLoaded = 1;
        } else {
            return 0;
        }
        // The reply is that of Access or, after a load, that of LoadAndIndex. Its record block,
        // index block and count are shared by the Files of this layout.
        d.records = reply.records;
        if (hasFields) d.indexBlocks[0] = reply.block;
        d.recordCount = reply.count;
        if (hasFields) positions_[0] = 0;
        currentIndex_ = 0;
        const HostRepoReply length = SendFileRequest(file_op::Access, table_, 0);
        // In a reply to Access, recordNumber carries the length of one record.
        d.recordLength = length.status == file_status::NotLoaded ? kUnknownRecordLength
                                                                  : static_cast<uint32_t>(length.recordNumber);
        for (int32_t j = 0; j < d.fieldCount; ++j) {
            const HostRepoReply field = SendFileRequest(file_op::DescribeField, table_, j);
            // Only "not loaded" ends the loop. A field without an index answers with another
            // status but still gives its description: count is the offset, recordNumber the length
            // and records the type.
            if (field.status == file_status::NotLoaded) break;
            d.fields[static_cast<size_t>(j)] = {field.count, field.recordNumber, static_cast<int32_t>(field.records)};
        }
    }
    open_ = 1;
    ++d.openCount;
    return 1;
}

// The order matters. The indexes go first, because CloseIndex works only on an open File, then the
// selection, the write-back and the unloading. open_ is cleared last, so when the host refuses to
// write back or unload, 0 is returned and the File still counts as open.
int32_t File::Close() {
    // Lets CloseIndex accept field 0, which it refuses at other times. Open clears the flag again.
    closing_ = 1;
    if (!open_) return 0;
    appendBuffer_.clear();
    for (int32_t f = 0; f < static_cast<int32_t>(indexOpen_.size()); ++f) {
        if (indexOpen_[static_cast<size_t>(f)]) CloseIndex(f);
    }
    TerminateSelection();
    FileData& d = layout();
    if (written_ && SendFileRequest(file_op::WriteBack, table_, 0).status != file_status::Ok) return 0;
    // A count of 1 means that this File is the last user. With two Files open, the first Close
    // only lowers the count to 1 and the table stays.
    if (d.openCount == 1 && !d.keepLoaded && SendFileRequest(file_op::Unload, table_, 0).status != file_status::Ok)
        return 0;
    open_ = 0;
    if (--d.openCount <= 0) {
        d.openCount = 0;
        // Forgotten with the last user, so that the next Open asks the host again whether the
        // table was loaded before.
        d.keepLoaded = 0;
    }
    return 1;
}

// The first user asks whether the index exists. If it does, it is marked as not ours; if not, it
// is built. Later users share the stored block without a request. On success the index becomes the
// current one, at its first record.
int32_t File::OpenIndex(int32_t field) {
    if (!open_ || !validField(field)) return 0;
    const size_t f = static_cast<size_t>(field);
    // An index this File has already opened keeps its position, and the current index does not
    // change. Use SetCurrIndex to switch back to it.
    if (indexOpen_[f]) return 1;
    FileData& d = layout();
    if (d.indexUsers[f] == 0) {
        HostRepoReply reply = SendFileRequest(file_op::Access, table_, field);
        if (reply.status == file_status::Ok) {
            d.indexPreExisting[f] = 1;
        } else if (reply.status == file_status::NoIndex) {
            reply = SendFileRequest(file_op::IndexField, table_, field);
            if (reply.status != file_status::Ok) return 0;
        } else {
            return 0;
        }
        d.indexBlocks[f] = reply.block;
    }
    positions_[f] = 0;
    currentIndex_ = field;
    indexOpen_[f] = 1;
    ++d.indexUsers[f];
    return 1;
}

// Returns 1 when the index is closed afterwards, even if it was not open. Only the last user sends
// DropIndex, and only for an index that did not exist before. If the host refuses, the counts and
// marks stay as they were. After a close, field 0 is the current index again, whichever index was
// closed.
int32_t File::CloseIndex(int32_t field) {
    if (!open_ || !validField(field) || (field == 0 && !closing_)) return 0;
    const size_t f = static_cast<size_t>(field);
    if (!indexOpen_[f]) return 1;
    FileData& d = layout();
    if (d.indexUsers[f] == 1 && !d.indexPreExisting[f] &&
        SendFileRequest(file_op::DropIndex, table_, field).status != file_status::Ok)
        return 0;
    indexOpen_[f] = 0;
    --d.indexUsers[f];
    currentIndex_ = 0;
    if (d.indexUsers[f] <= 0) {
        d.indexUsers[f] = 0;
        d.indexPreExisting[f] = 0;
        d.indexBlocks[f] = 0;
    }
    return 1;
}

int32_t File::IsIndexOpened(int32_t field) { return validField(field) ? indexOpen_[static_cast<size_t>(field)] : 0; }

// Does not touch positions: each index has its own, so switching away and back returns to the same
// place.
int32_t File::SetCurrIndex(int32_t field) {
    if (!validField(field) || !indexOpen_[static_cast<size_t>(field)]) return 0;
    currentIndex_ = field;
    return 1;
}

int32_t File::RecordCount() const { return open_ ? std::max(layout().recordCount, 0) : 0; }

// Like the other three moves, it ends the selection before checking anything, so a move that
// returns 0 has ended it as well.
int32_t File::FirstRecord() {
    TerminateSelection();
    if (!open_ || layout().recordCount <= 0 || !validField(currentIndex_)) return 0;
    positions_[static_cast<size_t>(currentIndex_)] = 0;
    return 1;
}

int32_t File::LastRecord() {
    TerminateSelection();
    if (!open_ || layout().recordCount <= 0 || !validField(currentIndex_)) return 0;
    positions_[static_cast<size_t>(currentIndex_)] = layout().recordCount - 1;
    return 1;
}

int32_t File::NextRecord() {
    TerminateSelection();
    if (!open_ || layout().recordCount <= 0 || !validField(currentIndex_)) return 0;
    int32_t& position = positions_[static_cast<size_t>(currentIndex_)];
    // At the last record the position stays where it is and 0 is returned, so a loop of "read,
    // then NextRecord" sees the last record once.
    if (position >= layout().recordCount - 1) return 0;
    ++position;
    return 1;
}

int32_t File::PreviousRecord() {
    TerminateSelection();
    if (!open_ || layout().recordCount <= 0 || !validField(currentIndex_)) return 0;
    int32_t& position = positions_[static_cast<size_t>(currentIndex_)];
    if (position <= 0) return 0;
    --position;
    return 1;
}

// Zeroes the handle after freeing it, so it can be called again without a selection being there.
void File::TerminateSelection() {
    if (selection_) GlobalFree(selection_);
    selection_ = 0;
    selectionPosition_ = 0;
    selectionCount_ = 0;
}

// Only the first character counts: "Role" becomes 'R', which is 82. It goes through a signed byte
// because passesFilter reads the record's byte as signed; without that, characters from 0x80 up
// would not match.
void File::SetResourceType(const char* type) {
    resourceType_ = type ? static_cast<int32_t>(static_cast<int8_t>(type[0])) : 0;
}

// Brings a value into the form in which the field stores it, for searching and comparing. The
// field must already be checked by the caller. The result has the field's length, except for pool
// names, where the text is held to 36 bytes within a zero-filled buffer of at least 236.
std::vector<uint8_t> File::prepareValue(int32_t field, const char* value, int32_t pad) const {
    const FileData::FieldInfo& info = layout().fields[static_cast<size_t>(field)];
    const size_t fieldBytes = info.length > 0 ? static_cast<size_t>(info.length) : 0;
    const bool pool = poolType_ == kPoolType && field == kPoolTaskField && table_ == kPoolTaskTable;
    const size_t length = pool ? kPoolNameBytes : fieldBytes;
    std::vector<uint8_t> out(pool && fieldBytes < kPoolValueBytes ? kPoolValueBytes : (pool ? fieldBytes : length), 0);
    if (!value || length == 0) return out;
    if (info.type != kTextFieldType) {
        // Values that are not text are copied by the field's length and not up to a zero, since a
        // number may contain zero bytes. The caller must therefore pass at least that many bytes.
        std::memcpy(out.data(), value, length);
        return out;
    }
    const size_t n = std::strlen(value);
    // A text too long is first cut to length - 1 and then trimmed. For a 6-byte field, "  abcdef"
    // becomes "  abc" and then "abc". The last byte stays 0.
    if (n + 1 > length) {
        const std::string cut = AdjustField(std::string(value, length - 1), length - 1);
        std::memcpy(out.data(), cut.data(), cut.size());
        if (pad && !pool) std::memset(out.data() + cut.size(), ' ', length - 1 - cut.size());
    } else if (n + 1 < length) {
        std::memcpy(out.data(), value, n);
        // Blanks fill up to the last byte but one. In a 12-byte field, "long name" takes 0 to 8,
        // blanks take 9 and 10, and byte 11 stays 0.
        if (pad && !pool) std::memset(out.data() + n, ' ', length - 1 - n);
    } else {
        std::memcpy(out.data(), value, n);
    }
    return out;
}

// The filter depends on the table number and reads at fixed offsets, so the record must be long
// enough for its table. Bytes are compared as signed values.
bool File::passesFilter(const uint8_t* record) const {
    switch (table_) {
    case 2: return bytes::load_i8(record, 56) == kindFilter_;
    case 3: return bytes::load_i8(record, 40) == resourceType_;
    case 6:
        // The owner (a classification's number) sorts only the kind-2 entries; media and the other
        // coded lists are found by their kind.
        return bytes::load_i8(record, 0) == kindFilter_ && (kindFilter_ != 2 || bytes::load_i32(record, 41) == ownerFilter_);
    case 10: return bytes::load_i8(record, 4) == kindFilter_;
    default: return true;
    }
}

// Ends the old selection even if the new search finds nothing. The host returns copies of the
// matching records in a block that this File then owns; it is either kept as the selection or
// freed here.
int32_t File::Locate(int32_t field, const char* key, int32_t pad) {
    if (!open_) return 0;
    TerminateSelection();
    if (!validField(field)) return 0;
    std::vector<uint8_t> prepared = prepareValue(field, key, pad);
    const DWORD token = MakeAddressToken(prepared.data());
    const HostRepoReply reply = SendFileRequest(file_op::FindAll, table_, field, token);
    // The token stands for the address of the prepared bytes, so these must live until the request
    // has returned. The token is given back on success and failure alike.
    ReleaseAddressToken(token);
    if (reply.status != file_status::Ok || !reply.block) return 0;
    // The found records are copied to the front of the block, the filter's rejects dropped.
    const size_t length = layout().recordLength;
    uint8_t* found = static_cast<uint8_t*>(GlobalLock(reply.block));
    const size_t room = length == 0 ? 0 : GlobalSize(reply.block) / length;
    // The count is trusted only when it is positive and smaller than what the block can hold;
    // otherwise the block's size decides, so the loop stays inside the block.
    const size_t count = reply.count > 0 && static_cast<size_t>(reply.count) < room ? static_cast<size_t>(reply.count) : room;
    size_t kept = 0;
    for (size_t i = 0; found && i < count; ++i) {
        uint8_t* record = found + i * length;
        if (!passesFilter(record)) continue;
        // kept is never ahead of i, so a record moves only towards the front. Of three matches
        // with kinds 1, 2 and 1 and filter 1, the first stays and the third moves to place 1.
        if (kept != i) std::memmove(found + kept * length, record, length);
        ++kept;
    }
    if (found) GlobalUnlock(reply.block);
    if (kept == 0) {
        GlobalFree(reply.block);
        return 0;
    }
    selection_ = reply.block;
    selectionCount_ = static_cast<int32_t>(kept);
    selectionPosition_ = 0;
    return 1;
}

int32_t File::LocateNext() {
    if (!open_ || !selection_ || selectionPosition_ >= selectionCount_ - 1) return 0;
    ++selectionPosition_;
    return 1;
}

// Returns the current record inside a locked block, so a caller that gets a pointer must call
// ReleaseValue after reading. On null nothing is left locked. A selection goes before the index
// position.
const uint8_t* File::SetValue() {
    const FileData& d = layout();
    const size_t length = d.recordLength;
    if (length == 0 || length == kUnknownRecordLength) return nullptr;
    if (selection_) {
        auto* block = static_cast<const uint8_t*>(GlobalLock(selection_));
        if (!block) return nullptr;
        lockedBlocks_[0] = selection_;
        if (selectionPosition_ < 0 || selectionPosition_ >= selectionCount_ ||
            (static_cast<size_t>(selectionPosition_) + 1) * length > GlobalSize(selection_)) {
            ReleaseValue();
            return nullptr;
        }
        return block + static_cast<size_t>(selectionPosition_) * length;
    }
    if (!validField(currentIndex_)) return nullptr;
    const HGLOBAL index = d.indexBlocks[static_cast<size_t>(currentIndex_)];
    if (!index || !d.records) return nullptr;
    auto* records = static_cast<const uint8_t*>(GlobalLock(d.records));
    if (!records) return nullptr;
    lockedBlocks_[0] = d.records;
    auto* numbers = static_cast<const uint8_t*>(GlobalLock(index));
    if (!numbers) {
        ReleaseValue();
        return nullptr;
    }
    lockedBlocks_[1] = index;
    // The position and the record number it holds are checked against the blocks as they are
    // now: records deleted since the open shrink them.
    const int32_t position = positions_[static_cast<size_t>(currentIndex_)];
    if (position < 0 || position >= d.recordCount || (static_cast<size_t>(position) + 1) * 4 > GlobalSize(index)) {
        ReleaseValue();
        return nullptr;
    }
    // An index block is a list of 4-byte record numbers in the order of its field. In a table
    // shrunk to two 40-byte records, number 2 would need 120 bytes where 80 are left, and the read
    // is refused.
    const int32_t number = bytes::load_i32(numbers, static_cast<size_t>(position) * 4);
    if (number < 0 || (static_cast<size_t>(number) + 1) * length > GlobalSize(d.records)) {
        ReleaseValue();
        return nullptr;
    }
    return records + static_cast<size_t>(number) * length;
}

// Unlocks whatever SetValue noted, in either of its two ways, and clears the notes so that a
// second call does nothing. lockedRecord_ at null means that no read is going on.
void File::ReleaseValue() {
    for (HGLOBAL& block : lockedBlocks_) {
        if (block) GlobalUnlock(block);
        block = 0;
    }
    lockedRecord_ = nullptr;
}

// Returns a new copy of exactly the field's length, without adding a zero at the end, to be freed
// with ReleaseTypedOutput. Refused while another read still holds its record, since SetValue would
// overwrite the notes of the locked blocks.
char* File::GetFieldAsString(int32_t field) {
    if (!open_ || lockedRecord_ || !validField(field)) return nullptr;
    const FileData::FieldInfo& info = layout().fields[static_cast<size_t>(field)];
    // The field must lie inside the record; a field the host did not describe has no usable length
    // and gives null here.
    if (info.length <= 0 || info.offset < 0 ||
        static_cast<size_t>(info.offset) + static_cast<size_t>(info.length) > layout().recordLength)
        return nullptr;
    lockedRecord_ = SetValue();
    if (!lockedRecord_) return nullptr;
    char* copy = new char[static_cast<size_t>(info.length)];
    std::memcpy(copy, lockedRecord_ + info.offset, static_cast<size_t>(info.length));
    ReleaseValue();
    return copy;
}

std::vector<uint8_t> File::CompareBytes(int32_t field, const char* value, int32_t pad) const {
    if (!open_ || !validField(field)) return {};
    // The form a stored value has: an external process's name in the tasks' table is kept in 36
    // bytes, not padded, and a name too long is cut as the store cuts it.
    std::vector<uint8_t> prepared = prepareValue(field, value, pad);
    const int32_t length = layout().fields[static_cast<size_t>(field)].length;
    // An empty result means that no comparison is possible. A pool buffer may be longer than the
    // field and is cut to the field's length below.
    if (length <= 0 || prepared.size() < static_cast<size_t>(length)) return {};
    prepared.resize(static_cast<size_t>(length));
    return prepared;
}

// Compares the whole field, with its blanks and zeros, so pad must match the way the value was
// stored. 0 stands both for a difference and for a field that could not be read.
int32_t File::CompareFieldAsString(int32_t field, const char* value, int32_t pad) {
    const std::vector<uint8_t> prepared = CompareBytes(field, value, pad);
    if (prepared.empty()) return 0;
    char* stored = GetFieldAsString(field);
    if (!stored) return 0;
    const int32_t equal = std::memcmp(stored, prepared.data(), prepared.size()) == 0 ? 1 : 0;
    ReleaseTypedOutput(stored);
    return equal;
}
