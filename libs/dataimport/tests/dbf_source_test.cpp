// The dBase table source over files the tests write: every column type with its engine type and
// value, blanks as no value, deleted rows skipped, and damaged headers refused.
#include "libs/dataimport/dbf_memo.h"
#include "libs/dataimport/dbf_source.h"
#include "libs/dataimport/tests/table_files.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using table_files::DbfBytes;
using table_files::DbfColumn;
using table_files::Int32Bytes;

class DbfSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("dbfsource_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    CDbfSource& Source(const std::string& content) {
        std::ofstream(folder_ / "t.dbf", std::ios::binary) << content;
        source_ = std::make_unique<CDbfSource>();
        source_->SetFile(folder_.string(), "t.dbf");
        return *source_;
    }
    std::filesystem::path folder_;
    std::unique_ptr<CDbfSource> source_;
};

const std::vector<DbfColumn> kAllColumns = {{"NAME", 'C', 6}, {"COST", 'N', 6}, {"RATE", 'F', 5}, {"DONE", 'L', 1},
                                            {"DUE", 'D', 8},  {"COUNT", 'I', 4}, {"NOTE", 'M', 10}};

TEST_F(DbfSourceTest, EveryColumnTypeReadsBack) {
    const std::string row1 = std::string(" ") + "Check " + "  12.5" + " -0.5" + "T" + "20240131" + Int32Bytes(-7) +
                             "        12";
    const std::string deleted = std::string("*") + "Gone  " + "     1" + "    1" + "F" + "20240101" + Int32Bytes(1) +
                                "          ";
    const std::string blanks = std::string(" ") + "      " + "      " + "     " + " " + "        " + Int32Bytes(0) +
                               "          ";
    CDbfSource& s = Source(DbfBytes(kAllColumns, {row1, deleted, blanks}));
    ASSERT_EQ(s.OpenChosenFile(), 1);
    EXPECT_EQ(s.SourceKind(), 0);
    EXPECT_STREQ(s.DriverName(), "DBASE");
    ASSERT_EQ(s.FieldCount(), 7);
    const int32_t types[] = {0, 2, 2, 7, 4, 9, 99};
    const char* names[] = {"NAME", "COST", "RATE", "DONE", "DUE", "COUNT", "NOTE"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(s.Fields()[i].type, types[i]) << i;
        EXPECT_EQ(s.Fields()[i].name, names[i]);
    }
    ASSERT_EQ(s.FirstRecord(), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetFieldValue(0)->data()), "Check");
    EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(1)->data(), 0), 12.5f);
    EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(2)->data(), 0), -0.5f);
    EXPECT_EQ(s.GetFieldValue(3)->at(0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetFieldValue(4)->data()), "20240131");
    EXPECT_EQ(bytes::load_i32(s.GetFieldValue(5)->data(), 0), -7);
    ASSERT_EQ(s.NextRecord(), 1);  // the deleted row is passed over
    for (int32_t f : {0, 1, 2, 3, 4}) EXPECT_FALSE(s.GetFieldValue(f).has_value()) << f;
    EXPECT_EQ(s.TakeErrorText(), std::nullopt);
    EXPECT_EQ(s.NextRecord(), 0);
    EXPECT_TRUE(s.TakeErrorText().has_value());
    EXPECT_EQ(s.LastRecord(), 1);  // goes to the first row, as FirstRecord
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetFieldValue(0)->data()), "Check");
    EXPECT_EQ(s.Close(), 1);
}

