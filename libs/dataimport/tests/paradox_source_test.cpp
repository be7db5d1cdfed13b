// The Paradox table source over files the tests write: every column type with its engine type and
// value, blanks as no value, rows followed along the block chain, a number read as integer cut
// towards zero, memos and binary objects from the blob file, BCD numbers, and damaged, encrypted and
// foreign files refused with their message.
#include "libs/dataimport/paradox_source.h"
#include "libs/dataimport/tests/table_files.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using table_files::Alpha;
using table_files::PxBytes;
using table_files::PxColumn;
using table_files::PxDouble;
using table_files::PxInt;

class ParadoxSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("pxsource_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    CParadoxSource& Source(const std::string& content) {
        std::ofstream(folder_ / "t.db", std::ios::binary) << content;
        source_ = std::make_unique<CParadoxSource>();
        source_->SetFile(folder_.string(), "t.db");
        return *source_;
    }
    static std::string Text(CParadoxSource& s, int32_t f) {
        auto v = s.GetFieldValue(f);
        return v ? std::string(reinterpret_cast<const char*>(v->data())) : "<none>";
    }
    // A table written by pxlib through the tests' writer program (with a password: encrypted).
    CParadoxSource& WrittenByPxlib(const std::string& password = {}) {
        const std::string path = (folder_ / "px.db").string();
        std::vector<std::string> command = {ProgramFolder() + "pxtable_writer", path};
        if (!password.empty()) command.push_back(password);
        HANDLE writer = SpawnProcess(command);
        EXPECT_NE(writer, HANDLE{0}) << "pxtable_writer could not be started";
        if (writer) {
            EXPECT_EQ(WaitForSingleObject(writer, 20000), WAIT_OBJECT_0) << "pxtable_writer did not end in 20 s";
            DWORD code = 1;
            GetExitCodeProcess(writer, &code);
            EXPECT_EQ(code, 0u) << "pxtable_writer failed";
            CloseHandle(writer);
        }
        source_ = std::make_unique<CParadoxSource>();
        source_->SetFile(folder_.string(), "px.db");
        return *source_;
    }
    // pxlib's table of memos, binary objects and BCD numbers with its blob file.
    CParadoxSource& BlobsWrittenByPxlib() {
        HANDLE writer = SpawnProcess({ProgramFolder() + "pxtable_writer", "--blobs", (folder_ / "memo.db").string(),
                                      (folder_ / "memo.mb").string()});
        EXPECT_NE(writer, HANDLE{0}) << "pxtable_writer could not be started";
        if (writer) {
            EXPECT_EQ(WaitForSingleObject(writer, 20000), WAIT_OBJECT_0) << "pxtable_writer did not end in 20 s";
            DWORD code = 1;
            GetExitCodeProcess(writer, &code);
            EXPECT_EQ(code, 0u) << "pxtable_writer failed";
            CloseHandle(writer);
        }
        source_ = std::make_unique<CParadoxSource>();
        source_->SetFile(folder_.string(), "memo.db");
        return *source_;
    }
    std::filesystem::path folder_;
    std::unique_ptr<CParadoxSource> source_;
};

// A little-endian 32-bit value, as a blob reference holds its place and length.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    bytes::store_u32(s.data(), 0, v);
    return s;
}
// A memo field of width 14: a leader of 4 bytes, the place in the blob file, the length and a
// modification number.
std::string MemoField(const std::string& leader, uint32_t place, uint32_t length) {
    return Alpha(leader, 4) + Le32(place) + Le32(length) + std::string(2, '\0');
}

const std::vector<PxColumn> kAll = {{"Name", 0x01, 8}, {"Day", 0x02, 4},   {"Small", 0x03, 2},  {"Count", 0x04, 4},
                                    {"Cost", 0x05, 8}, {"Rate", 0x06, 8},  {"Done", 0x09, 1},   {"At", 0x14, 4},
                                    {"Stamp", 0x15, 8}, {"Id", 0x16, 4},   {"Memo", 0x0C, 14}};
// 2024-01-31 is day 738916 counted from 1 January of year 1 as day 1.
const std::string kFullRow = Alpha("Check", 8) + PxInt(738916, 4) + PxInt(-3, 2) + PxInt(70000, 4) +
                             PxDouble(19.99) + PxDouble(-2.75) + "\x81" + PxInt(3723000, 4) +
                             PxDouble(738916.0 * 86400000 + 3723000) + PxInt(5, 4) + MemoField("note", 0, 4);
const std::string kBlankRow(65, '\0');

