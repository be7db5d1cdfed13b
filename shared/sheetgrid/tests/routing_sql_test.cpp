// The routing SQL script written from a table: its sections byte for byte, the docket classes and
// stations it collects, and names that carry quotes.
#include "shared/sheetgrid/routing_sql.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds routing scripts from small in-memory tables and compares them either whole or by
// searching for single statements. Table turns a flat row-by-row cell list into a RoutingTable
// whose cellText callback keeps its own copy of the cells and returns false for an index outside
// them. kHead is the fixed text in front of the first VALUES. ExportRoutingSql is checked for the
// bytes it leaves on disk and for the message box shown on failure, which the inherited presenter_
// records.
RoutingTable Table(const std::string& process, int32_t columns, const std::vector<std::string>& cells) {
    RoutingTable table;
    table.processName = process;
    table.columns = columns;
    // Whole rows only: 8 cells in 4 columns give 2 rows, a left-over part row is dropped, and 0
    // columns give 0 rows without dividing.
    table.rows = columns > 0 ? static_cast<int32_t>(cells.size()) / columns : 0;
    table.cellText = [cells](int64_t index, std::string* text) {
        if (index < 0 || index >= static_cast<int64_t>(cells.size())) return false;
        *text = cells[static_cast<size_t>(index)];
        return true;
    };
    return table;
}

const char kHead[] =
    "/********************************************************\r\n\r\n"
    "Exporting (Vesk) Process to (Timbrel) Process Using SQL Source\r\n\r\n"
    "Timbrel \r\n\r\n"
    "****************************************************/\r\n\r\n"
    "INSERT       \r\n"
    "INTO  routes  ( rtnme, alarm, calid, excstate, excprog)\r\n";

class RoutingSqlTest : public PlatformTest {};

