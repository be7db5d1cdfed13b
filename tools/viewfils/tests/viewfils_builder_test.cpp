// The view file layout: one directory entry per view table of the dictionary, in number order, each
// pointing at its room inside the file with the shipped catalogue records first and zeros after
// them; the file the build generates is exactly that layout for the program's own catalogue; and the
// shipped views name only fields the catalogue has.
#include "shared/records/system_records.h"
#include "shared/records/table_catalogue.h"
#include "tools/viewfils/view_catalogue_content.h"
#include "tools/viewfils/viewfils_builder.h"
#include "platform/testing/beside_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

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
    const auto shipped = viewfils::ViewCatalogueRecords(tables);
    size_t end = views.size() * e::size.bytes;
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].number);
        const auto records = shipped.find(views[i].number);
        const size_t count = records == shipped.end() ? 0 : records->second.size();
        EXPECT_EQ(dir[i].table, views[i].number);
        EXPECT_EQ(find_table(dir[i].table)->kind, TableKind::view);
        EXPECT_EQ(dir[i].size, static_cast<int32_t>(views[i].record_size));
        EXPECT_EQ(dir[i].count, static_cast<int32_t>(count));
        EXPECT_GE(dir[i].capacity, static_cast<int32_t>(views[i].initial_capacity));
        EXPECT_GE(dir[i].capacity, dir[i].count);
        EXPECT_EQ(dir[i].offset, static_cast<int32_t>(end)) << "rooms follow each other";
        // The program sets the font of every style (table 43) to the machine's when its locale
        // changes, so only a style's id and colour are compared there.
        const size_t compared = views[i].number == 43 ? 8 : size_t(dir[i].size);
        for (size_t r = 0; r < count; ++r)
            EXPECT_EQ(std::memcmp(file.data() + end + r * size_t(dir[i].size), records->second[r].data(), compared), 0);
        const size_t used = end + count * size_t(dir[i].size);
        end += size_t(dir[i].capacity) * size_t(dir[i].size);
        for (size_t b = used; b < end && b < file.size(); ++b) {
            if (file[b] != 0) {
                ADD_FAILURE() << "room not zeroed at byte " << b;
                break;
            }
        }
    }
    EXPECT_EQ(file.size(), end) << "the file ends with the last table's room";
}

TEST(ViewFileBuilder, ProgramCatalogue_OneEntryPerViewTableWithZeroedRoom) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_EQ(viewfils::BuildViewFile(all_tables(), file, error), 0) << error;
    ExpectLayout(file, all_tables());
}

std::string Text(const std::vector<uint8_t>& r, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(r.data() + offset), strnlen(reinterpret_cast<const char*>(r.data() + offset), width));
}

// Views 004 and 047 carry the quick charts' fields; every view has a layout, and every view field and
// join names a catalogue entry, so each view command can open its table.
TEST(ViewFileBuilder, ShippedViews_NameOnlyCataloguedFields) {
    auto shipped = viewfils::ViewCatalogueRecords(all_tables());
    std::set<std::string> catalogue, viewFields, layouts, joins;
    for (const auto& r : shipped[31]) catalogue.insert(Text(r, 0, 4) + "/" + Text(r, 4, 4));
    for (const auto& r : shipped[34]) viewFields.insert(Text(r, 0, 4) + "/" + Text(r, 4, 4));
    for (const auto& r : shipped[35]) layouts.insert(Text(r, 0, 4));
    for (const auto& r : shipped[32]) joins.insert(Text(r, 0, 4));
    for (const char* field : {"004/010", "004/018", "047/003", "047/004", "047/008", "047/012", "047/013", "047/014",
                              "047/015", "047/017", "047/020", "047/025"})
        EXPECT_TRUE(viewFields.count(field)) << field;
    ASSERT_GE(shipped[33].size(), 4u);
    for (const auto& v : shipped[33]) {
        const std::string number = Text(v, 0, 4);
        EXPECT_TRUE(layouts.count(Text(v, 68, 4))) << number;
        EXPECT_TRUE(catalogue.count(Text(v, 41, 4) + "/HHH")) << number;
        for (size_t j = 0; j < 15; ++j) {
            const std::string table = Text(v, 73 + j * 11, 4);
            if (table.empty()) continue;
            EXPECT_TRUE(catalogue.count(table + "/HHH")) << number;
            EXPECT_TRUE(joins.count(Text(v, 73 + j * 11 + 7, 4))) << number;
        }
    }
    for (const auto& f : shipped[34]) {
        const std::string view = Text(f, 0, 4);
        const int join = std::stoi(Text(f, 8, 3));
        std::string table;
        for (const auto& v : shipped[33])
            if (Text(v, 0, 4) == view) table = join == 0 ? Text(v, 41, 4) : Text(v, 73 + size_t(join - 1) * 11, 4);
        EXPECT_TRUE(catalogue.count(table + "/" + Text(f, 11, 4))) << view << " " << Text(f, 4, 4);
    }
}

// Which rows stand out is the user's choice: the shipped views hold no highlight set (criteria sets
// from "500" on, table 38) and no text style (table 43). The Resources table drew its first row in a
// large dark red font that no user had asked for.
TEST(ViewFileBuilder, ShippedViews_HighlightNoRows) {
    auto shipped = viewfils::ViewCatalogueRecords(all_tables());
    for (const auto& set : shipped[38]) EXPECT_LT(Text(set, 4, 4), "500") << Text(set, 0, 4);
    EXPECT_TRUE(shipped[43].empty());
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