TEST_F(ParadoxSourceTest, EveryColumnTypeReadsBackInEveryVersion) {
    for (uint8_t version : {3, 4, 9, 11, 12}) {
        CParadoxSource& s = Source(PxBytes(kAll, {{kFullRow, kBlankRow}}, version));
        ASSERT_EQ(s.OpenChosenFile(), 1) << int(version);
        EXPECT_EQ(s.SourceKind(), 1);
        EXPECT_STREQ(s.DriverName(), "PARADOX");
        ASSERT_EQ(s.FieldCount(), 11);
        const int32_t types[] = {0, 4, 1, 9, 2, 2, 7, 5, 6, 9, 99};
        for (size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(s.Fields()[i].type, types[i]) << i;
            EXPECT_EQ(s.Fields()[i].name, kAll[i].name);
        }
        ASSERT_EQ(s.FirstRecord(), 1);
        EXPECT_EQ(Text(s, 0), "Check");
        EXPECT_EQ(Text(s, 1), "20240131");
        EXPECT_EQ(bytes::load_i32(s.GetFieldValue(2)->data(), 0), -3);
        EXPECT_EQ(bytes::load_i32(s.GetFieldValue(3)->data(), 0), 70000);
        EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(4)->data(), 0), 19.99f);
        EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(5)->data(), 0), -2.75f);
        EXPECT_EQ(s.GetFieldValue(6)->at(0), 1);
        EXPECT_EQ(Text(s, 7), "01:02:03");
        EXPECT_EQ(Text(s, 8), "20240131 01:02:03");
        EXPECT_EQ(bytes::load_i32(s.GetFieldValue(9)->data(), 0), 5);
        EXPECT_EQ(Text(s, 10), "note");
        ASSERT_EQ(s.NextRecord(), 1);
        for (int32_t f = 0; f < 11; ++f) EXPECT_FALSE(s.GetFieldValue(f).has_value()) << f;
        EXPECT_EQ(s.NextRecord(), 0);
        EXPECT_EQ(s.LastRecord(), 1);  // the first row, as FirstRecord
        EXPECT_EQ(Text(s, 0), "Check");
        EXPECT_EQ(s.Close(), 1);
    }
}

// pxlib writes tables of version 7 with 0xFF00FF00 at 0x25, where the earlier tables kept their
// key; from version 4 on the key is at 0x5C. Every column type it writes reads back with its value,
// a blank row as blanks, zeros and falses as values.
TEST_F(ParadoxSourceTest, ATableWrittenByPxlib_ReadsEveryColumnTypeAndBlank) {
    CParadoxSource& s = WrittenByPxlib();
    ASSERT_EQ(s.OpenChosenFile(), 1) << s.TakeErrorText().value_or("");
    ASSERT_EQ(s.FieldCount(), 11);
    const char* names[] = {"Name", "Day", "Small", "Count", "Cost", "Rate", "Done", "At", "Stamp", "Id", "Raw"};
    const int32_t types[] = {0, 4, 1, 9, 2, 2, 7, 5, 6, 9, 99};
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(s.Fields()[i].name, names[i]);
        EXPECT_EQ(s.Fields()[i].type, types[i]) << names[i];
    }
    auto i32 = [&s](int32_t f) { return bytes::load_i32(s.GetFieldValue(f)->data(), 0); };
    auto f32 = [&s](int32_t f) { return bytes::load_f32(s.GetFieldValue(f)->data(), 0); };
    ASSERT_EQ(s.FirstRecord(), 1);
    EXPECT_EQ(Text(s, 0), "Check");
    EXPECT_EQ(Text(s, 1), "20240131");
    EXPECT_EQ(i32(2), -3);
    EXPECT_EQ(i32(3), 70000);
    EXPECT_FLOAT_EQ(f32(4), 19.99f);
    EXPECT_FLOAT_EQ(f32(5), -2.75f);
    EXPECT_EQ(s.GetFieldValue(6)->at(0), 1);
    EXPECT_EQ(Text(s, 7), "01:02:03");
    EXPECT_EQ(Text(s, 8), "20240131 01:02:03");
    EXPECT_EQ(i32(9), 5);
    EXPECT_EQ(Text(s, 10), "ab");
    ASSERT_EQ(s.NextRecord(), 1);
    // An auto-increment column is never blank: pxlib numbers the row.
    for (int32_t f = 0; f < 11; ++f)
        if (f != 9) { EXPECT_FALSE(s.GetFieldValue(f).has_value()) << names[f]; }
    ASSERT_EQ(s.NextRecord(), 1);
    EXPECT_EQ(Text(s, 0), "Zero");
    EXPECT_EQ(Text(s, 1), "19991231");
    EXPECT_EQ(i32(2), 0);
    EXPECT_EQ(i32(3), 0);
    EXPECT_FLOAT_EQ(f32(4), 0.0f);
    EXPECT_FLOAT_EQ(f32(5), 0.0f);
    EXPECT_EQ(s.GetFieldValue(6)->at(0), 0);
    EXPECT_EQ(Text(s, 7), "00:00:00");
    EXPECT_EQ(Text(s, 8), "19991231 23:59:59");
    EXPECT_EQ(i32(9), 6);
    EXPECT_EQ(s.NextRecord(), 0);
    EXPECT_EQ(s.Close(), 1);
}

