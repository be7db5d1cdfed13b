// The record-file layer over a hand-written system data file: the descriptors it builds from the
// dictionary, the system records and defaults a new organisation starts with, the organisation
// file it writes (header, directory, rooms), growth of a table, and its failures.
#include "shared/recordfiles/table_file.h"

#include "shared/recordfiles/tests/sysfiles_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Records of one byte value, `count` of them of `size` bytes, then zeros to `capacity`.
std::vector<uint8_t> Filled(int32_t size, int32_t count, int32_t capacity, uint8_t value) {
    std::vector<uint8_t> r(static_cast<size_t>(size * capacity), 0);
    std::fill(r.begin(), r.begin() + size * count, value);
    return r;
}

struct DirEntry {
    int32_t table, size, count, capacity, offset;
};

class TableFileTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Dictionary order is not sort order; 's' and 'v' tables are carried but never written.
        tables_ = {
            {"8", 312, 2, 'c'},  {"10", 384, 2, 'c'}, {"2", 85, 3, 'c'},  {"52", 120, 1, 's'}, {"1", 416, 1, 'c'},
            {"6", 69, 0, 'c'},   {"15", 667, 5, 'p'}, {"0", 48, 1, 'c'},  {"25", 4, 1, 'c'},   {"17", 137, 4, 'd'},
            {"5", 69, 4, 'c'},   {"13", 421, 1, 'p'}, {"33", 261, 1, 'v'},
        };
        entries_ = {
            {25, 48, 1, 2, Filled(48, 1, 2, 0x25)},
            {8, 312, 1, 1, Filled(312, 1, 1, 0x08)},
            {5, 69, 2, 3, Filled(69, 2, 3, 0x05)},
        };
    }

    TableFileOptions options(const std::string& name = "sysfiles.dat") {
        folder_.write(name, BuildFixtureSysFiles(tables_, entries_));
        TableFileOptions o;
        o.sysFilesPath = folder_.file(name);
        return o;
    }

    std::string written(const CTableFile& file) { return folder_.read(file.OrganizationPath().substr(folder_.path().size() + 1)); }

    static std::vector<DirEntry> Directory(const std::string& file) {
        std::vector<DirEntry> d;
        const int32_t n = bytes::load_i32(file.data(), 8);
        for (int32_t i = 0; i < n; ++i) {
            const char* e = file.data() + 36 + 20 * i;
            d.push_back({bytes::load_i32(e, 0), bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12),
                         bytes::load_i32(e, 16)});
        }
        return d;
    }
    static const DirEntry& EntryOf(const std::vector<DirEntry>& d, int32_t table) {
        for (const DirEntry& e : d)
            if (e.table == table) return e;
        static DirEntry none{-1, 0, 0, 0, 0};
        return none;
    }

    std::vector<FixtureTableLine> tables_;
    std::vector<FixtureEntry> entries_;
    TempFolder folder_;
};

TEST_F(TableFileTest, OrganisationFile_HeaderAndDirectoryOfTheOrganisationTablesInDictionaryOrder) {
    CTableFile tables(1252, options());
    ASSERT_EQ(tables.loaded(), 1);
    tables.SetOrganizationPath(folder_.file("Sales.org"));
    ASSERT_EQ(tables.WriteOrganizationFile(), 0);
    const std::string file = written(tables);

    ASSERT_GE(file.size(), 36u);
    EXPECT_EQ(std::memcmp(file.data(), "V32\0", 4), 0);
    EXPECT_EQ(bytes::load_i32(file.data(), 4), 48);
    EXPECT_EQ(bytes::load_i32(file.data(), 8), 8);
    EXPECT_EQ(file[12], 1);
    EXPECT_EQ(file.substr(13, 23), std::string(23, '\0'));

    // Only the 'c' tables, in the system's string order of their numbers.
    const std::vector<DirEntry> d = Directory(file);
    std::vector<int32_t> order;
    for (const DirEntry& e : d) order.push_back(e.table);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 10, 2, 25, 5, 6, 8}));
    // Rooms follow one another from 36 + 20 x 8; each takes capacity x record size bytes.
    int32_t offset = 196;
    for (const DirEntry& e : d) {
        SCOPED_TRACE(e.table);
        EXPECT_EQ(e.offset, offset);
        offset += e.capacity * e.size;
    }
    EXPECT_EQ(file.size(), static_cast<size_t>(offset));
}