// A memo column reads its texts from the memo file beside the table: a dBase III block (512 bytes,
// the text ended by 0x1A) and a dBase IV block (its size in the header, FF FF 08 00 and the
// length); a block number past the file or no number gives no value. Without the file the column
// is no text column.
TEST_F(DbfSourceTest, MemoColumnsReadTheirTextsFromTheMemoFile) {
    const std::vector<DbfColumn> columns = {{"NAME", 'C', 4}, {"NOTE", 'M', 10}};
    const std::vector<std::string> rows = {" one          1", " two          2", " far        999", " none          "};
    const struct {
        const char* what;
        std::string memo;
        const char* first;
        const char* second;
    } cases[] = {
        {"dBase III", std::string(512, '\0') + "first note\x1A\x1A" + std::string(500, ' ') + "second\x1A", "first note", "second"},
        {"dBase IV", [] {
             std::string m(64, '\0');
             bytes::store_u16(m.data(), 20, 64);
             m += std::string("\xFF\xFF\x08\x00", 4) + std::string("\x0F\x00\x00\x00", 4) + "seven!!" +
                  std::string(64 - 15, ' ');
             m += std::string("\xFF\xFF\x08\x00", 4) + std::string("\x0B\x00\x00\x00", 4) + "two";
             return m;
         }(), "seven!!", "two"},
    };
    for (const auto& c : cases) {
        std::ofstream(folder_ / "T.DBT", std::ios::binary) << c.memo;
        CDbfSource& s = Source(DbfBytes(columns, rows));
        ASSERT_EQ(s.OpenChosenFile(), 1) << c.what;
        EXPECT_EQ(s.Fields()[1].type, 0) << c.what;
        auto text = [&s]() {
            auto v = s.GetFieldValue(1);
            return v ? std::string(reinterpret_cast<const char*>(v->data())) : "<none>";
        };
        ASSERT_EQ(s.FirstRecord(), 1);
        EXPECT_EQ(text(), c.first) << c.what;
        ASSERT_EQ(s.NextRecord(), 1);
        EXPECT_EQ(text(), c.second) << c.what;
        ASSERT_EQ(s.NextRecord(), 1);
        EXPECT_EQ(text(), "<none>") << c.what;
        ASSERT_EQ(s.NextRecord(), 1);
        EXPECT_EQ(text(), "<none>") << c.what;
    }
    std::filesystem::remove(folder_ / "T.DBT");
    CDbfSource& s = Source(DbfBytes(columns, rows));
    ASSERT_EQ(s.OpenChosenFile(), 1);
    EXPECT_EQ(s.Fields()[1].type, 99);
}

// FoxPro tables keep their memos in a ".fpt" file: a 512-byte header with the block size
// big-endian at 6, each memo a block starting with its kind (1 text) and length, both big-endian.
// FoxPro 2 names the block in digits, Visual FoxPro in four little-endian bytes. A picture block,
// a length past the file and a block inside the header give no text.
TEST_F(DbfSourceTest, FoxProMemoColumnsReadTheirTextsFromTheFptFile) {
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // Blocks of 64 bytes: the header fills blocks 0 to 7.
    std::string fpt = be32(12) + std::string(2, '\0') + std::string("\x00\x40", 2) + std::string(504, '\0');
    fpt += be32(1) + be32(14) + "the fox's memo" + std::string(64 - 22, '\0');  // block 8
    fpt += be32(0) + be32(3) + "pic" + std::string(64 - 11, '\0');              // block 9: a picture
    fpt += be32(1) + be32(500) + "cut short";                                   // block 10: past the end
    const std::vector<std::string> blocks = {"8", "9", "10", "3", ""};
    const char* expected[] = {"the fox's memo", "<none>", "cut short", "<none>", "<none>"};
    std::ofstream(folder_ / "T.FPT", std::ios::binary) << fpt;
    for (uint8_t version : {0xF5, 0x30}) {
        const bool visual = version == 0x30;
        const std::vector<DbfColumn> columns = {{"NAME", 'C', 2}, {"NOTE", 'M', static_cast<uint8_t>(visual ? 4 : 10)}};
        std::vector<std::string> rows;
        for (const std::string& block : blocks) {
            const uint32_t number = block.empty() ? 0 : static_cast<uint32_t>(std::stoul(block));
            rows.push_back(" ab" + (visual ? Int32Bytes(static_cast<int32_t>(number))
                                           : std::string(10 - block.size(), ' ') + block));
        }
        std::string table = DbfBytes(columns, rows);
        table[0] = static_cast<char>(version);
        CDbfSource& s = Source(table);
        ASSERT_EQ(s.OpenChosenFile(), 1) << int(version);
        EXPECT_EQ(s.Fields()[1].type, 0) << int(version);
        ASSERT_EQ(s.FirstRecord(), 1);
        for (const char* want : expected) {
            auto v = s.GetFieldValue(1);
            EXPECT_EQ(v ? std::string(reinterpret_cast<const char*>(v->data())) : "<none>", want) << int(version);
            s.NextRecord();
        }
    }
    // A dBase table beside only a ".fpt" file has no memo file of its own.
    CDbfSource& s = Source(DbfBytes({{"NOTE", 'M', 10}}, {"          8"}));
    ASSERT_EQ(s.OpenChosenFile(), 1);
    EXPECT_EQ(s.Fields()[0].type, 99);
}