// Memos are texts read from the blob file: one held whole in its leader, one in a block shared
// with small objects, one of 5,000 bytes in a block of its own; formatted memos alike; binary
// objects and graphics give their bytes and are taken by no field; BCD numbers are decimals with
// their sign; a blank row gives no value in any column.
TEST_F(ParadoxSourceTest, MemosBinaryObjectsAndBcdWrittenByPxlib_ReadBackWhole) {
    CParadoxSource& s = BlobsWrittenByPxlib();
    ASSERT_EQ(s.OpenChosenFile(), 1) << s.TakeErrorText().value_or("");
    ASSERT_EQ(s.FieldCount(), 5);
    const int32_t types[] = {0, 0, 99, 99, 2};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s.Fields()[i].type, types[i]) << s.Fields()[i].name;
    auto f32 = [&s](int32_t f) { return bytes::load_f32(s.GetFieldValue(f)->data(), 0); };
    std::string ownBlock(5000, 'y');
    ownBlock.front() = 'L';
    ownBlock.back() = 'z';
    struct Row {
        std::string memo, styled, blob;
        float amount;
    };
    const Row rows[] = {
        {"short", "fm", "\x01\x02z", 123.45f},
        {"This memo is longer than its leader and goes to the blob file.", "formatted text", "pic", -7.5f},
        {ownBlock, "x", "\x7f", 0.0f},
    };
    ASSERT_EQ(s.FirstRecord(), 1);
    for (const Row& row : rows) {
        EXPECT_EQ(Text(s, 0), row.memo);
        EXPECT_EQ(Text(s, 1), row.styled);
        EXPECT_EQ(Text(s, 2), row.blob);
        EXPECT_EQ(Text(s, 3), row.blob);
        EXPECT_FLOAT_EQ(f32(4), row.amount);
        ASSERT_EQ(s.NextRecord(), 1);
    }
    for (int32_t f = 0; f < 5; ++f) EXPECT_FALSE(s.GetFieldValue(f).has_value()) << f;
    EXPECT_EQ(s.NextRecord(), 0);
    s.Close();
    // Without the blob file a memo column is taken by no field: only its leader is in the table.
    std::filesystem::remove(folder_ / "memo.mb");
    CParadoxSource& t = BlobsWrittenByPxlib();
    std::filesystem::remove(folder_ / "memo.mb");
    ASSERT_EQ(t.OpenChosenFile(), 1);
    EXPECT_EQ(t.Fields()[0].type, 99);
    EXPECT_EQ(t.Fields()[1].type, 99);
    ASSERT_EQ(t.FirstRecord(), 1);
    EXPECT_EQ(Text(t, 0), "short");
    ASSERT_EQ(t.NextRecord(), 1);
    EXPECT_EQ(Text(t, 0), "This memo");
}

