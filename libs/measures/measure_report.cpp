// The business measures report: one row per measure of the current process with its metric,
// condition and location, shown in the report sheet of the outside library Reportane.
#include "libs/measures/equation_store.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/measures.h"
#include "outside/reportane/report_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace measures {
namespace report_ui {
namespace {


constexpr const char* kBuiltInOperands[] = {"PROC_WORK_DUR", "PROC_CYCLE_TIME", "PROC_COST",     "CURRENT_TIME",
                                            "CURRENT_ACT_NAME", "EMPLOYEE",      "EVENT_TIME",    "ACT_WORK_DUR",
                                            "ACT_ELAPSED_DUR", "ACT_COST",       "ACT_COUNTER",   "ACT_USER_ID"};

// Built-in names must match exactly, while metric names are compared without regard to case or
// outer blanks. The built-in list comes first because the second test reads the whole metric
// table.
bool OperandBacked(const std::string& name) {
    for (const char* o : kBuiltInOperands)
        if (name == o) return true;
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes))
        if (SameName(NameAt(m.data(), mr::name.offset), name)) return true;
    return false;
}

// The name and formula of an equation; both empty when it cannot be read.
void EquationCells(int32_t key, CString* name, CString* formula) {
    if (key <= 0) return;
    const auto found = ReadRecordsWithKey(eq::table.number, eq::key_index, key);
    if (found.empty()) return;
    const std::string n = NameAt(found[0].data(), eq::name.offset);
    *name = n.c_str();
    // The name is then the operand itself, so the formula cell stays empty. For a metric it would
    // only repeat the name, since StoreMetric rewrites such an equation to the metric's name.
    if (OperandBacked(n)) return;
    char text[kExpressionBytes] = {};
    if (BuildEquationText(key, text)) *formula = text;
}

std::string StateText(int32_t state) {
    char text[64] = {};
    // The text number is 3070 plus the state, so state 2 loads text 3072.
    LibraryHost().RequestLoadShortString(3070 + state, text);
    return text;
}

// Builds one line per detail record owned by the header, each ended by a line break so that they
// stack in a single cell. Other record types, such as the header's 255, add no line.
std::string LocationLines(int32_t header) {
    std::string lines;
    for (const Record& r : ReadRecordsWithKey(lr::table.number, lr::owner_index, header)) {
        switch (r[lr::type.offset]) {
        case 0: lines += "Process Start\r\n"; break;
        case 1: lines += "Process End\r\n"; break;
        case 2: lines += "All Activities--->" + StateText(r[lr::state.offset]) + "\r\n"; break;
        case 3: {
            std::string name;
            const int32_t element = bytes::load_i32(r.data(), lr::element.offset);
            // Without a positive element key the name stays empty, and the line begins with the
            // arrow.
            if (element > 0) {
                char buffer[240] = {};
                LibraryHost().RequestGetRepoItemName(15, element, buffer, 0);
                name = BlankTrimmed(buffer);
            }
            lines += name + "--->" + StateText(r[lr::state.offset]) + "\r\n";
            break;
        }
        default: break;
        }
    }
    return lines;
}

// Cells are filled in the order of the subtitles: the measure, metric name and expression,
// condition name and expression, location name and list. The caller owns the row returned.
std::unique_ptr<CStringArray> MeasureRow(const Record& measure, int32_t columns) {
    auto row = std::make_unique<CStringArray>();
    std::vector<CString> cells(7);
    cells[0] = NameAt(measure.data(), me::name.offset).c_str();
    uint8_t command[100] = {};
    // A measure without a master command adds only its name and one empty cell; with one, all
    // seven cells are added, empty or not.
    int32_t used = 2;
    // The buffer must hold at least cr::size.bytes, as the whole command record is copied into it.
    if (FindMasterCommand(bytes::load_i32(measure.data(), me::key.offset), command)) {
        used = 7;
        EquationCells(bytes::load_i32(command, cr::expression.offset), &cells[1], &cells[2]);
        EquationCells(bytes::load_i32(command, cr::condition.offset), &cells[3], &cells[4]);
        const int32_t location = bytes::load_i32(command, cr::location.offset);
        // A command may have no location, and its last two cells then stay empty.
        if (location > 0) {
            const auto found = ReadRecordsWithKey(lr::table.number, lr::key_index, location);
            if (!found.empty()) {
                cells[5] = NameAt(found[0].data(), lr::name.offset).c_str();
                cells[6] = LocationLines(location).c_str();
            }
        }
    }
    for (int32_t c = 0; c < used && c < columns; ++c) row->Add(cells[static_cast<size_t>(c)]);
    return row;
}

}  // namespace

// The measure table stays locked from before the walk until the report is closed, and each way out
// releases a lock that was gained. Titles and subtitles are set before any row because MeasureRow
// needs the column count they yield.
void RunMeasureReport(HWND parent) {
    const int32_t lock = LibraryHost().RequestLockRepoTable(me::table.number, me::key_index);
    std::vector<Record> measures;
    const int32_t status = WalkHostTable(me::table.number, me::key_index, me::size.bytes, [&](const uint8_t* r) {
        // The bytes are copied because the rows are built only after the walk has ended.
        measures.emplace_back(r, r + me::size.bytes);
    });
    if (lock == -1 || status != 0) {
        if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, me::table.number, me::key_index);
        return;
    }
    char process[300] = {};
    LibraryHost().RequestReadProcessName(LibraryHost().RequestCurrentProcessId(), process);
    const std::string title = "Business Measures Report Of Process : " + BlankTrimmed(process);
    CreateReportane(MetriskInstance(), parent, title.c_str());
    CStringArray titles, subtitles, sortNames;
    CUIntArray spans, sortColumns;
    // The spans add up to 1 + 2 + 2 + 2 = 7, which must equal the number of subtitles below and of
    // cells in MeasureRow.
    for (const auto& [t, span] : {std::pair{"Business Measures", 1u}, {"Metric", 2u}, {"Conditions", 2u}, {"Location", 2u}}) {
        titles.Add(t);
        spans.Add(span);
    }
    for (const char* s : {"", "Name", "Expression", "Name", "Expression", "Name", "List"}) subtitles.Add(s);
    // Sort columns count from 1: 4 is the condition name, which MeasureRow keeps in cells[3].
    for (const auto& [column, name] : {std::pair{1u, "Business Measures"}, {2u, "Metric Name"}, {4u, "Condition Name"}, {6u, "Location Name"}}) {
        sortColumns.Add(column);
        sortNames.Add(name);
    }
    SetReportaneTitles(&titles, &spans);
    const int32_t columns = SetReportaneSubTitles(&subtitles);
    SetReportaneSortingKeys(&sortColumns, &sortNames);
    std::vector<std::unique_ptr<CStringArray>> rows;
    for (const Record& m : measures) {
        // The report gets a plain pointer while this vector keeps ownership. The rows therefore
        // live until the function ends, past DestroyReportane, and growth of the vector does not
        // move the arrays themselves.
        rows.push_back(MeasureRow(m, columns));
        AddReportaneRow(rows.back().get());
    }
    if (!measures.empty()) ShowReportane();
    else MessageBoxA(parent, "There are no Business Measures for this process", "Business Measures Report", MB_OK);
    DestroyReportane();
    LibraryHost().RequestReleaseRepoTable(lock, me::table.number, me::key_index);
}

}  // namespace report_ui

void RunMeasureReport(HWND parent) { report_ui::RunMeasureReport(parent); }

}  // namespace measures
