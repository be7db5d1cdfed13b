// The chart data block, the running accumulator of the value kind and the quick charts, which run
// their own query over a view: its rows are the category column followed by the value column.
#include "app/tables/chart_data.h"

#include "app/base/currency_reads.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/documents/record_getters.h"
#include "app/documents/predefined_views.h"
#include "app/tables/table_query.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The entry of the rows whose category is empty.
constexpr char kNoCategory[] = "(None)";

struct ChartAggregationState {
    HGLOBAL block = 0;
    int32_t count = 0;
    int32_t accumulatorKind = 2;
    uint8_t accumulator[16] = {};
    ChartWindowOpener opener = nullptr;
    CustomChartOpener customOpener = nullptr;
};

ChartAggregationState& Aggregation() {
    static ChartAggregationState state;
    return state;
}

const win32::ResetRegistration kResetChartData([] {
    if (Aggregation().block) GlobalFree(Aggregation().block);
    Aggregation() = ChartAggregationState{};
});

uint8_t OrganisationTimeUnit() {
    const int32_t unit = OrgValues().durationUnit;
    return unit >= 0 && unit <= 3 ? static_cast<uint8_t>(unit) : 1;
}

const char* UnitName(uint8_t unit) {
    switch (unit) {
    case 0: return "Weeks";
    case 2: return "Hours";
    case 3: return "Minutes";
    default: return "Days";
    }
}

const char* PerUnit(uint8_t unit) {
    switch (unit) {
    case 0: return " per week";
    case 2: return " per hour";
    case 3: return " per minute";
    default: return " per day";
    }
}

std::string CurrentCurrencyName() {
    uint8_t currency[69] = {};
    bytes::store_i32(currency, 0, OrgValues().currentCurrency);
    ReadCurrencyOrDefault(currency);
    return bytes::load_trimmed(currency, 4, 36);
}

}  // namespace

void BeginChartAggregation(int32_t valueKind, char* unitLabel) {
    ChartAggregationState& a = Aggregation();
    if (a.block) GlobalFree(a.block);
    a.block = 0;
    a.count = 0;
    std::memset(a.accumulator, 0, sizeof a.accumulator);
    std::string unit;
    const uint8_t timeUnit = OrganisationTimeUnit();
    switch (valueKind) {
    case 7:
        a.accumulatorKind = 7;
        a.accumulator[4] = timeUnit;
        bytes::store_i32(a.accumulator, 5, OrgValues().currentCalendar);
        unit = UnitName(timeUnit);
        break;
    case 8:
        a.accumulatorKind = 8;
        bytes::store_i32(a.accumulator, 4, OrgValues().currentCurrency);
        a.accumulator[8] = timeUnit;
        bytes::store_i32(a.accumulator, 9, OrgValues().currentCalendar);
        unit = CurrentCurrencyName() + PerUnit(timeUnit);
        break;
    case 9:
        a.accumulatorKind = 9;
        bytes::store_i32(a.accumulator, 4, OrgValues().currentCurrency);
        unit = CurrentCurrencyName();
        break;
    default: a.accumulatorKind = 2; break;
    }
    if (unitLabel) lstrcpynA(unitLabel, unit.c_str(), chart_entry::kUnitLabelBytes);
}

int32_t FindChartCategory(const uint8_t* label) {
    ChartAggregationState& a = Aggregation();
    const auto* p = a.block ? static_cast<const uint8_t*>(GlobalLock(a.block)) : nullptr;
    int32_t found = -1;
    for (int32_t i = 0; p && i < a.count && found < 0; ++i)
        if (std::memcmp(p + i * chart_entry::kBytes + chart_entry::kLabel, label, chart_entry::kLabelBytes) == 0) found = i;
    if (p) GlobalUnlock(a.block);
    return found;
}

int32_t AppendChartCategory(const uint8_t* label) {
    ChartAggregationState& a = Aggregation();
    const size_t bytes = static_cast<size_t>(a.count + 1) * chart_entry::kBytes;
    HGLOBAL grown = a.block ? GlobalReAlloc(a.block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                            : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!grown) return -1;
    a.block = grown;
    auto* p = static_cast<uint8_t*>(GlobalLock(a.block));
    if (!p) return -1;
    uint8_t* entry = p + a.count * chart_entry::kBytes;
    bytes::store_f32(entry, chart_entry::kValue, 0.0f);
    std::memcpy(entry + chart_entry::kLabel, label, chart_entry::kLabelBytes);
    GlobalUnlock(a.block);
    return a.count++;
}