TEST_F(TableFileTest, OrganisationFile_RecordsAndRoomOfEachTable) {
    struct Case {
        int32_t table, size, count, capacity;
    } cases[] = {
        {0, 48, 1, 1},    // entry 25's record, as a new organisation of the main program has it
        {1, 416, 1, 1},   // the settings record
        {10, 384, 0, 2},  // never filled: its room from the dictionary, zeros
        {2, 85, 0, 3},
        {25, 4, 0, 1},
        {5, 69, 2, 2},    // the system's currencies
        {6, 69, 8, 8},    // room 0: grows one record at a time
        {8, 312, 2, 3},   // the system's calendar and the default one, grown by its step of 2
    };
    CTableFile tables(1252, options());
    tables.SetOrganizationPath(folder_.file("Sales.org"));
    ASSERT_EQ(tables.WriteOrganizationFile(), 0);
    const std::string file = written(tables);
    const std::vector<DirEntry> d = Directory(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const DirEntry& e = EntryOf(d, c.table);
        EXPECT_EQ(e.size, c.size);
        EXPECT_EQ(e.count, c.count);
        EXPECT_EQ(e.capacity, c.capacity);
        // Room past the records is zero.
        const std::string rest = file.substr(static_cast<size_t>(e.offset + c.count * c.size),
                                             static_cast<size_t>((c.capacity - c.count) * c.size));
        EXPECT_EQ(rest, std::string(rest.size(), '\0'));
    }
    EXPECT_EQ(file.substr(static_cast<size_t>(EntryOf(d, 0).offset), 48), std::string(48, '\x25'));
    EXPECT_EQ(file.substr(static_cast<size_t>(EntryOf(d, 5).offset), 138), std::string(138, '\x05'));
    EXPECT_EQ(file.substr(static_cast<size_t>(EntryOf(d, 8).offset), 312), std::string(312, '\x08'));
}

TEST_F(TableFileTest, SettingsRecord_FirstOfTable1_WithTheCodePage) {
    struct Case {
        bool defaultCodePage;
        int32_t codePage;
        int32_t stored;
    } cases[] = {{true, 0, 1252}, {false, 1250, 1250}, {false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::unique_ptr<CTableFile> tables =
            c.defaultCodePage ? std::make_unique<CTableFile>(1252, options()) : std::make_unique<CTableFile>(c.codePage, options());
        TableFileDesc* t1 = tables->FindTable(1);
        ASSERT_NE(t1, nullptr);
        std::vector<uint8_t> later(416, 0x11);
        ASSERT_EQ(t1->AppendRecord(later.data()), 0);  // later records come after it
        tables->SetOrganizationPath(folder_.file("Codes.org"));
        ASSERT_EQ(tables->WriteOrganizationFile(), 0);
        const std::string file = written(*tables);
        const char* r = file.data() + EntryOf(Directory(file), 1).offset;
        EXPECT_EQ(bytes::load_i32(r, 3), 1);
        EXPECT_EQ(bytes::load_i32(r, 7), 1);
        EXPECT_EQ(bytes::load_i32(r, 11), 1);
        EXPECT_EQ(r[15], '\0');
        EXPECT_EQ(bytes::load_i32(r, 184), c.stored);
        EXPECT_EQ(bytes::load_i32(r, 394), 1);
        EXPECT_EQ(static_cast<uint8_t>(r[410]), 2);
        EXPECT_EQ(r[415], '\0');
        EXPECT_EQ(static_cast<uint8_t>(r[416]), 0x11);
    }
}

TEST_F(TableFileTest, Defaults_CalendarAndClassifications) {
    TableFileOptions o = options();
    o.loadString = [](int id) {
        if (id == 966) return std::string("Value Added In Full");
        if (id == 967) return std::string(40, 'x');
        return std::string();  // the host gave nothing: the program's own name
    };
    CTableFile tables(1252, o);
    TableFileDesc* calendars = tables.FindTable(8);
    ASSERT_NE(calendars, nullptr);
    ASSERT_EQ(calendars->recordCount(), 2u);
    const auto* c = static_cast<const uint8_t*>(GlobalLock(calendars->records())) + 312;
    EXPECT_EQ(bytes::load_i32(c, 0), 2);
    EXPECT_EQ(bytes::load_text(c, 4, 36), "24 Hours calendar" + std::string(18, ' '));  // padded, as names are
    EXPECT_EQ(bytes::load_text(c, 40, 8), "WWWWWWW");
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(bytes::load_i32(c, 48 + 16 * d), 0);
        EXPECT_EQ(bytes::load_i32(c, 160 + 16 * d), 24 << 16);
    }
    EXPECT_EQ(bytes::load_i32(c, 272), 0);
    EXPECT_EQ(bytes::load_i32(c, 288), 24 << 16);
    EXPECT_EQ(bytes::load_i32(c, 304), 24 << 16);
    EXPECT_EQ(bytes::load_i32(c, 308), 168 << 16);
    GlobalUnlock(calendars->records());

    struct Case {
        const char* name;
        int32_t group;
    } cases[] = {{"Value Added In Full", 1}, {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1}, {"No Value Added", 1},
                 {"Quality Control", 2},     {"Not Quality Control", 2},             {"Potential Workflow", 3},
                 {"Not Workflow", 3},        {"Current Workflow", 3}};
    TableFileDesc* codes = tables.FindTable(6);
    ASSERT_NE(codes, nullptr);
    ASSERT_EQ(codes->recordCount(), 8u);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(codes->records()));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* rec = r + 69 * i;
        EXPECT_EQ(rec[0], 2);
        EXPECT_EQ(bytes::load_i32(rec, 1), i + 1);
        EXPECT_EQ(bytes::load_text(rec, 5, 36), cases[i].name);
        EXPECT_EQ(bytes::load_i32(rec, 41), cases[i].group);
    }
    GlobalUnlock(codes->records());
}