TEST_F(RoutingSqlTest, EmptyTableGivesHeaderRouteAndEndByteForByte) {
    const std::string expected = std::string(kHead) +
                                 "VALUES        ('Claims' , 0, 0, 0, 0)\r\n\r\n"
                                 "/**** END ****/\r\n";
    EXPECT_EQ(BuildRoutingSql(Table("Claims", 4, {})), expected);

    TempFolder folder;
    ASSERT_TRUE(ExportRoutingSql(Table("Claims", 4, {}), folder.file("route.sql")));
    // The file must equal the expected string exactly, so its CR LF pairs have to reach the disk
    // unchanged.
    EXPECT_EQ(folder.read("route.sql"), expected);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(RoutingSqlTest, TwoRowsWriteDocketsStationsAndSteps) {
    // The second row shares its current station, so its next station "C" is not collected.
    const RoutingTable table = Table("P", 4, {"A ", "new ", "Inv ", "B ",   //
                                              "A ", "done ", "0 ", "C "});
    // The columns are current station, state, docket class and next station, each written without
    // its trailing blank. Classes are numbered in order of appearance, so 'Inv' is 1 and '0' is 2,
    // and the routing rows refer to them by that number.
    const std::string expected = std::string(kHead) +
        "VALUES        ('P' , 0, 0, 0, 0)\r\n\r\n"
        "INSERT       \r\nINTO  dckcls  ( dckclsid, dcknm, alarm, calid, excstate, excprog)\r\n"
        "VALUES        (1, 'Inv' , 0, 0, 0, 0)\r\n\r\n"
        "INSERT       \r\nINTO  dckcls  ( dckclsid, dcknm, alarm, calid, excstate, excprog)\r\n"
        "VALUES        (2, '0' , 0, 0, 0, 0)\r\n\r\n"
        "INSERT       \r\nINTO  stations( stn, bskproc, stntype, seq)\r\n"
        "VALUES        ('A' , 0, 'I', 0)\r\n\r\n"
        "INSERT       \r\nINTO  stations( stn, bskproc, stntype, seq)\r\n"
        "VALUES        ('B' , 0, 'I', 0)\r\n\r\n"
        "INSERT       \r\nINTO  routing ( rtnme, curstn, state, dckclsid, nxtrt, nxtstn)\r\n"
        "VALUES        ('P','A', 'new', 1, 'P' ,'B')\r\n\r\n"
        "INSERT       \r\nINTO  routing ( rtnme, curstn, state, dckclsid, nxtrt, nxtstn)\r\n"
        "VALUES        ('P','A', 'done', 2, 'P' ,'C')\r\n\r\n"
        "/**** END ****/\r\n";
    EXPECT_EQ(BuildRoutingSql(table), expected);
}

TEST_F(RoutingSqlTest, QuotesInNamesAreDoubledAndCannotEndTheString) {
    // Each of the five names holds a quote. The process name and the next station also try to
    // close the literal and go on with SQL of their own.
    const std::string sql = BuildRoutingSql(Table("Joe's'); DROP TABLE routes; --", 4,
                                                  {"O'Hara ", "it's ", "d'x ", "'; -- "}));
    EXPECT_NE(sql.find("('Joe''s''); DROP TABLE routes; --' , 0, 0, 0, 0)"), std::string::npos);
    EXPECT_NE(sql.find("VALUES        ('O''Hara' , 0, 'I', 0)"), std::string::npos);
    EXPECT_NE(sql.find("VALUES        ('''; --' , 0, 'I', 0)"), std::string::npos);
    EXPECT_NE(sql.find("(1, 'd''x' , 0, 0, 0, 0)"), std::string::npos);
    EXPECT_NE(sql.find("'O''Hara', 'it''s', 1, 'Joe''s''); DROP TABLE routes; --' ,'''; --')"),
              std::string::npos);
    // Outside the literals every quote is paired: an even count per line.
    size_t start = 0;
    while (start < sql.size()) {
        // Relies on the script ending in CR LF: without it find would return npos, npos + 2 would
        // wrap to 1, and the loop would never end.
        const size_t end = sql.find("\r\n", start);
        const std::string line = sql.substr(start, end - start);
        // Two delimiters per literal and two characters per doubled quote keep the count even; a
        // single undoubled quote would make it odd.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\'') % 2, 0) << line;
        start = end + 2;
    }
}

TEST_F(RoutingSqlTest, NarrowTablesReadMissingCellsAsEmptyAndLongTextsAreCut) {
    // Two columns: the fourth cell of a row would lie in the next row; it is empty instead.
    const std::string sql = BuildRoutingSql(Table("P", 2, {"A ", "s ", "B ", "t "}));
    // Row 1 is A, s and row 2 is B, t. A state must not turn up as a station.
    EXPECT_EQ(sql.find("'s' , 0, 'I', 0)"), std::string::npos);
    EXPECT_NE(sql.find("VALUES        ('A' , 0, 'I', 0)"), std::string::npos);
    EXPECT_NE(sql.find("VALUES        ('B' , 0, 'I', 0)"), std::string::npos);
    // Without a third and fourth column the routing row ends after the state, and no docket class
    // is written.
    EXPECT_NE(sql.find("VALUES        ('P','A', 's')"), std::string::npos);
    EXPECT_EQ(sql.find("INTO  dckcls"), std::string::npos);

    const std::string longName(300, 'x');
    const std::string cut = BuildRoutingSql(Table("P", 4, {longName, "s ", longName, "n "}));
    // The same 300 characters come out at three lengths: 262 as a station, 34 as a docket class
    // name and 234 as the current station of a routing row.
    EXPECT_NE(cut.find("('" + std::string(262, 'x') + "' , 0, 'I', 0)"), std::string::npos);
    EXPECT_NE(cut.find("(1, '" + std::string(34, 'x') + "' , 0"), std::string::npos);
    EXPECT_NE(cut.find("('P','" + std::string(234, 'x') + "', 's', 1,"), std::string::npos);
}

TEST_F(RoutingSqlTest, UnwritableFileBeepsAndWarns) {
    // The folder does not exist, so the file cannot be created. The false result and the box are
    // checked here, the beep is not.
    EXPECT_FALSE(ExportRoutingSql(Table("P", 4, {}), "/nonexistent-folder/x/route.sql"));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Cannot create file..!");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
}

}  // namespace
