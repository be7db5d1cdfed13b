#include "libs/simtables/result_cells.h"

#include "libs/simtables/sim_tables_state.h"
#include "libs/simtables/value_units.h"

#include "shared/records/simulation_records.h"
#include "shared/sheetgrid/sheet_grid.h"

#include "platform/win32/bytes.h"

namespace {

std::string WithLetter(int16_t unit, double value) {
    std::string text = FormatValue(static_cast<float>(value));
    AppendUnitLetter(unit, text);
    return text;
}

int32_t TableOfGrid(const CSheetGrid& grid) {
    for (int32_t table = sim_table::jobs; table <= sim_table::events; ++table)
        if (GridOfTable(table) == &grid) return table;
    return 0;
}

}  // namespace

std::string DurationTitleSuffix(int32_t table, int32_t column, char letter) {
    const bool elapsed = table == sim_table::jobs && column == 4;
    const bool perUnit = table == sim_table::tasks && column == 8;
    return std::string("(") + (perUnit ? "per " : "") + (elapsed ? "elapsed " : "working ") + letter + ")";
}

double SecondsInColumnUnit(int32_t table, int32_t column, int16_t unit, float seconds) {
    return table == sim_table::jobs && column == 4 ? SecondsToCalendarUnit(unit, seconds) : SecondsToWorkUnit(unit, seconds);
}

void SetValueCellWithUnit(CSheetGrid& grid, int32_t row, int32_t column, const std::string& text, bool immediate) {
    if (text.empty()) return;
    const char letter = text.back();
    grid.SetCellText(row, column, text.substr(0, text.size() - 1), immediate);
    std::string title = grid.ColumnTitle(column);
    const size_t open = title.find('(');
    if (open != std::string::npos) title.erase(open);
    else if (!title.empty()) title.pop_back();
    grid.SetColumnTitle(title + DurationTitleSuffix(TableOfGrid(grid), column, letter) + " ", column);
}

void SetCurrencyTitle(CSheetGrid& grid, int32_t column) {
    std::string title = grid.ColumnTitle(column);
    const size_t open = title.rfind('(');
    if (open != std::string::npos && open != 0) title.erase(open);
    title += "(" + SimTables().currency + ") ";
    grid.SetColumnTitle(title, column);
    grid.FitColumnsToTitles();
}

void SetJobTimeCell(int16_t unit, int32_t row, int32_t column, float value, COLORREF colour, bool immediate) {
    CSheetGrid* grid = GridOfTable(sim_table::jobs);
    if (grid == nullptr) return;
    if (column == 12) {
        grid->EnsureRow(row);
        grid->SetCellTextColor(row, column, colour);
        grid->SetCellText(row, column, FormatValue(value) + " ", immediate);
        SetCurrencyTitle(*grid, column);
        return;
    }
    const double shown = SecondsInColumnUnit(sim_table::jobs, column, unit, value);
    grid->EnsureRow(row);
    grid->SetCellTextColor(row, column, colour);
    SetValueCellWithUnit(*grid, row, column, WithLetter(unit, shown), immediate);
}

bool ConvertResourceTimeUnit(int16_t, int16_t newUnit) {
    CSheetGrid* grid = GridOfTable(sim_table::resources);
    const SimTablesState& s = SimTables();
    if (!IsTimeUnit(newUnit) || grid == nullptr) return false;
    namespace r = sim_resource_result;
    for (int32_t i = 0; i < s.resourceCount && s.resourceRecords != nullptr; ++i) {
        const uint8_t* record = s.resourceRecords + static_cast<size_t>(i) * r::size;
        const float seconds[] = {static_cast<float>(bytes::load_i32(record, r::busy)),
                                 static_cast<float>(bytes::load_i32(record, r::idle)), bytes::load_f32(record, r::rst)};
        const int32_t columns[] = {5, 6, 8};
        for (int k = 0; k < 3; ++k)
            SetValueCellWithUnit(*grid, i + 1, columns[k], WithLetter(newUnit, SecondsToWorkUnit(newUnit, seconds[k])), true);
    }
    return true;
}

bool ConvertTaskTableUnit(int16_t, int16_t newUnit) {
    CSheetGrid* grid = GridOfTable(sim_table::tasks);
    const SimTablesState& s = SimTables();
    if (!IsTimeUnit(newUnit) || grid == nullptr) return false;
    namespace t = sim_task_result;
    for (int32_t i = 0; i < s.taskCount && s.taskRecords != nullptr; ++i) {
        const uint8_t* record = s.taskRecords + static_cast<size_t>(i) * t::size;
        const uint32_t fields[] = {t::total, t::working, t::a_blocked, t::r_blocked};
        for (int k = 0; k < 4; ++k) {
            const auto seconds = static_cast<float>(bytes::load_i32(record, fields[k]));
            SetValueCellWithUnit(*grid, i + 1, k + 2, WithLetter(newUnit, SecondsToWorkUnit(newUnit, seconds)), true);
        }
        // A rate per second becomes a rate per unit.
        const float perSecond = bytes::load_f32(record, t::throughput);
        SetValueCellWithUnit(*grid, i + 1, 8, WithLetter(newUnit, WorkUnitToSeconds(newUnit, perSecond)), true);
    }
    return true;
}

bool ConvertQueueTableUnit(int16_t, int16_t newUnit) {
    CSheetGrid* grid = GridOfTable(sim_table::queues);
    const SimTablesState& s = SimTables();
    if (!IsTimeUnit(newUnit) || grid == nullptr) return false;
    namespace t = sim_task_result;
    for (int32_t i = 0; i < s.taskCount && s.taskRecords != nullptr; ++i) {
        const uint8_t* record = s.taskRecords + static_cast<size_t>(i) * t::size;
        const auto seconds = static_cast<float>(bytes::load_i32(record, t::queue_duration));
        SetValueCellWithUnit(*grid, i + 1, 4, WithLetter(newUnit, SecondsToWorkUnit(newUnit, seconds)), true);
    }
    return true;
}
