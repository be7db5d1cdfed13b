// The routing table's record and row file.
#include "station_source_builder.h"

#include "libs/stationview/routing_table.h"
#include "libs/stationview/station_model.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Checks the routing table built from a model's routes, both as a record in global memory and as
// the row file beside it. A model made from built-up source bytes is derived, its routes go
// through BuildRoutingTableRecord, and the results are copied out so that cells can be compared by
// number. The last test skips the derivation: it puts single routes together by hand and passes
// them to RouteCellTexts and WriteRouteRows. Cells are read at a fixed stride of 272 bytes, with
// the text first and two colour words at 264 and 268.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Table {
    int32_t columns = 0, cells = 0;
    std::string names;
    std::string rows;
};

// Unpacks the record at its fixed offsets: column count at 0, cell count at 4, handle of the name
// block at 8, open row file at 12 and its path at 16. The names are copied before their block is
// freed, so the returned Table owns all it holds.
Table Build(const CStationModel& model, const std::string& path) {
    Table t;
    HGLOBAL record = BuildRoutingTableRecord(model.routes, path);
    EXPECT_NE(record, 0u);
    // EXPECT_NE lets the test go on, and ASSERT cannot be used in a function that returns a value,
    // so this return keeps a null record from being locked.
    if (record == 0) return t;
    auto* r = static_cast<uint8_t*>(GlobalLock(record));
    t.columns = bytes::load_i32(r, 0);
    t.cells = bytes::load_i32(r, 4);
    const auto names = static_cast<HGLOBAL>(bytes::load_u32(r, 8));
    // Four column names of 37 bytes each make the 148, which is why the tests look for them at 0,
    // 37, 74 and 111.
    EXPECT_EQ(GlobalSize(names), 148u);
    t.names.assign(static_cast<const char*>(GlobalLock(names)), 148);
    GlobalUnlock(names);
    const auto file = static_cast<HFILE>(bytes::load_i32(r, 12));
    EXPECT_EQ(bytes::load_text(r, 16, 260), path);
    // The record arrives with the row file still open; it is closed here before ReadAll opens the
    // same path.
    _lclose(file);
    GlobalUnlock(record);
    GlobalFree(names);
    GlobalFree(record);
    t.rows = ReadAll(path);
    return t;
}

// The text ends at its first zero byte. Cell 5 starts at 5 * 272 = 1360, which is the second cell
// of the second row.
std::string CellText(const std::string& rows, size_t cell) { return std::string(rows.c_str() + cell * 272); }
uint32_t CellWord(const std::string& rows, size_t cell, size_t offset) { return bytes::load_u32(rows.data(), cell * 272 + offset); }

TEST(RoutingTableTest, TwoRoutesOfADecisionFillTwoRowsOfFourCells) {
    StationSourceBuilder b;
    b.element(1, "Scan", 1, 0, 0)
        .element(2, "Approved?", 8, 0, 2)
        .element(3, "Archive", 1, 0, 4)
        .element(4, "Return", 1, 2, 4)
        .phiUse(10, 100, "Invoice", "A1", true)
        .connector(1, 1, 2, 10, 0, 0, 1)
        .connector(2, 2, 3, 10, 3, 0, 3)
        .connector(3, 2, 4, 10, 5, 2, 3);
    CStationModel model;
    model.BuildMainModel(7, b.build());
    model.DeriveStations();
    TempFolder folder;
    const Table t = Build(model, folder.file("CS2ORDAB.tmp"));
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.cells, 8);
    EXPECT_EQ(std::string(t.names.c_str() + 0), "curstn");
    EXPECT_EQ(std::string(t.names.c_str() + 37), "state");
    EXPECT_EQ(std::string(t.names.c_str() + 74), "dckcls");
    EXPECT_EQ(std::string(t.names.c_str() + 111), "nxtstn");
    ASSERT_EQ(t.rows.size(), 2u * 4u * 272u);
    // Row by row: station, state, docket class with its suffix, next station. The decision itself
    // has no cell; its two outgoing connectors give one row each, with states 3 and 5.
    const char* expected[8] = {"Scan ", "State3 ", "InvoiceA1 ", "Archive ", "Scan ", "State5 ", "InvoiceA1 ", "Return "};
    for (size_t cell = 0; cell < 8; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(CellText(t.rows, cell), expected[cell]);
        EXPECT_EQ(CellWord(t.rows, cell, 264), 0x00FF0000u);
        EXPECT_EQ(CellWord(t.rows, cell, 268), 0x00C0C0C0u);
    }
}

TEST(RoutingTableTest, NoRoutesGiveTheColumnsAndAnEmptyRowFile) {
    CStationModel model;
    model.BuildMainModel(7, StationSourceBuilder().element(1, "Scan", 1, 0, 0).build());
    model.DeriveStations();
    TempFolder folder;
    const Table t = Build(model, folder.file("CS2ORDAB.tmp"));
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.cells, 0);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(std::string(t.names.c_str() + 111), "nxtstn");
}

TEST(RoutingTableTest, CellTextsOfRoutesByTheirParts) {
    CStationModel model;
    ElementRecordBytes task = MadeUpElementRecord(1, "Scan", 1);
    CProcessElement scan(&model, nullptr, task, nullptr);
    CStationElement station(&model, nullptr, scan);
    struct Case {
        const char* suffix;
        bool withSource;
        bool loop;
        std::vector<std::string> texts;
        uint32_t colour;
    } cases[] = {{"00", true, false, {"Scan", "0", "Mail", "Scan"}, 0x00FF0000u},
                 {"A1", false, false, {"0", "0", "MailA1", "Scan"}, 0x00FF0000u},
                 {"", true, true, {"Scan", "0", "Mail", "Scan"}, 0x000000FFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        PhiUseRecordBytes use{};
        bytes::store_padded(use.data(), 8, 36, "Mail");
        CPhiElement phi(&model, nullptr, use);
        // The suffixes "00" and "" both give the class an empty one, so the cell reads "Mail",
        // while "A1" is joined on as "MailA1".
        phi.docketClass = std::make_unique<CDocketClass>(CDocketClass{100, "Mail", std::string(c.suffix) == "00" ? "" : c.suffix});
        CDocketElement docket(&model, nullptr, CDocketEntry{&phi, c.withSource ? &station : nullptr, "0"});
        // Declared after the phi and the docket, so the links are destroyed first, while what they
        // point to still exists.
        std::vector<std::unique_ptr<CRouteLink>> routes;
        routes.push_back(std::make_unique<CRouteLink>(&model, c.withSource ? &station : nullptr, &station, &docket, c.loop));
        // A route without a source station shows "0" in the first cell. These texts lack the
        // trailing space that the cells of the row file carry.
        EXPECT_EQ(RouteCellTexts(*routes[0]), c.texts);
        TempFolder folder;
        const HFILE file = _lcreat(folder.file("rows").c_str(), 0);
        EXPECT_EQ(WriteRouteRows(routes, file), 1);
        _lclose(file);
        // Colours are stored as 0x00BBGGRR, so a loop's 0x000000FF is red and the 0x00FF0000 of
        // the other routes is blue.
        EXPECT_EQ(CellWord(ReadAll(folder.file("rows")), 0, 264), c.colour);
    }
}

}  // namespace
