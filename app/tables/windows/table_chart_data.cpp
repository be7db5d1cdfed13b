// The custom chart's data: the rows already loaded in a view frame's table, grouped by a category
// column and summed by a value column (or counted).
#include "app/tables/windows/table_windows.h"

#include "app/tables/chart_data.h"
#include "app/tables/table_query.h"
#include "platform/win32/memory.h"

#include <cstring>

HGLOBAL BuildTableChartData(HWND frame, int32_t categoryColumn, int32_t valueColumn, char* unitLabel, int32_t* count) {
    if (count) *count = 0;
    const TableQuery* query = ViewFrameQuery(frame);
    const int32_t columns = query ? static_cast<int32_t>(query->columns.size()) : 0;
    if (!query || categoryColumn < 0 || categoryColumn >= columns || valueColumn >= columns) return 0;
    const QueryColumn& category = query->columns[static_cast<size_t>(categoryColumn)];
    const QueryColumn* value = valueColumn >= 0 ? &query->columns[static_cast<size_t>(valueColumn)] : nullptr;
    const int32_t valueKind = value ? value->kind : 1;
    BeginChartAggregation(valueKind, unitLabel);
    if (const auto* rows = query->rows ? static_cast<const uint8_t*>(GlobalLock(query->rows)) : nullptr) {
        for (int32_t r = 0; r < query->rowCount; ++r) {
            const uint8_t* row = rows + static_cast<size_t>(r) * static_cast<size_t>(query->rowLength);
            AddChartRow(row + category.offset, category.bytes, valueKind, value ? row + value->offset : nullptr,
                        value ? value->bytes : 0);
        }
        GlobalUnlock(query->rows);
    }
    return TakeChartData(count);
}
