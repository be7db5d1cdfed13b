// The memo file beside a dBase table: the text a memo field's block number names, read from the
// file's bytes in memory. A memo costs at most the bytes it can give (65,535, or the length its
// block states): a memo without its end mark never sends the reader through the rest of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The most bytes of a memo's text that the import keeps.
constexpr size_t kDbfMemoLongestText = 65535;

// The smallest memo file of each kind that can hold a memo: a dBase file's block size lies at 20,
// a FoxPro file's header fills 512 bytes.
constexpr size_t kDbtMemoHeaderBytes = 22;
constexpr size_t kFptMemoHeaderBytes = 512;

// The text of the memo at `block` of the memo file `memo` (`size` bytes): a dBase ".dbt" file
// (blocks of 512 bytes or of the size at 20; a dBase III memo ends at 0x1A, a dBase IV memo starts
// with FF FF 08 00 and its length, header included) or, with `foxPro`, a ".fpt" file (the block
// size big-endian at 6; each memo starts its block with its kind, 1 for a text, and its length,
// both big-endian). The text ends at its first zero byte, trailing blanks dropped, and comes with
// a zero after it; none for an empty text, a block outside the file or a memo that is no text.
std::optional<std::vector<uint8_t>> DbfMemoText(const uint8_t* memo, size_t size, bool foxPro, uint64_t block);