void AccumulateChartValue(int32_t valueKind, int32_t entry, uint8_t* rowValue) {
    ChartAggregationState& a = Aggregation();
    if (entry < 0 || entry >= a.count) return;
    if (valueKind == 1) bytes::store_f32(rowValue, 0, static_cast<float>(bytes::load_i32(rowValue, 0)));
    auto* p = static_cast<uint8_t*>(GlobalLock(a.block));
    if (!p) return;
    uint8_t* e = p + entry * chart_entry::kBytes;
    bytes::store_f32(a.accumulator, 0, bytes::load_f32(e, chart_entry::kValue));
    if (TypedOperation add = TypedValueOperationMatrix(a.accumulatorKind, a.accumulatorKind))
        add(typed_operator::Add, rowValue, a.accumulator, a.accumulator);
    bytes::store_f32(e, chart_entry::kValue, bytes::load_f32(a.accumulator, 0));
    GlobalUnlock(a.block);
}

void AddChartRow(const uint8_t* category, int32_t categoryBytes, int32_t valueKind, const uint8_t* value, int32_t valueBytes) {
    uint8_t label[300] = {};
    const int32_t n = std::clamp(categoryBytes, 0, chart_entry::kLabelBytes);
    std::memcpy(label, category, static_cast<size_t>(n));
    // Padded with blanks, trimmed of them, zero behind the text: trailing blanks never split a category.
    for (int32_t i = static_cast<int32_t>(strnlen(reinterpret_cast<char*>(label), static_cast<size_t>(n))); i < n; ++i)
        label[i] = ' ';
    int32_t end = n;
    while (end > 0 && label[end - 1] == ' ') --end;
    std::memset(label + end, 0, sizeof label - static_cast<size_t>(end));
    // Rows without a category are one entry with a name, not a nameless bar and legend line.
    if (end == 0) std::memcpy(label, kNoCategory, sizeof kNoCategory - 1);
    uint8_t row[300] = {};
    if (value) std::memcpy(row, value, static_cast<size_t>(std::clamp(valueBytes, 0, 64)));
    else bytes::store_i32(row, 0, 1);
    int32_t entry = FindChartCategory(label);
    if (entry < 0) entry = AppendChartCategory(label);
    AccumulateChartValue(value ? valueKind : 1, entry, row);
}

HGLOBAL TakeChartData(int32_t* count) {
    ChartAggregationState& a = Aggregation();
    HGLOBAL block = a.block;
    if (count) *count = a.count;
    a.block = 0;
    a.count = 0;
    return block;
}

void SetChartWindowOpener(ChartWindowOpener opener) { Aggregation().opener = opener; }
bool IsChartWindowOpenerInstalled() { return Aggregation().opener != nullptr; }

namespace {
// Installed once at load by the calculation; kept through the tests' resets like the code it names.
ElementWorkCostReader& WorkCostReader() {
    static ElementWorkCostReader reader = nullptr;
    return reader;
}
constexpr UINT kWorkCostName = 25002;  // "Resource Work Std. Cost", the value label of the cost charts

// A decision's or choice's element record holds its branch percentages where an activity keeps its
// durations, and a stop and an annotation take no time: a chart of the element table's own values
// leaves those elements out, as no activity.
bool ChartsTheElementsOwnValues(const char* view, const uint8_t* valueField) {
    namespace vd = records::view_definition;
    namespace vf = records::view_field_table;
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (ReadViewDefinition(view, definition) != 0) return false;
    return std::atoi(bytes::load_text(definition, vd::primary_table.offset, 4).c_str()) == 15 &&
           std::atoi(bytes::load_text(valueField, vf::join_position.offset, 3).c_str()) == 0;
}

bool IsTimelessElement(int32_t key) {
    const int32_t kind = GetElementKind(key);
    return kind == 8 || kind == 11 || kind == 12 || kind == 13;
}
}  // namespace

void SetElementWorkCostReader(ElementWorkCostReader reader) { WorkCostReader() = reader; }
bool IsElementWorkCostReaderInstalled() { return WorkCostReader() != nullptr; }

void OpenQuickChart(const char* unitLabel, int32_t count, HGLOBAL data, const uint8_t* definition) {
    if (ChartWindowOpener opener = Aggregation().opener) {
        opener(definition, unitLabel, count, data);
        return;
    }
    if (data) GlobalFree(data);
    ShowNotAvailable(0, "The chart window");
}