TEST_F(TableFileTest, ProcessTables_CopiedEmptyInDictionaryOrder) {
    CTableFile tables(1252, options());
    TableFileDesc* elements = tables.FindTable(15);
    ASSERT_NE(elements, nullptr);
    std::vector<uint8_t> record(667, 1);
    ASSERT_EQ(elements->AppendRecord(record.data()), 0);
    TableDescList list;
    tables.CollectProcessTables(list);
    ASSERT_EQ(list.Count(), 3u);
    const uint32_t numbers[] = {13, 15, 17};
    const char kinds[] = {'p', 'p', 'd'};
    const uint32_t rooms[] = {1, 5, 4};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.At(i)->tableNumber(), numbers[i]);
        EXPECT_EQ(list.At(i)->kind(), kinds[i]);
        EXPECT_EQ(list.At(i)->capacity(), rooms[i]);
        EXPECT_EQ(list.At(i)->recordCount(), 0u);
        EXPECT_EQ(list.At(i)->records(), 0u);
    }
}

TEST_F(TableFileTest, Append_GrowsByTheStep_AFailedGrowthAppendsNothing) {
    TableFileDesc table(40, 8, 2, 'c', 7);
    const uint8_t first[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(table.AppendRecord(first), 0);
    EXPECT_EQ(table.capacity(), 2u);  // a first block of one step, whatever the room said
    ASSERT_EQ(table.AppendRecord(first), 0);
    EXPECT_EQ(table.capacity(), 2u);

    FailNextGlobalAllocationsForTests(1);
    const uint8_t third[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(table.AppendRecord(third), 1);
    EXPECT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(table.capacity(), 2u);

    ASSERT_EQ(table.AppendRecord(third), 0);
    EXPECT_EQ(table.capacity(), 4u);
    EXPECT_EQ(table.GetDataSize(), 32);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(table.records()));
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[16], 3);
    EXPECT_EQ(r[24], 0);
    GlobalUnlock(table.records());

    TableFileDesc fresh(41, 8, 2, 'c', 7);
    FailNextGlobalAllocationsForTests(1);
    EXPECT_EQ(fresh.AppendRecord(first), 1);
    EXPECT_EQ(fresh.recordCount(), 0u);
    EXPECT_EQ(fresh.records(), 0u);
}

// A copy is made without the system data file and writes what the file it was made from writes; a
// record added to either stays in that one.
TEST_F(TableFileTest, Copy_WritesTheSameOrganisation_WithoutTheSystemFile_AndKeepsItsRecordsApart) {
    const TableFileOptions o = options();
    CTableFile original(1252, o);
    ASSERT_EQ(original.loaded(), 1);
    original.SetOrganizationPath(folder_.file("Original.org"));
    ASSERT_EQ(original.WriteOrganizationFile(), 0);
    const std::string before = written(original);
    original.FindTable(6)->lastConnectorIndex = 4;

    ASSERT_TRUE(std::filesystem::remove(o.sysFilesPath));
    const std::unique_ptr<CTableFile> copy = original.Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->loaded(), 1);
    EXPECT_EQ(copy->OrganizationPath(), original.OrganizationPath());
    EXPECT_EQ(copy->FindTable(6)->lastConnectorIndex, 4);
    copy->SetOrganizationPath(folder_.file("Copy.org"));
    ASSERT_EQ(copy->WriteOrganizationFile(), 0);
    const std::string copied = written(*copy);
    EXPECT_EQ(copied, before);

    const std::vector<uint8_t> record(384, 0x10);
    ASSERT_EQ(copy->FindTable(10)->AppendRecord(record.data()), 0);
    ASSERT_EQ(original.WriteOrganizationFile(), 0);
    EXPECT_EQ(written(original), before);
    ASSERT_EQ(copy->WriteOrganizationFile(), 0);
    const std::vector<DirEntry> d = Directory(written(*copy));
    EXPECT_EQ(EntryOf(d, 10).count, 1);
    EXPECT_EQ(EntryOf(Directory(before), 10).count, 0);
    // Without memory for a table's records there is no copy.
    FailNextGlobalAllocationsForTests(1);
    EXPECT_EQ(original.Copy(), nullptr);
}