// A memo costs at most what the import keeps of it: a memo without its end mark, or stating a length
// past the texts, is read no further than 65,535 bytes from its start, however large the memo file.
// Here the memo file's bytes past that lie in memory that cannot be read at all.
TEST(DbfMemoTest, AMemoIsReadNoFurtherThanTheTextItKeeps) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t readable = (512 + 8 + 65535 + page - 1) / page * page;
    const size_t size = readable + (8u << 20);  // a memo file of 8 MB more
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<uint8_t*>(mapped) + readable, size - readable, PROT_NONE), 0);
    uint8_t* memo = static_cast<uint8_t*>(mapped);
    const struct {
        const char* what;
        bool foxPro;
        std::string blockStart;  // the memo at block 1 (offset 512), followed by text up to the guard
    } cases[] = {
        {"dBase III without an end mark", false, ""},
        {"dBase IV stating 4 GB", false, std::string("\xFF\xFF\x08\x00\xFF\xFF\xFF\xFF", 8)},
        {"FoxPro stating 2 GB", true, std::string("\x00\x00\x00\x01\x7F\xFF\xFF\xFF", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(memo, memo + readable, 'x');
        std::fill(memo, memo + 512, 0);
        if (c.foxPro) memo[6] = 0x02;  // blocks of 512 bytes
        std::copy(c.blockStart.begin(), c.blockStart.end(), memo + 512);
        const auto text = DbfMemoText(memo, size, c.foxPro, 1);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), 65535u + 1);
        EXPECT_EQ(std::string(text->begin(), text->end() - 1), std::string(65535, 'x'));
    }
    munmap(mapped, size);
}

TEST_F(DbfSourceTest, DamagedHeadersAreRefused) {
    const std::string good = DbfBytes({{"A", 'C', 3}}, {" abc", " def"});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    std::string countPastEnd = good;
    bytes::store_u32(countPastEnd.data(), 4, 3);
    cases.push_back({"record count past the end", countPastEnd});
    std::string hugeCount = good;
    bytes::store_u32(hugeCount.data(), 4, 0xFFFFFFFFu);
    cases.push_back({"record count overflowing", hugeCount});
    std::string headerPastEnd = good;
    bytes::store_u16(headerPastEnd.data(), 8, 4000);
    cases.push_back({"header length past the end", headerPastEnd});
    std::string longRecords = good;
    bytes::store_u16(longRecords.data(), 10, 400);
    cases.push_back({"record length past the end", longRecords});
    std::string fieldPastRecord = good;
    fieldPastRecord[32 + 16] = 9;
    cases.push_back({"field longer than its record", fieldPastRecord});
    std::string noTerminator = good;
    noTerminator[64] = 'X';
    cases.push_back({"descriptors without their end", noTerminator});
    cases.push_back({"cut inside the header", good.substr(0, 20)});
    for (const Case& c : cases) {
        CDbfSource& s = Source(c.bytes);
        EXPECT_EQ(s.OpenChosenFile(), 0) << c.what;
        EXPECT_EQ(s.TakeErrorText(), "The table is damaged.") << c.what;
        EXPECT_EQ(s.FirstRecord(), 0) << c.what;
    }
    CDbfSource& s = Source(good);
    EXPECT_EQ(s.OpenChosenFile(), 1);
    for (uint8_t version : {0x00, 0x02, 0x45, 0xFF}) {  // a foreign file, dBase II, others
        std::string foreign = good;
        foreign[0] = static_cast<char>(version);
        CDbfSource& f = Source(foreign);
        EXPECT_EQ(f.OpenChosenFile(), 0) << int(version);
        EXPECT_EQ(f.TakeErrorText(), "The file is not a dBase table.") << int(version);
    }
}

TEST_F(DbfSourceTest, NumericColumnReadAsIntegerIsCutTowardsZero) {
    CDbfSource& s = Source(DbfBytes({{"N", 'N', 6}}, {"    2.9", "   -2.9", "       ", "   7.00"}));
    ASSERT_EQ(s.OpenChosenFile(), 1);
    s.ReadFieldAs(0, 1);
    std::vector<std::string> seen;
    for (int32_t ok = s.FirstRecord(); ok; ok = s.NextRecord()) {
        auto v = s.GetFieldValue(0);
        seen.push_back(v ? std::to_string(bytes::load_i32(v->data(), 0)) : "blank");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "-2", "blank", "7"}));
}

}  // namespace