void SetCustomChartOpener(CustomChartOpener opener) { Aggregation().customOpener = opener; }
bool IsCustomChartOpenerInstalled() { return Aggregation().customOpener != nullptr; }

void OpenCustomChart(HWND mdiClient, const uint8_t* chartDefinition, int32_t count, HGLOBAL data) {
    if (CustomChartOpener opener = Aggregation().customOpener) {
        opener(mdiClient, chartDefinition, count, data);
        return;
    }
    if (data) GlobalFree(data);
    ShowNotAvailable(0, "The chart window");
}

void BuildQuickChartData(const uint8_t* definition) {
    namespace pv = predefined_view;
    namespace vf = records::view_field_table;
    const std::string view = bytes::load_text(definition, pv::kFirstCode, 4);
    const std::string categoryCode = bytes::load_text(definition, pv::kFirstCode + 4, 4);
    const std::string valueCode = bytes::load_text(definition, pv::kFirstCode + 8, 4);

    TableQuery query;
    query.flags = 0x2A;
    lstrcpynA(query.viewNumber, view.c_str(), 4);
    query.columnCount = 2;
    query.columnCodes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    if (auto* codes = query.columnCodes ? static_cast<uint8_t*>(GlobalLock(query.columnCodes)) : nullptr) {
        bytes::store_text(codes, 0, 4, categoryCode);
        bytes::store_text(codes, 4, 4, valueCode);
        GlobalUnlock(query.columnCodes);
    }
    // A failed query leaves no rows, which ends below as a chart without data.
    RunTableQuery(query);

    uint8_t category[view_catalogue::kViewFieldBytes] = {}, value[view_catalogue::kViewFieldBytes] = {};
    if (ReadViewField(view.c_str(), categoryCode.c_str(), category) != 0 ||
        ReadViewField(view.c_str(), valueCode.c_str(), value) != 0) {
        FreeTableQuery(query);
        ShowErrorBox(0, "View File Error", 0, MB_OK);
        return;
    }
    // The cost charts chart each row's element at its work cost, which the element does not store:
    // the calculation computes it (the value column holds a duration, never a cost).
    const bool workCost = bytes::load_trimmed(definition, pv::kSecondName, pv::kNameBytes) ==
                          std::string(FindStringResource(0, kWorkCostName));
    if (workCost && WorkCostReader() == nullptr) {
        FreeTableQuery(query);
        ShowNotAvailable(0, "The work cost chart");
        return;
    }
    const int32_t valueKind = workCost ? 9 : value[vf::field_kind.offset];
    char unit[chart_entry::kUnitLabelBytes + 1] = {};
    BeginChartAggregation(valueKind, unit);
    if (query.columns.size() == 2 && query.rows) {
        const auto* rows = static_cast<const uint8_t*>(GlobalLock(query.rows));
        const bool ownValues = ChartsTheElementsOwnValues(view.c_str(), value);
        const auto* keys =
            (workCost || ownValues) && query.rowKeys ? static_cast<const uint8_t*>(GlobalLock(query.rowKeys)) : nullptr;
        for (int32_t r = 0; rows && r < query.rowCount; ++r) {
            const uint8_t* row = rows + static_cast<size_t>(r) * static_cast<size_t>(query.rowLength);
            if (ownValues && keys && IsTimelessElement(bytes::load_i32(keys, static_cast<size_t>(r) * 4))) continue;
            if (!workCost) {
                AddChartRow(row + query.columns[0].offset, query.columns[0].bytes, valueKind, row + query.columns[1].offset,
                            query.columns[1].bytes);
                continue;
            }
            uint8_t amount[8] = {};
            if (keys == nullptr || !WorkCostReader()(bytes::load_i32(keys, static_cast<size_t>(r) * 4), amount)) continue;
            AddChartRow(row + query.columns[0].offset, query.columns[0].bytes, valueKind, amount, sizeof amount);
        }
        if (keys) GlobalUnlock(query.rowKeys);
        if (rows) GlobalUnlock(query.rows);
    }
    FreeTableQuery(query);
    int32_t count = 0;
    HGLOBAL data = TakeChartData(&count);
    float total = 0;
    if (const auto* p = data ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr) {
        for (int32_t i = 0; i < count; ++i) total += bytes::load_f32(p, static_cast<size_t>(i) * chart_entry::kBytes);
        GlobalUnlock(data);
    }
    if (total != 0) {
        OpenQuickChart(unit, count, data, definition);
        return;
    }
    if (data) GlobalFree(data);
    ShowCatalogError(GetFocus(), 400, 0);
}
