// The dBase table source under the fuzzer, through the same open, walk and value reads as the
// import loop.
#include "fuzz/dbase_table_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/dataimport/dbf_source.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr int kMaxDbfRowsWalked = 5000;
constexpr const char* kMemoMarker = "%MEMO%";
constexpr size_t kLongestMemo = 65535;

std::string SeedTable(const std::vector<std::pair<std::string, std::pair<char, uint8_t>>>& columns,
                      const std::vector<std::string>& records, uint8_t version = 0x03) {
    const size_t headerLength = 32 + 32 * columns.size() + 1;
    size_t recordLength = 1;
    for (const auto& c : columns) recordLength += c.second.second;
    std::string b(headerLength, '\0');
    b[0] = static_cast<char>(version);
    bytes::store_u32(b.data(), 4, static_cast<uint32_t>(records.size()));
    bytes::store_u16(b.data(), 8, static_cast<uint16_t>(headerLength));
    bytes::store_u16(b.data(), 10, static_cast<uint16_t>(recordLength));
    for (size_t i = 0; i < columns.size(); ++i) {
        char* d = b.data() + 32 + 32 * i;
        std::memcpy(d, columns[i].first.data(), std::min<size_t>(columns[i].first.size(), 10));
        d[11] = columns[i].second.first;
        d[16] = static_cast<char>(columns[i].second.second);
    }
    b[headerLength - 1] = 0x0D;
    for (const std::string& r : records) b += r.substr(0, recordLength) + std::string(recordLength - std::min(recordLength, r.size()), ' ');
    return b + "\x1A";
}

}  // namespace

int RunDbaseTableInput(const std::string& folder, const uint8_t* data, size_t size) {
    // What follows the marker is the table's memo file, under the names of both kinds.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t marker = input.find(kMemoMarker);
    const std::string table = input.substr(0, marker);
    const bool memos = marker != std::string::npos;
    for (const char* name : {"import.dbt", "import.fpt"}) {
        std::remove((folder + name).c_str());
        if (!memos) continue;
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out << input.substr(marker + std::strlen(kMemoMarker));
        FuzzRequire(static_cast<bool>(out), "a memo file can be written");
    }
    {
        std::ofstream out(folder + "import.dbf", std::ios::binary | std::ios::trunc);
        out << table;
        FuzzRequire(static_cast<bool>(out), "an input file can be written");
    }
    CDbfSource source;
    source.SetFile(folder, "import.dbf");
    if (!source.OpenChosenFile()) {
        FuzzRequire(source.TakeErrorText().has_value(), "a refused table leaves its error text");
        FuzzRequire(!source.IsOpened(), "a refused table is not open");
        return 1;
    }
    FuzzRequire(source.FieldCount() >= 1, "an open table has a field");
    int rows = 0;
    for (int32_t moved = source.FirstRecord(); moved && rows < kMaxDbfRowsWalked; moved = source.NextRecord(), ++rows) {
        for (int32_t field = 0; field < source.FieldCount(); ++field) {
            const auto value = source.GetFieldValue(field);
            if (!value) continue;
            const SourceField& f = source.Fields()[static_cast<size_t>(field)];
            switch (f.type) {
                case kSourceDecimal:
                case kSourceInteger32: FuzzRequire(value->size() == 4, "a number value is four bytes"); break;
                case kSourceYesNo: FuzzRequire(value->size() == 1 && (*value)[0] <= 1, "a yes/no value is 0 or 1"); break;
                default:
                    FuzzRequire(!value->empty() && value->back() == 0 &&
                                    value->size() <= (memos ? std::max<size_t>(f.engineSize, kLongestMemo) : f.engineSize) + 1,
                                "a text value ends with a zero byte inside its field's length");
                    break;
            }
        }
    }
    source.TakeErrorText();
    FuzzRequire(source.Close() == 1, "an open table closes");
    return 0;
}

std::vector<std::pair<std::string, std::string>> DbaseTableSeeds() {
    std::string count(4, '\0');
    bytes::store_i32(count.data(), 0, 42);
    return {
        {"every-type",
         SeedTable({{"NAME", {'C', 6}}, {"COST", {'N', 6}}, {"RATE", {'F', 5}}, {"DONE", {'L', 1}}, {"DUE", {'D', 8}},
                    {"COUNT", {'I', 4}}, {"NOTE", {'M', 10}}},
                   {" Check   12.5 -0.5T20240131" + count + "        12", "*Gone       1    1F20240101" + count + "          ",
                    " "})},
        {"one-text-column", SeedTable({{"A", {'C', 3}}}, {" abc", " d"})},
        {"memo-file",
         SeedTable({{"NAME", {'C', 4}}, {"NOTE", {'M', 10}}}, {" one          1", " two          2", " three        9"}) +
             kMemoMarker + std::string(512, '\0') + "first note\x1A\x1A" + std::string(500, ' ') +
             std::string("\xFF\xFF\x08\x00\x0F\x00\x00\x00second!", 15)},
        // FoxPro 2: blocks of 64 bytes, a text memo at block 8 and a picture at block 9.
        {"foxpro-memo-file",
         SeedTable({{"NAME", {'C', 4}}, {"NOTE", {'M', 10}}}, {" one          8", " two          9", " none          "},
                   0xF5) +
             kMemoMarker + std::string("\0\0\0\x0A\0\0\0\x40", 8) + std::string(504, '\0') +
             std::string("\0\0\0\x01\0\0\0\x0Bfox memo ok", 19) + std::string(45, '\0') +
             std::string("\0\0\0\0\0\0\0\x03pic", 11)},
    };
}
