// Writing the routing table's record and row file for the table window.
#include "libs/stationview/routing_table.h"

#include "libs/stationview/station_elements.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "shared/records/simulation_records.h"

#include <array>
#include <iterator>

namespace {

// Turns a derivation's routes into a movable global record that carries the handle of a
// column-name block, an open row file and a cell count. BuildRoutingTableRecord gets both blocks
// first, then lets WriteRouteRows put four fixed-size cells per kept route into the file, with the
// texts from RouteCellTexts. The cell count is known only after the rows are written, so the
// record stays locked until then.
constexpr const char* kColumnNames[routing_table::columns] = {"curstn", "state", "dckcls", "nxtstn"};

std::string OrZero(const std::string& text) { return text.empty() ? "0" : text; }

}  // namespace

std::vector<std::string> RouteCellTexts(const CRouteLink& route) {
    // An empty text counts as missing too: a route without source or docket whose next station is
    // PACK gives "0", "0", "0", "PACK".
    return {route.sourceStation != nullptr ? OrZero(route.sourceStation->name) : "0",
            route.docket != nullptr ? OrZero(route.docket->state) : "0",
            route.docket != nullptr ? OrZero(route.docket->docketClass.Text()) : "0",
            route.nextStation != nullptr ? OrZero(route.nextStation->name) : "0"};
}

int32_t WriteRouteRows(const std::vector<std::unique_ptr<CRouteLink>>& routes, HFILE file) {
    int32_t rows = 0;
    for (const auto& route : routes) {
        // A route with neither end gets no cells and is not counted, so the returned number agrees
        // with the rows in the file.
        if (route->sourceStation == nullptr && route->nextStation == nullptr) continue;
        for (const std::string& text : RouteCellTexts(*route)) {
            std::array<uint8_t, sheet_cell::size> cell{};
            // The text with a blank appended, cut to the field with its terminator.
            bytes::store_text(cell.data(), sheet_cell::text, sheet_cell::text_bytes, text.substr(0, sheet_cell::text_bytes - 2) + " ");
            bytes::store_u32(cell.data(), sheet_cell::text_colour, route->loop ? routing_table::loop_colour : routing_table::route_colour);
            bytes::store_u32(cell.data(), sheet_cell::background, routing_table::background);
            // Without a file the loop still runs and counts; only the writing is left out.
            if (file != HFILE_ERROR) _lwrite(file, cell.data(), static_cast<UINT>(cell.size()));
        }
        ++rows;
    }
    return rows;
}

HGLOBAL BuildRoutingTableRecord(const std::vector<std::unique_ptr<CRouteLink>>& routes, const std::string& rowFilePath) {
    HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, unitab_record::size);
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, unitab_record::name_bytes * routing_table::columns);
    auto* r = record != 0 ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr;
    auto* n = names != 0 ? static_cast<uint8_t*>(GlobalLock(names)) : nullptr;
    // Both blocks or nothing: whichever was locked is unlocked before it is freed, and the file
    // has not been created yet.
    if (r == nullptr || n == nullptr) {
        if (r != nullptr) GlobalUnlock(record);
        if (n != nullptr) GlobalUnlock(names);
        if (record != 0) GlobalFree(record);
        if (names != 0) GlobalFree(names);
        return 0;
    }
    bytes::store_i32(r, unitab_record::columns, routing_table::columns);
    for (size_t i = 0; i < std::size(kColumnNames); ++i)
        bytes::store_text(n, i * unitab_record::name_bytes, unitab_record::name_bytes, kColumnNames[i]);
    GlobalUnlock(names);
    // The handle is stored, not the pointer, because the block is movable and has just been
    // unlocked.
    bytes::store_u32(r, unitab_record::names, static_cast<uint32_t>(names));
    // An empty path or a failed creation leaves HFILE_ERROR, which goes into the record as it is.
    const HFILE file = rowFilePath.empty() ? HFILE_ERROR : _lcreat(rowFilePath.c_str(), 0);
    bytes::store_i32(r, unitab_record::file, file);
    bytes::store_text(r, unitab_record::path, unitab_record::path_bytes, rowFilePath);
    const int32_t rows = WriteRouteRows(routes, file);
    // Cells, not rows: 3 rows store 12.
    bytes::store_i32(r, unitab_record::cells, routing_table::columns * rows);
    GlobalUnlock(record);
    return record;
}
