// The view file layout: one directory entry per view table of the dictionary, in number order, each
// pointing at zeroed room of its initial capacity inside the file; and the file the build
// generates is exactly that layout for the program's own catalogue.
#include "shared/records/system_records.h"
#include "shared/records/table_catalogue.h"
#include "tools/viewfils/viewfils_builder.h"
#include "platform/testing/beside_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace records;
namespace e = sysfiles_header_entry;

struct Entry {
    int32_t table, size, count, capacity, offset;
};

std::vector<Entry> Directory(const std::vector<uint8_t>& file, size_t entries) {
    std::vector<Entry> out;
    for (size_t i = 0; i < entries && (i + 1) * e::size.bytes <= file.size(); ++i) {
        RecordView v(file.data() + i * e::size.bytes, e::size);
        out.push_back({v.get(e::table_number), v.get(e::record_size), v.get(e::record_count), v.get(e::capacity),
                       v.get(e::offset)});
    }
    return out;
}

// Every check a reader of the file relies on, for the given catalogue.
void ExpectLayout(const std::vector<uint8_t>& file, std::span<const TableDef> tables) {
    const std::vector<TableDef> views = viewfils::ViewTables(tables);
    ASSERT_FALSE(views.empty());
    const std::vector<Entry> dir = Directory(file, views.size());
    ASSERT_EQ(dir.size(), views.size());
    size_t end = views.size() * e::size.bytes;
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].number);
        EXPECT_EQ(dir[i].table, views[i].number);
        EXPECT_EQ(find_table(dir[i].table)->kind, TableKind::view);
        EXPECT_EQ(dir[i].size, static_cast<int32_t>(views[i].record_size));
        EXPECT_EQ(dir[i].count, 0);
        EXPECT_EQ(dir[i].capacity, static_cast<int32_t>(views[i].initial_capacity));
        EXPECT_EQ(dir[i].offset, static_cast<int32_t>(end)) << "rooms follow each other";
        end += size_t(dir[i].capacity) * size_t(dir[i].size);
    }
    EXPECT_EQ(file.size(), end) << "the file ends with the last table's room";
    for (size_t b = views.size() * e::size.bytes; b < file.size(); ++b) {
        if (file[b] != 0) {
            ADD_FAILURE() << "room not zeroed at byte " << b;
            break;
        }
    }
}

TEST(ViewFileBuilder, ProgramCatalogue_OneEntryPerViewTableWithZeroedRoom) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_EQ(viewfils::BuildViewFile(all_tables(), file, error), 0) << error;
    ExpectLayout(file, all_tables());
}

TEST(ViewFileBuilder, CatalogueWithoutViewTables_RefusedWithReason) {
    const std::span<const TableDef> tables = all_tables();
    std::vector<TableDef> none;
    for (const TableDef& t : tables)
        if (t.kind != TableKind::view) none.push_back(t);
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_EQ(viewfils::BuildViewFile(none, file, error), 1);
    EXPECT_EQ(error, "the catalogue has no view table");
}

TEST(GeneratedViewFile, IsTheLayoutOfTheProgramsCatalogue) {
    std::ifstream in(BesideTestProgram("viewfils.dat"), std::ios::binary);
    ASSERT_TRUE(in) << BesideTestProgram("viewfils.dat");
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExpectLayout(file, all_tables());
}

}  // namespace