TEST_F(TableFileTest, MissingSystemFile_NotLoaded_SaysSo) {
    TableFileOptions o;
    o.sysFilesPath = folder_.file("none.dat");
    CTableFile tables(1252, o);
    EXPECT_EQ(tables.loaded(), 0);
    EXPECT_EQ(tables.tables().Count(), 0u);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "could not open syfiles.dat");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
    EXPECT_EQ(presenter_->boxes()[0].style & 0xF, static_cast<UINT>(MB_OK));
}

TEST_F(TableFileTest, DamagedSystemFile_NotLoaded_OrSystemTableLeftOut) {
    // A dictionary beyond the end of the file, or one of another line size: nothing is used.
    for (int32_t lineSize : {52, 60}) {
        std::string bytes = BuildFixtureSysFiles(tables_, entries_);
        if (lineSize == 52)
            bytes::store_i32(bytes.data(), 8, 100000);
        else
            bytes::store_i32(bytes.data(), 4, lineSize);
        folder_.write("damaged.dat", bytes);
        TableFileOptions o;
        o.sysFilesPath = folder_.file("damaged.dat");
        CTableFile tables(1252, o);
        EXPECT_EQ(tables.loaded(), 0) << lineSize;
        EXPECT_TRUE(presenter_->boxes().empty());
    }
    // A system entry of another record size than its table's, or beyond the file: left out.
    entries_[1].recordSize = 300;
    entries_[2].capacity = 1000;
    CTableFile tables(1252, options("odd.dat"));
    ASSERT_EQ(tables.loaded(), 1);
    EXPECT_EQ(tables.FindTable(8)->recordCount(), 1u);  // the default calendar only
    EXPECT_EQ(tables.FindTable(5)->recordCount(), 0u);
}

TEST_F(TableFileTest, OrganisationFileNotCreated_ToldWithTheSystemTextAndThePath) {
    CTableFile tables(1252, options());
    presenter_->clear();
    const std::string path = folder_.file("missing/Sales.org");
    tables.SetOrganizationPath(path);
    EXPECT_EQ(tables.WriteOrganizationFile(), 1);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Failure in File Creation");
    EXPECT_EQ(presenter_->boxes()[0].text, "The system cannot find the path specified.\r\n");
    EXPECT_EQ(presenter_->boxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(presenter_->boxes()[1].text, path);
    EXPECT_EQ(presenter_->boxes()[1].caption, "Norvik Velmora Kestrelle");
}


TEST_F(TableFileTest, ImportVariant_FileOrder_NoClassifications_SettingsByte410Zero) {
    TableFileOptions o = options();
    o.dictionaryInFileOrder = true;
    o.defaultClassifications = false;
    o.settingsByte410 = 0;
    CTableFile tables(1250, o);
    ASSERT_EQ(tables.loaded(), 1);
    const uint32_t fileOrder[] = {8, 10, 2, 52, 1, 6, 15, 0, 25, 17, 5, 13, 33};
    ASSERT_EQ(tables.tables().Count(), 13u);
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(tables.tables().At(i)->tableNumber(), fileOrder[i]) << i;
    EXPECT_EQ(tables.FindTable(6)->recordCount(), 0u);
    EXPECT_EQ(tables.FindTable(8)->recordCount(), 2u);  // the default calendar is still added
    const auto* r = static_cast<const uint8_t*>(GlobalLock(tables.FindTable(1)->records()));
    EXPECT_EQ(bytes::load_i32(r, 184), 1250);
    EXPECT_EQ(r[410], 0);
    GlobalUnlock(tables.FindTable(1)->records());
}

}  // namespace
