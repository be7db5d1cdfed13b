// The "sysfiles.dat" that the build generates, read as the repository reads it: header entries,
// dictionary order and field numbers, the data-version record, and what a new organisation takes.
// Also runs the generator itself to check that a bad message source leaves no file behind.
#include "shared/records/org_structure_records.h"
#include "shared/records/system_records.h"
#include "shared/records/table_catalogue.h"
#include "shared/records/tests/documented_fields.h"
#include "tools/sysfiles/tests/sysfiles_reader.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/strings.h"
#include "platform/testing/beside_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace records;
using namespace sysfiles_test;

class GeneratedSysfiles : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = ReadFileBytes(BesideTestProgram("sysfiles.dat"));
        ASSERT_GT(image_.size(), 140u) << BesideTestProgram("sysfiles.dat");
        file_ = ReadSysfiles(image_, error_);
        ASSERT_EQ(error_, "");
    }

    std::vector<uint8_t> image_;
    LoadedFile file_;
    std::string error_;
};

TEST_F(GeneratedSysfiles, HeaderEntriesLieInFileOrderAndEndWithTheFile) {
    EXPECT_EQ(file_.header[0].record_size, 52);
    EXPECT_EQ(file_.header[0].offset, 140);
    int32_t end = 140;
    for (const HeaderEntry& e : file_.header) {
        SCOPED_TRACE(e.table);
        EXPECT_EQ(e.offset, end);  // in entry order, without gaps: growing a table moves what follows
        end = e.offset + e.capacity * e.record_size;
    }
    EXPECT_EQ(static_cast<size_t>(end), image_.size());
}

TEST_F(GeneratedSysfiles, DictionaryIsStoredInTheSystemSortOrder) {
    ASSERT_EQ(file_.file_order.size(), static_cast<size_t>(file_.header[0].count));
    for (size_t i = 0; i < file_.sorted.size(); ++i) {
        EXPECT_EQ(file_.sorted[i].table_text, file_.file_order[i].table_text) << i;
        EXPECT_EQ(file_.sorted[i].name, file_.file_order[i].name) << i;
    }
}

TEST_F(GeneratedSysfiles, EveryTableLineSortsAfterItsFieldLines) {
    std::map<std::string, size_t> table_line_at;
    for (size_t i = 0; i < file_.sorted.size(); ++i) {
        if (file_.sorted[i].name == "HHH") table_line_at[file_.sorted[i].table_text] = i;
    }
    ASSERT_EQ(table_line_at.size(), static_cast<size_t>(documented::kHighestTable + 1));
    for (size_t i = 0; i < file_.sorted.size(); ++i) {
        const DictLine& l = file_.sorted[i];
        if (l.name == "HHH") continue;
        ASSERT_TRUE(table_line_at.count(l.table_text)) << l.table_text;
        EXPECT_LT(i, table_line_at[l.table_text]) << l.table_text << " " << l.name;
        EXPECT_GT(lstrcmpA("HHH", l.name.c_str()), 0) << l.name;
    }
}

TEST_F(GeneratedSysfiles, LoadedDirectoryHasEveryTableAsCatalogued) {
    ASSERT_EQ(file_.tables.size(), all_tables().size());
    for (const TableDef& def : all_tables()) {
        SCOPED_TRACE(def.name);
        const TableEntry& t = file_.tables[def.number];
        EXPECT_EQ(t.kind, static_cast<char>(def.kind));
        EXPECT_EQ(t.record_size, static_cast<int32_t>(def.record_size));
        EXPECT_EQ(t.initial_capacity, static_cast<int32_t>(def.initial_capacity));
        ASSERT_EQ(t.fields.size(), def.fields.size());
        for (size_t i = 0; i < def.fields.size(); ++i) {
            EXPECT_EQ(t.fields[i].offset, static_cast<int32_t>(def.fields[i].offset)) << "field " << i;
            EXPECT_EQ(t.fields[i].length, static_cast<int32_t>(def.fields[i].length)) << "field " << i;
        }
    }
}

TEST_F(GeneratedSysfiles, IndexFieldsHaveTheirDocumentedNumbers) {
    for (const auto& fact : documented::kIndexFields) {
        SCOPED_TRACE("table " + std::to_string(fact.table) + " index field " + std::to_string(fact.index));
        const auto& fields = file_.tables.at(fact.table).fields;
        ASSERT_LT(static_cast<size_t>(fact.index), fields.size());
        EXPECT_EQ(fields[fact.index].offset, static_cast<int32_t>(fact.offset));
        if (fact.width != 0) {
            EXPECT_EQ(fields[fact.index].length, static_cast<int32_t>(fact.width));
        }
        EXPECT_EQ(fields[fact.index].type, fact.int32 ? 1 : 0);
    }
    for (const auto& fact : documented::kHighestIndex) {
        EXPECT_GT(file_.tables.at(fact.table).fields.size(), static_cast<size_t>(fact.index)) << fact.table;
    }
}

