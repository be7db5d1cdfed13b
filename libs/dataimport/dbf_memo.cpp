// Reading one memo of a dBase or FoxPro memo file. Every search for an end mark stops at the longest
// text kept: a memo file of megabytes without end marks is read a memo's worth per value.
#include "libs/dataimport/dbf_memo.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kDbtDefaultBlock = 512;
constexpr size_t kDbtBlockSizeAt = 20;
constexpr uint8_t kDbtMemoEnd = 0x1A;
constexpr size_t kFptBlockSizeAt = 6;
constexpr size_t kFptMemoHeader = 8;
constexpr uint32_t kFptText = 1;

uint32_t MemoBigEndian32(const uint8_t* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// The bytes before the first `mark` among the `length` at `start` (all of them without one).
size_t BytesBefore(const uint8_t* start, size_t length, uint8_t mark) {
    const void* found = std::memchr(start, mark, length);
    return found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - start) : length;
}

// The text of `length` bytes at `start`: up to its first zero byte and no longer than kept, without
// trailing blanks.
std::optional<std::vector<uint8_t>> TextOfMemo(const uint8_t* start, size_t length) {
    length = BytesBefore(start, std::min(length, kDbfMemoLongestText), 0);
    while (length > 0 && start[length - 1] == ' ') --length;
    if (length == 0) return std::nullopt;
    std::vector<uint8_t> value(start, start + length);
    value.push_back(0);
    return value;
}

std::optional<std::vector<uint8_t>> DbtMemoText(const uint8_t* memo, size_t size, uint64_t block) {
    if (size < kDbtMemoHeaderBytes) return std::nullopt;
    const size_t declared = bytes::load_u16(memo, kDbtBlockSizeAt);
    const uint64_t at = block * (declared != 0 ? declared : kDbtDefaultBlock);
    if (at >= size) return std::nullopt;
    const uint8_t* start = memo + at;
    size_t available = size - static_cast<size_t>(at);
    size_t length = 0;
    if (available >= 8 && start[0] == 0xFF && start[1] == 0xFF && start[2] == 0x08 && start[3] == 0x00) {
        const size_t stored = bytes::load_u32(start, 4);
        start += 8;
        available -= 8;
        length = stored >= 8 ? std::min(stored - 8, available) : 0;
    } else {
        // The end mark is looked for only as far as a text is kept.
        length = BytesBefore(start, std::min(available, kDbfMemoLongestText), kDbtMemoEnd);
    }
    return TextOfMemo(start, length);
}

// A FoxPro memo: the block's kind must be text (pictures and OLE objects are not texts), its length
// within the file.
std::optional<std::vector<uint8_t>> FptMemoText(const uint8_t* memo, size_t size, uint64_t block) {
    if (size < kFptMemoHeaderBytes) return std::nullopt;
    const size_t blockSize = (size_t{memo[kFptBlockSizeAt]} << 8) | memo[kFptBlockSizeAt + 1];
    if (blockSize == 0) return std::nullopt;
    const uint64_t at = block * blockSize;
    if (at < kFptMemoHeaderBytes || at + kFptMemoHeader > size) return std::nullopt;
    const uint8_t* start = memo + at;
    if (MemoBigEndian32(start) != kFptText) return std::nullopt;
    const size_t available = size - static_cast<size_t>(at) - kFptMemoHeader;
    const size_t length = std::min<uint64_t>(MemoBigEndian32(start + 4), available);
    return TextOfMemo(start + kFptMemoHeader, length);
}

}  // namespace

std::optional<std::vector<uint8_t>> DbfMemoText(const uint8_t* memo, size_t size, bool foxPro, uint64_t block) {
    return foxPro ? FptMemoText(memo, size, block) : DbtMemoText(memo, size, block);
}
