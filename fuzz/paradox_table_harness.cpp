// The Paradox table source under the fuzzer, through the same open, walk and value reads as the
// import loop.
#include "fuzz/paradox_table_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/dataimport/paradox_source.h"
#include "platform/win32/bytes.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Bounds the walk whatever the block chain says, so that a chain leading round in a circle cannot
// hold up the run.
constexpr int kMaxParadoxRowsWalked = 5000;
constexpr const char* kBlobMarker = "%BLOBS%";

// One table of two one-kilobyte blocks, linked 2 -> 1, with the columns' bytes of each row given.
std::string SeedParadox(uint8_t version, const std::vector<std::pair<uint8_t, uint8_t>>& columns,
                        const std::vector<std::string>& rows) {
    // The record length is the sum of the column widths, with 17 for a BCD column: the memo
    // columns below give 14 + 10 + 17 = 41, not 14 + 10 + 2.
    size_t recordLength = 0;
    for (const auto& c : columns) recordLength += c.first == 0x17 ? 17 : c.second;  // BCD: 17, whatever its entry
    const size_t fieldList = version >= 5 ? 0x78 : 0x58;
    std::string b(0x400, '\0');
    bytes::store_u16(b.data(), 0x00, static_cast<uint16_t>(recordLength));
    bytes::store_u16(b.data(), 0x02, 0x400);
    b[0x04] = 2;
    b[0x05] = 1;
    bytes::store_u32(b.data(), 0x06, static_cast<uint32_t>(rows.size()));
    bytes::store_u16(b.data(), 0x0C, 2);
    bytes::store_u16(b.data(), 0x0E, 2);
    bytes::store_u16(b.data(), 0x21, static_cast<uint16_t>(columns.size()));
    b[0x39] = static_cast<char>(version);
    // The column names start behind the field list, and their place depends on the version and the
    // number of columns. Ten columns give 120 + 60 + 4 + 261 = 445 in version 12 and 88 + 60 + 4 +
    // 79 = 231 in version 3. Each name is one letter, ended by a zero byte the block was filled
    // with.
    size_t names = fieldList + columns.size() * 6 + 4 + (version >= 12 ? 261 : 79);
    for (size_t i = 0; i < columns.size(); ++i) {
        b[fieldList + 2 * i] = static_cast<char>(columns[i].first);
        b[fieldList + 2 * i + 1] = static_cast<char>(columns[i].second);
        b[names] = static_cast<char>('A' + i);
        names += 2;
    }
    std::string first(0x400, '\0'), second(0x400, '\0');
    bytes::store_i16(first.data(), 4, -static_cast<int16_t>(recordLength));  // an empty block
    bytes::store_u16(second.data(), 0, 1);
    // The value is the offset of the last record, not the size of the data: two records of 41
    // bytes give 41, and a single record gives 0. That is why the empty block above needs a
    // negative value.
    bytes::store_i16(second.data(), 4, static_cast<int16_t>((rows.size() - 1) * recordLength));
    // A longer row is cut to the record length, but a shorter one would shrink the block and shift
    // what follows, so each row must be given at full length.
    for (size_t i = 0; i < rows.size(); ++i) second.replace(6 + i * recordLength, recordLength, rows[i].substr(0, recordLength));
    return b + first + second;
}

// The bytes of a literal, zero bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the zero byte the compiler adds, and N - 1 drops that one alone: "Check\0" gives
    // six bytes, its written zero kept.
    return std::string(literal, N - 1);
}

}  // namespace