TEST_F(GeneratedSysfiles, HoldsTheDataVersionRecordOfThisProgram) {
    const HeaderEntry* catalogue = FindEntry(file_, 52);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->record_size, 120);
    bool found = false;
    for (const auto& rec : EntryRecords(image_, *catalogue)) {
        RecordView r(rec.data(), rec.size());
        if (r.get(message_table::number) == 9999 && r.get(message_table::kind) == 1) {
            EXPECT_EQ(bytes::load_i32(rec.data(), 115), 48);
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(GeneratedSysfiles, NewOrganisationEntriesMatchTheirTables) {
    struct Served {
        int32_t entry;
        int32_t table;
        int32_t count;
    };
    for (const Served& s : {Served{25, 0, 0}, Served{8, 8, 1}, Served{5, 5, 1}, Served{53, 53, 0}}) {
        SCOPED_TRACE(s.entry);
        const HeaderEntry* e = FindEntry(file_, s.entry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record_size, file_.tables[s.table].record_size);
        EXPECT_EQ(e->count, s.count);
        EXPECT_GE(e->capacity, 1);
    }
}

TEST_F(GeneratedSysfiles, DefaultCalendarIsAWorkingWeekSoTheTwentyFourHourOneIsAdded) {
    const HeaderEntry* e = FindEntry(file_, 8);
    ASSERT_NE(e, nullptr);
    auto recs = EntryRecords(image_, *e);
    ASSERT_EQ(recs.size(), 1u);
    RecordView cal(recs[0].data(), recs[0].size());
    EXPECT_EQ(cal.get(calendar_table::key), 1);  // the settings' default calendar
    EXPECT_EQ(cal.get(calendar_table::name), "Standard calendar");
    EXPECT_EQ(cal.get(calendar_table::weekday_letters), "NWWWWWN");
    EXPECT_NE(cal.get(calendar_table::start_time), 0);  // not itself the 24-hour calendar
    EXPECT_EQ(cal.get(calendar_table::day_working_time), calendar_table::packed_time(8, 0));
    EXPECT_EQ(cal.get(calendar_table::week_working_time), calendar_table::packed_time(40, 0));
    EXPECT_EQ(cal.get(calendar_table::shift_start(1, 0)), calendar_table::packed_time(8, 0));
    EXPECT_EQ(cal.get(calendar_table::shift_end(5, 1)), calendar_table::packed_time(17, 0));
    EXPECT_EQ(cal.get(calendar_table::shift_start(0, 0)), 0);  // Sunday off
}

TEST_F(GeneratedSysfiles, DefaultCurrencyIsTheUsDollar) {
    const HeaderEntry* e = FindEntry(file_, 5);
    ASSERT_NE(e, nullptr);
    auto recs = EntryRecords(image_, *e);
    ASSERT_EQ(recs.size(), 1u);
    RecordView cur(recs[0].data(), recs[0].size());
    EXPECT_EQ(cur.get(currency_record::key), 1);  // the settings' currency
    EXPECT_EQ(cur.stored(currency_record::name), bytes::pad_text("US Dollar(United States) - English", 35));
    EXPECT_EQ(cur.get(currency_record::sign), "$");
    EXPECT_EQ(cur.get(currency_record::exchange_rate), 1.0f);
    EXPECT_EQ(cur.get(currency_record::locale_id), 1033);
}

// Runs the generator; its exit status.
int RunGenerator(const std::string& messages, const std::string& out) {
    std::string command = "\"" + BesideTestProgram(SYSFILES_GENERATOR_FROM_BIN) + "\" --messages \"" + messages +
                          "\" --out \"" + out + "\" 2>/dev/null";
    return std::system(command.c_str());
}

TEST(SysfilesGenerator, WritesMessagesThatAreFoundByNumber) {
    TempFolder folder;
    folder.write("messages.txt", "# test\n2 \"Name missing\"\n172 \"File already exist\"\n");
    ASSERT_EQ(RunGenerator(folder.file("messages.txt"), folder.file("sysfiles.dat")), 0);

    std::vector<uint8_t> image = ReadFileBytes(folder.file("sysfiles.dat"));
    std::string error;
    LoadedFile file = ReadSysfiles(image, error);
    ASSERT_EQ(error, "");
    std::map<int32_t, std::string> texts;
    for (const auto& rec : EntryRecords(image, *FindEntry(file, 52))) {
        RecordView r(rec.data(), rec.size());
        texts[r.get(message_table::number)] = r.get(message_table::text);
    }
    EXPECT_EQ(texts.at(2), "Name missing");
    EXPECT_EQ(texts.at(172), "File already exist");
    EXPECT_FALSE(std::filesystem::exists(folder.file("sysfiles.dat.tmp")));
}

TEST(SysfilesGenerator, BadMessageSource_FailsAndLeavesTheOldFile) {
    TempFolder folder;
    folder.write("messages.txt", "2 \"unclosed\n");
    folder.write("sysfiles.dat", "old");
    EXPECT_NE(RunGenerator(folder.file("messages.txt"), folder.file("sysfiles.dat")), 0);
    EXPECT_EQ(folder.read("sysfiles.dat"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder.file("sysfiles.dat.tmp")));

    EXPECT_NE(RunGenerator(folder.file("missing.txt"), folder.file("other.dat")), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("other.dat")));
}

}  // namespace
