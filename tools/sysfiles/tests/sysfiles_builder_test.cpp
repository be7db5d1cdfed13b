// The system data file built from small catalogues: the repository's reading of the dictionary,
// the message records, and the refusal of catalogues that would not load.
#include "tools/sysfiles/sysfiles_builder.h"

#include "shared/records/system_records.h"
#include "shared/records/table_catalogue.h"
#include "tools/sysfiles/tests/sysfiles_reader.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace records;
using sysfiles::CatalogueMessage;

constexpr FieldLine kKeyAndName[] = {Int32Field{0}, PaddedTextField{4, 36}};
constexpr FieldLine kKey[] = {Int32Field{0}};

TEST(SysfilesBuilder, ThreeTables_EachGetsItsOwnFieldListCountedFromZero) {
    // Table texts sort "0" < "1" < "10" < "2": the walk must still hand each table its own lines.
    std::vector<TableDef> tables;
    for (int n = 0; n <= 10; ++n) {
        tables.push_back(TableDef{n, TableKind::organisation, 40, 5, n % 2 ? std::span<const FieldLine>(kKeyAndName)
                                                                           : std::span<const FieldLine>(kKey),
                                  "t"});
    }
    std::vector<uint8_t> dictionary = sysfiles::BuildDictionary(tables);
    std::vector<uint8_t> image(140, 0);
    bytes::store_i32(image.data(), 4, 52);
    bytes::store_i32(image.data(), 8, static_cast<int32_t>(dictionary.size() / 52));
    bytes::store_i32(image.data(), 12, static_cast<int32_t>(dictionary.size() / 52));
    bytes::store_i32(image.data(), 16, 140);
    for (int i = 1; i < 7; ++i) bytes::store_i32(image.data(), i * 20 + 16, 140);
    image.insert(image.end(), dictionary.begin(), dictionary.end());

    std::string error;
    sysfiles_test::LoadedFile file = sysfiles_test::ReadSysfiles(image, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(file.tables.size(), 11u);
    for (int n = 0; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const auto& t = file.tables[n];
        EXPECT_EQ(t.kind, 'c');
        EXPECT_EQ(t.record_size, 40);
        ASSERT_EQ(t.fields.size(), n % 2 ? 2u : 1u);
        EXPECT_EQ(t.fields[0].offset, 0);
        EXPECT_EQ(t.fields[0].type, 1);
        if (n % 2) {
            EXPECT_EQ(t.fields[1].offset, 4);
            EXPECT_EQ(t.fields[1].length, 36);
            EXPECT_EQ(t.fields[1].type, 0);
        }
    }
    EXPECT_EQ(file.sorted.size(), file.file_order.size());
    for (size_t i = 0; i < file.sorted.size(); ++i) {
        EXPECT_EQ(file.sorted[i].table_text + file.sorted[i].name, file.file_order[i].table_text + file.file_order[i].name);
    }
}

TEST(SysfilesBuilder, MessageRecords_SortedByNumberWithTheVersionRecord) {
    std::vector<CatalogueMessage> messages = {{10001, "late"}, {189, "used in a process"}, {0, "status"}};
    std::vector<uint8_t> recs = sysfiles::BuildMessageRecords(messages);
    ASSERT_EQ(recs.size(), 4u * 120);
    const int32_t expected[] = {0, 189, 9999, 10001};
    for (int i = 0; i < 4; ++i) {
        RecordView r(recs.data() + i * 120, message_table::size);
        EXPECT_EQ(r.get(message_table::number), expected[i]);
        EXPECT_EQ(r.get(message_table::kind), message_table::message_kind);
    }
    RecordView version(recs.data() + 2 * 120, message_table::size);
    EXPECT_EQ(version.get(message_table::version), 48);
    EXPECT_EQ(bytes::load_u8(recs.data(), 2 * 120 + 5), 0);  // no text
    RecordView second(recs.data() + 120, message_table::size);
    EXPECT_EQ(second.get(message_table::text), "used in a process");
}

TEST(SysfilesBuilder, MessagesAreFoundByNumberInTheBuiltFile) {
    std::vector<CatalogueMessage> messages = {{481, "cannot open"}, {1, "memory"}};
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_EQ(sysfiles::BuildSysfiles(all_tables(), messages, image, error), 0) << error;
    sysfiles_test::LoadedFile file = sysfiles_test::ReadSysfiles(image, error);
    ASSERT_EQ(error, "");
    const sysfiles_test::HeaderEntry* entry = sysfiles_test::FindEntry(file, 52);
    ASSERT_NE(entry, nullptr);
    std::map<int32_t, std::string> by_number;
    for (const auto& rec : sysfiles_test::EntryRecords(image, *entry)) {
        RecordView r(rec.data(), rec.size());
        by_number[r.get(message_table::number)] = r.get(message_table::text);
    }
    EXPECT_EQ(by_number.at(481), "cannot open");
    EXPECT_EQ(by_number.at(1), "memory");
    EXPECT_EQ(by_number.count(9999), 1u);
}

struct BadCatalogue {
    const char* what;
    std::vector<TableDef> tables;
    const char* says;
};

TEST(SysfilesBuilder, RefusesCataloguesTheRepositoryCouldNotLoad) {
    std::vector<TableDef> good(all_tables().begin(), all_tables().end());
    constexpr FieldLine outside[] = {Int32Field{38}};

    std::vector<BadCatalogue> cases;
    {
        auto t = good;
        t.erase(t.begin() + 20);
        cases.push_back({"a gap in the numbers", t, "without gaps"});
    }
    {
        auto t = good;
        t[22].fields = outside;
        t[22].record_size = 40;
        cases.push_back({"a field beyond the record", t, "outside the record"});
    }
    {
        auto t = good;
        t[22].record_size = 1025;
        cases.push_back({"a record too long to compare", t, "1024"});
    }
    {
        auto t = good;
        t[52].kind = TableKind::organisation;
        cases.push_back({"no message catalogue", t, "table 52"});
    }
    {
        auto t = good;
        t[53].kind = TableKind::process;
        cases.push_back({"option chunks not in the organisation", t, "table 53"});
    }
    {
        auto t = good;
        t[25].kind = TableKind::system;
        cases.push_back({"a second system table", t, "only the message catalogue"});
    }
    for (const BadCatalogue& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_EQ(sysfiles::BuildSysfiles(c.tables, {}, image, error), 1);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