int RunParadoxTableInput(const std::string& folder, const uint8_t* data, size_t size) {
    // What follows the marker is the table's blob file.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t marker = input.find(kBlobMarker);
    // The folder is used again for the next input, so a blob file left by an earlier one must go
    // before a table without a marker is opened.
    std::remove((folder + "import.mb").c_str());
    if (marker != std::string::npos) {
        std::ofstream out(folder + "import.mb", std::ios::binary | std::ios::trunc);
        out << input.substr(marker + std::strlen(kBlobMarker));
        FuzzRequire(static_cast<bool>(out), "a blob file can be written");
    }
    {
        std::ofstream out(folder + "import.db", std::ios::binary | std::ios::trunc);
        // Without a marker the position is npos and the whole input becomes the table. The braces
        // close the stream before the source opens the file.
        out << input.substr(0, marker);
        FuzzRequire(static_cast<bool>(out), "an input file can be written");
    }
    CParadoxSource source;
    source.SetFile(folder, "import.db");
    if (!source.OpenChosenFile()) {
        FuzzRequire(source.TakeErrorText().has_value(), "a refused table leaves its error text");
        FuzzRequire(!source.IsOpened(), "a refused table is not open");
        return 1;
    }
    FuzzRequire(source.FieldCount() >= 1, "an open table has a field");
    int rows = 0;
    for (int32_t moved = source.FirstRecord(); moved && rows < kMaxParadoxRowsWalked; moved = source.NextRecord(), ++rows) {
        for (int32_t field = 0; field < source.FieldCount(); ++field) {
            const auto value = source.GetFieldValue(field);
            // A field may have no value at all; the width rules hold only for a value that is
            // there.
            if (!value) continue;
            const SourceField& f = source.Fields()[static_cast<size_t>(field)];
            switch (f.type) {
                case kSourceInteger:
                case kSourceDecimal:
                case kSourceInteger32: FuzzRequire(value->size() == 4, "a number value is four bytes"); break;
                case kSourceYesNo: FuzzRequire(value->size() == 1 && (*value)[0] <= 1, "a yes/no value is 0 or 1"); break;
                // Types not named above are held to the rule for text: at least the closing zero
                // byte, so an empty text is one byte long and not zero.
                default: FuzzRequire(!value->empty() && value->back() == 0, "a text value ends with a zero byte"); break;
            }
        }
    }
    source.TakeErrorText();
    FuzzRequire(source.Close() == 1, "an open table closes");
    return 0;
}

std::vector<std::pair<std::string, std::string>> ParadoxTableSeeds() {
    // The widths add up to 49, the length of the row built below and of the row of 49 zero bytes
    // in the first of the two seeds that use these columns.
    const std::vector<std::pair<uint8_t, uint8_t>> every = {{0x01, 6}, {0x02, 4}, {0x03, 2}, {0x04, 4}, {0x05, 8},
                                                            {0x06, 8}, {0x09, 1}, {0x14, 4}, {0x15, 8}, {0x16, 4}};
    std::string row;
    for (const std::string& part : {Bytes("Check\0"), Bytes("\x80\x0B\x46\x64"), Bytes("\x7F\xFD"), Bytes("\x80\x01\x11\x70"),
                                    Bytes("\xC0\x33\xFD\x70\xA3\xD7\x0A\x3D"), Bytes("\x3F\xF9\xFF\xFF\xFF\xFF\xFF\xFF"),
                                    Bytes("\x81"), Bytes("\x80\x38\xCE\xF8"), Bytes("\xC2\xAB\x8E\x3A\xD0\x2B\x00\x00"),
                                    Bytes("\x80\x00\x00\x05")})
        row += part;
    // A memo in a shared block of the blob file, one in a block of its own, a BCD number beside them.
    std::string blobs(0x3000, '\0');
    blobs[0x1000] = 3;
    blobs.replace(0x1000 + 12, 5, Bytes("\x15\x02\x00\x00\x04"));
    // The texts must be as long as the first row of the memo seed says: 20 bytes here, 0x14 in the
    // row, and 30 bytes at 0x2009, 0x1E in the row. Each replacement is as long as what it
    // replaces, so the later offsets hold.
    blobs.replace(0x1150, 20, "twenty bytes of text");
    blobs.replace(0x2000, 9, Bytes("\x02\x01\x00\x1E\x00\x00\x00\x00\x00"));
    blobs.replace(0x2009, 30, "thirty bytes in a block alone.");
    const std::string bcd = Bytes("\xC2\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x14\x15");
    const std::vector<std::pair<uint8_t, uint8_t>> memoColumns = {{0x0C, 14}, {0x0D, 10}, {0x17, 2}};
    return {
        {"memos-and-bcd", SeedParadox(12, memoColumns,
                                      {Bytes("twen\x00\x10\x00\x00\x14\x00\x00\x00\x01\x00") +
                                           Bytes("\xFF\x20\x00\x00\x1E\x00\x00\x00\x02\x00") + bcd,
                                       Bytes("ab\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00") +
                                           std::string(10, '\0') + std::string(17, '\0')}) +
                              kBlobMarker + blobs},
        {"every-type-v7", SeedParadox(12, every, {row, std::string(49, '\0')})},
        {"every-type-v3", SeedParadox(3, every, {row})},
        {"one-alpha", SeedParadox(9, {{0x01, 3}}, {"abc", Bytes("de\0")})},
    };
}