// A BCD number of 32 digits with the count of decimals in its first byte, negatives complemented;
// a digit that is not one is a damaged table, not a blank.
TEST_F(ParadoxSourceTest, BcdNumbersReadWithTheirDecimalsAndSign) {
    const std::vector<PxColumn> cols = {{"Amount", 0x17, 2}};
    auto bcd = [](uint8_t first, const std::string& digits) {
        std::string v(17, '\0');
        v[0] = static_cast<char>(first);
        for (size_t i = 0; i < 32; ++i) {
            const uint8_t d = static_cast<uint8_t>(digits[i] - '0');
            v[1 + i / 2] = static_cast<char>(v[1 + i / 2] | (i % 2 == 0 ? d << 4 : d));
        }
        return v;
    };
    std::string negative = bcd(0x42, "00000000000000000000000000000125");
    for (size_t i = 1; i < 17; ++i) negative[i] = static_cast<char>(~negative[i]);
    CParadoxSource& s = Source(PxBytes(cols, {{bcd(0xC2, "00000000000000000000000000031415"),
                                               bcd(0xC0, "00000000000000000000000000000042"), negative,
                                               bcd(0xC4, "0000000000000000000000000000012:")}}));
    ASSERT_EQ(s.OpenChosenFile(), 1) << s.TakeErrorText().value_or("");
    EXPECT_EQ(s.Fields()[0].type, 2);
    ASSERT_EQ(s.FirstRecord(), 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(0)->data(), 0), 314.15f);
    ASSERT_EQ(s.NextRecord(), 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(0)->data(), 0), 42.0f);
    ASSERT_EQ(s.NextRecord(), 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(s.GetFieldValue(0)->data(), 0), -1.25f);
    s.ReadFieldAs(0, 1);
    EXPECT_EQ(bytes::load_i32(s.GetFieldValue(0)->data(), 0), -1);
    ASSERT_EQ(s.NextRecord(), 1);
    EXPECT_FALSE(s.GetFieldValue(0).has_value());
    EXPECT_EQ(s.TakeErrorText(), "The table is damaged.");
    // More than 32 decimals in the field list is a damaged table.
    EXPECT_EQ(Source(PxBytes({{"Amount", 0x17, 33}}, {})).OpenChosenFile(), 0);
}

// Every reference into the blob file is checked against its block and the file: one that does not
// fit gives no value and leaves "The table is damaged." pending; the good ones beside it read.
TEST_F(ParadoxSourceTest, MemoReferencesOutsideTheirBlockOrTheBlobFileAreRefused) {
    // Block 1 holds small objects (entry 0 at 0x150, 2 units of 16 bytes), block 2 one object.
    std::string mb(0x3000, '\0');
    mb[0x1000] = 3;
    mb[0x1000 + 12] = 0x15;
    mb[0x1000 + 13] = 2;
    mb[0x1000 + 16] = 4;
    mb.replace(0x1150, 20, "twenty bytes of text");
    mb[0x2000] = 2;
    bytes::store_u16(mb.data(), 0x2001, 1);
    bytes::store_u32(mb.data(), 0x2003, 30);
    mb.replace(0x2009, 30, "thirty bytes in a block alone.");
    std::ofstream(folder_ / "t.mb", std::ios::binary) << mb;
    struct Case {
        const char* what;
        std::string field;
        const char* value;  // null: none, with the damage pending
    };
    const Case cases[] = {
        {"shared block", MemoField("twen", 0x1000, 20), "twenty bytes of text"},
        {"own block", MemoField("thir", 0x20FF, 30), "thirty bytes in a block alone."},
        {"in the leader", MemoField("ab", 0x1000, 2), "ab"},
        {"the file's header block", MemoField("twen", 0x0000, 20), nullptr},
        {"a place inside a block", MemoField("twen", 0x1800, 20), nullptr},
        {"past the file's end", MemoField("twen", 0x5000, 20), nullptr},
        {"entry 64", MemoField("twen", 0x1040, 20), nullptr},
        {"longer than its entry", MemoField("twen", 0x1000, 40), nullptr},
        {"own block of another length", MemoField("thir", 0x20FF, 31), nullptr},
        {"a shared place in a block of one", MemoField("thir", 0x2000, 20), nullptr},
        {"a block of one as shared", MemoField("twen", 0x10FF, 20), nullptr},
    };
    std::vector<std::vector<std::string>> rows(1);
    for (const Case& c : cases) rows[0].push_back(c.field);
    CParadoxSource& s = Source(PxBytes({{"Note", 0x0C, 14}}, rows));
    ASSERT_EQ(s.OpenChosenFile(), 1);
    EXPECT_EQ(s.Fields()[0].type, 0);
    ASSERT_EQ(s.FirstRecord(), 1);
    for (const Case& c : cases) {
        if (c.value) {
            EXPECT_EQ(Text(s, 0), c.value) << c.what;
            EXPECT_FALSE(s.TakeErrorText().has_value()) << c.what;
        } else {
            EXPECT_FALSE(s.GetFieldValue(0).has_value()) << c.what;
            EXPECT_EQ(s.TakeErrorText(), "The table is damaged.") << c.what;
        }
        s.NextRecord();
    }
    // A blob column narrower than its reference is a damaged table.
    EXPECT_EQ(Source(PxBytes({{"Note", 0x0C, 9}}, {})).OpenChosenFile(), 0);
}

