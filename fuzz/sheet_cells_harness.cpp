// A result table's cell file under the fuzzer, through the shared grid's own reads.
#include "fuzz/sheet_cells_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "shared/sheetgrid/routing_sql.h"
#include "shared/sheetgrid/sheet_grid.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <fstream>

int RunSheetCellsInput(const std::string& folder, const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t columns = data[0] % 8 + 1;
    const std::string path = folder + "/cells";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    CSheetGrid grid;
    grid.cellFile = _lopen(path.c_str(), OF_READWRITE);
    grid.cellFileName = path;
    grid.AllocateColumns(columns);
    grid.rows = static_cast<int32_t>((size - 1) / 272 / static_cast<size_t>(columns)) + 1;  // one row beyond
    for (int32_t row = 1; row <= grid.rows; ++row)
        for (int32_t column = 1; column <= columns; ++column) {
            const std::string text = grid.GetCellText(row, column);
            FuzzRequire(text.size() <= 263, "a cell's text stays within its field");
            const float number = grid.GetCellNumber(row, column);
            FuzzRequire(number == number, "a cell reads as a number or as none");
        }
    RoutingTable routing;
    routing.rows = grid.rows;
    routing.columns = columns;
    routing.cellText = [&grid](int64_t index, std::string* text) {
        SheetCell cell;
        if (!ReadSheetCell(grid.cellFile, index, &cell)) return false;
        *text = cell.text;
        return true;
    };
    const std::string script = BuildRoutingSql(routing);
    FuzzRequire(script.find("/**** END ****/\r\n") != std::string::npos, "the routing script has its end mark");
    _lclose(grid.cellFile);
    return 0;
}

std::vector<std::pair<std::string, std::string>> SheetCellsSeeds() {
    std::string table(1, '\3');  // four columns
    for (int cell = 0; cell < 8; ++cell) {
        std::string record(272, '\0');
        const std::string text = cell % 4 == 2 ? "1,234.50000 " : "Station " + std::to_string(cell) + " ";
        record.replace(0, text.size(), text);
        bytes::store_u32(record.data(), 264, 0x00FF0000u);
        bytes::store_u32(record.data(), 268, 0x00C0C0C0u);
        table += record;
    }
    return {{"two-rows", table}, {"cut", table.substr(0, 1 + 272 + 100)}};
}