TEST_F(ParadoxSourceTest, AnEncryptedTableWrittenByPxlib_IsRefused) {
    CParadoxSource& s = WrittenByPxlib("secret");
    EXPECT_EQ(s.OpenChosenFile(), 0);
    EXPECT_EQ(s.TakeErrorText(), "Encrypted tables are not supported.");
}

TEST_F(ParadoxSourceTest, RowsFollowTheBlockChainAndNumbersReadAsIntegerAreCutTowardsZero) {
    const std::vector<PxColumn> cols = {{"N", 0x06, 8}};
    // Block 2 comes first in the chain, then block 1; an empty block in between holds no rows.
    CParadoxSource& s = Source(PxBytes(cols, {{PxDouble(-2.9)}, {PxDouble(2.9), PxDouble(7.5)}, {}}, 12, {2, 3, 1}));
    ASSERT_EQ(s.OpenChosenFile(), 1);
    s.ReadFieldAs(0, 1);
    std::vector<int32_t> seen;
    for (int32_t ok = s.FirstRecord(); ok; ok = s.NextRecord()) seen.push_back(bytes::load_i32(s.GetFieldValue(0)->data(), 0));
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 7, -2}));
}

TEST_F(ParadoxSourceTest, DamagedEncryptedAndForeignFilesAreRefused) {
    const std::vector<PxColumn> cols = {{"A", 0x01, 4}};
    const std::string good = PxBytes(cols, {{Alpha("ab", 4)}, {Alpha("cd", 4)}});
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    std::string loop = good;
    bytes::store_u16(loop.data(), 0x800 + 0x400, 1);  // block 2 links back to block 1
    cases.push_back({"chain looping", loop, "The table is damaged."});
    std::string outside = good;
    bytes::store_u16(outside.data(), 0x800, 9);
    cases.push_back({"link past the block count", outside, "The table is damaged."});
    std::string counted = good;
    bytes::store_u16(counted.data(), 0x0C, 5);
    bytes::store_u16(counted.data(), 0x800, 5);
    cases.push_back({"link past the file's end", counted, "The table is damaged."});
    std::string tooMany = good;
    bytes::store_i16(tooMany.data(), 0x800 + 4, 4 * 300);
    cases.push_back({"more rows than the block holds", tooMany, "The table is damaged."});
    std::string header = good;
    bytes::store_u16(header.data(), 0x02, 0xF000);
    cases.push_back({"header length past the end", header, "The table is damaged."});
    std::string wide = good;
    wide[0x78 + 1] = 9;
    cases.push_back({"field wider than its record", wide, "The table is damaged."});
    std::string badNumber = PxBytes({{"N", 0x06, 4}}, {});
    cases.push_back({"number of the wrong width", badNumber, "The table is damaged."});
    cases.push_back({"cut inside the header", good.substr(0, 0x40), "The table is damaged."});
    cases.push_back({"cut inside a block", good.substr(0, 0x800 + 0x500), "The table is damaged."});
    std::string encrypted = good;
    bytes::store_u32(encrypted.data(), 0x5C, 0x12345678);
    cases.push_back({"encrypted", encrypted, "Encrypted tables are not supported."});
    std::string oldEncrypted = PxBytes(cols, {{Alpha("ab", 4)}}, 4);
    bytes::store_u32(oldEncrypted.data(), 0x25, 1);
    cases.push_back({"encrypted, version 3.5", oldEncrypted, "Encrypted tables are not supported."});
    std::string version = good;
    version[0x39] = 13;
    cases.push_back({"unknown version", version, "The file is not a Paradox table of a supported version."});
    std::string index = good;
    index[0x04] = 1;
    cases.push_back({"a primary index file", index, "The file is not a Paradox table of a supported version."});
    for (const Case& c : cases) {
        CParadoxSource& s = Source(c.bytes);
        EXPECT_EQ(s.OpenChosenFile(), 0) << c.what;
        EXPECT_EQ(s.TakeErrorText(), c.message) << c.what;
        EXPECT_EQ(s.FirstRecord(), 0) << c.what;
    }
    EXPECT_EQ(Source(good).OpenChosenFile(), 1);
    // From version 4 on 0x25 is not the key: a table marked there as later tables are still reads.
    for (uint8_t v : {5, 9, 12}) {
        std::string marked = PxBytes(cols, {{Alpha("ab", 4)}}, v);
        bytes::store_u32(marked.data(), 0x25, 0xFF00FF00u);
        EXPECT_EQ(Source(marked).OpenChosenFile(), 1) << int(v);
    }
}

}  // namespace
