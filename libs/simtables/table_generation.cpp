#include "libs/simtables/table_generation.h"

#include "libs/simtables/job_tree.h"
#include "libs/simtables/result_cells.h"
#include "libs/simtables/sim_tables_state.h"
#include "libs/simtables/table_messages.h"
#include "libs/simtables/table_preferences.h"
#include "libs/simtables/value_units.h"

#include "shared/calendar/locale_date_formats.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/simulation_records.h"
#include "shared/sheetgrid/sheet_grid.h"

#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr UINT kInsertJob = 1124;
constexpr UINT kNameJob = 1125;
constexpr int32_t kJobColumns = 13;
constexpr int32_t kInitialJobRows = 6;

struct TableLayout {
    int32_t table;
    int32_t classNumber;
    const char* file;
    std::vector<std::string> titles;
};

std::string CellFilePath(int32_t table) {
    return SimTables().cellFolder + "/" + std::to_string(table) + ".tmp";
}

// A private folder for this window's cell files.
bool MakeCellFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "procyra-tables-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    SimTables().cellFolder = pattern;
    return true;
}

std::vector<TableLayout> Layouts() {
    const SimTableSettings& p = TablePreferences();
    const char l1 = UnitLetterOr(p.jobsUnit, 'd');
    const char l2 = UnitLetterOr(p.resourcesUnit, l1);
    const char l3 = UnitLetterOr(p.tasksUnit, l2);
    // Each duration's title says which time it counts, in which unit, from the start.
    auto u1 = [l1](int32_t column) { return DurationTitleSuffix(sim_table::jobs, column, l1); };
    auto u2 = [l2](int32_t column) { return DurationTitleSuffix(sim_table::resources, column, l2); };
    auto u3 = [l3](int32_t table, int32_t column) { return DurationTitleSuffix(table, column, l3); };
    return {
        {1, 0, "1.tmp",
         {"Job ", "Start Date ", "End Date ", "Cycle Duration" + u1(4) + "  ", "Process Duration" + u1(5) + "  ",
          "Working Duration" + u1(6) + "  ", "A-Blocked" + u1(7) + "  ", "R-Blocked" + u1(8) + " ",
          "Total-Blocked" + u1(9) + " ", "Transfer Duration" + u1(10) + "  ", "External Duration" + u1(11) + "  ",
          "Total Cost ", "Activities "}},
        {2, 6, "2.tmp",
         {"Name ", "Organization Unit ", "Available ", "Max. Number Used    ", "Busy Duration" + u2(5) + "  ",
          "Idle Time" + u2(6) + " ", "% Utilization ", "RST" + u2(8) + " ", "Idle Time Cost ", "Total Cost "}},
        {3, 12, "3.tmp",
         {"Name ", "Total Duration" + u3(sim_table::tasks, 2) + " ", "Working Duration" + u3(sim_table::tasks, 3) + "  ",
          "A-Blocked" + u3(sim_table::tasks, 4) + "  ", "R-Blocked" + u3(sim_table::tasks, 5) + " ", "Total Cost ",
          "Number Completed    ", "Throughput" + u3(sim_table::tasks, 8) + "  "}},
        {4, 18, "4.tmp", {"Task ", "Max. Queue ", "Avg. Queue ", "Avg. Queue Duration" + u3(sim_table::queues, 4) + "   "}},
        {5, 24, "5.tmp", {"Event Time ", "Job Number ", "Event Description "}},
    };
}

const int16_t* ShownFlags(int32_t table, size_t* count) {
    SimTableSettings& p = TablePreferences();
    switch (table) {
    case 1: *count = p.jobsShown.size(); return p.jobsShown.data();
    case 2: *count = p.resourcesShown.size(); return p.resourcesShown.data();
    case 3: *count = p.tasksShown.size(); return p.tasksShown.data();
    case 4: *count = p.queuesShown.size(); return p.queuesShown.data();
    default: *count = 0; return nullptr;
    }
}

void WriteRow(HFILE file, int64_t* index, const std::vector<std::string>& texts, COLORREF colour) {
    for (const std::string& text : texts) WriteSheetCell(file, (*index)++, SheetCell{text + " ", colour, kSilver});
}

std::string Value(float value) { return FormatValue(value); }

// The moment a job's date text stands for, as the jobs register keeps the text.
void RememberDateText(const std::string& text, SYSTEMTIME when) {
    const std::string key = ShortenDateText(text);
    auto [known, added] = SimTables().dateTexts.emplace(key, when);
    if (added) return;
    SYSTEMTIME& kept = known->second;
    if (kept.wYear != when.wYear || kept.wMonth != when.wMonth || kept.wDay != when.wDay) kept.wYear = 0;
    else if (kept.wHour != when.wHour || kept.wMinute != when.wMinute || kept.wSecond != when.wSecond)
        kept.wHour = kept.wMinute = kept.wSecond = 0;
}

// The start and end dates of the jobs table (columns 2 and 3) are dates for the export.
bool JobDateOfText(int32_t column, const std::string& text, SYSTEMTIME* when) {
    if (column != 2 && column != 3) return false;
    const auto& texts = SimTables().dateTexts;
    const auto known = texts.find(text);
    if (known == texts.end() || known->second.wYear == 0) return false;
    *when = known->second;
    return true;
}

// The engine's date text as the host shows a date and time; the engine's text when the host does
// not answer.
std::string HostDateText(const uint8_t* record, uint32_t at) {
    char buffer[100] = {};
    std::memcpy(buffer, record + at, sim_job_result::date_bytes);
    buffer[sim_job_result::date_bytes - 1] = 0;
    SYSTEMTIME parsed{};
    if (ParseNumericDate(buffer, static_cast<int32_t>(std::strlen(buffer)), &parsed, 1, '/', 0, ':') != 0) parsed = {};
    char stamp[16] = {};
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", parsed.wYear % 10000, parsed.wMonth % 100,
                  parsed.wDay % 100, parsed.wHour % 100, parsed.wMinute % 100, 0);
    std::string text = buffer;
    if (LibraryHost().hostWindow() != 0) {
        char formatted[300] = {};
        LibraryHost().RequestFormatTypedValueForOutput(6, stamp, formatted, 0);
        if (formatted[0] != 0) text = formatted;
    }
    if (parsed.wYear != 0 && IsInvalidDateTime(parsed, 2) == 0) RememberDateText(text, parsed);
    return text;
}

void RepaintJobs() {
    if (CSheetGrid* grid = GridOfTable(sim_table::jobs)) grid->RepaintAll(true);
}

}  // namespace

char UnitLetterOr(int16_t unit, char previous) {
    switch (unit) {
    case display_unit::weeks: return 'w';
    case display_unit::days: return 'd';
    case display_unit::hours: return 'h';
    case display_unit::minutes: return 'm';
    case display_unit::seconds: return 's';
    default: return previous;
    }
}

bool SimTableLayouts(HWND window, int32_t topOffset) {
    SimTablesState& s = SimTables();
    if (s.cellFolder.empty() && !MakeCellFolder()) return false;
    for (const TableLayout& layout : Layouts()) {
        const int32_t columns = static_cast<int32_t>(layout.titles.size());
        const int32_t rows = layout.table == 2   ? s.resourceCount
                             : layout.table <= 1 || layout.table == 5 ? kInitialJobRows
                                                                      : s.taskCount;
        const std::string path = CellFilePath(layout.table);
        HFILE file = _lcreat(path.c_str(), 0);
        if (file == HFILE_ERROR) return false;
        s.files[layout.table - 1] = file;
        auto* grid = new CSheetGrid;
        if (!grid->CreateGrid(window, layout.classNumber, rows, columns, topOffset)) {
            delete grid;
            return false;
        }
        s.grids[layout.table - 1] = grid;
        if (layout.table == sim_table::jobs) grid->cellDates = JobDateOfText;
        grid->AllocateColumns(columns);
        for (int32_t c = 1; c <= columns; ++c) grid->SetColumnTitle(layout.titles[c - 1], c);
        grid->cellFile = file;
        grid->cellFileName = path;
        if (layout.table <= 4) {
            grid->ShrinkFont();
            grid->ShrinkFont();
        }
        size_t flagCount = 0;
        if (const int16_t* flags = ShownFlags(layout.table, &flagCount))
            for (size_t c = 0; c < flagCount && c < grid->widths.size(); ++c)
                if (flags[c] == 0) grid->widths[c] = 0;
        grid->FitColumnsToTitles();
        grid->sunkenCells = true;
        grid->selectionMode = layout.table == 1 ? sheet_grid_selection::rows
                              : layout.table == 5 ? sheet_grid_selection::cells
                                                  : sheet_grid_selection::none;
        grid->editingEnabled = layout.table == 5;
        ShowWindow(grid->body, SW_HIDE);
        ShowWindow(grid->titleBar, SW_HIDE);
        ShowWindow(grid->margin, SW_HIDE);
    }
    return true;
}

void FillTablesAtCreation() {
    SimTablesState& s = SimTables();
    namespace t = sim_task_result;
    namespace r = sim_resource_result;
    int64_t taskIndex = 0, queueIndex = 0, resourceIndex = 0;
    for (int32_t i = 0; i < s.taskCount && s.taskRecords != nullptr; ++i) {
        const uint8_t* task = s.taskRecords + static_cast<size_t>(i) * t::size;
        const std::string name = bytes::load_text(task, t::name, t::name_bytes);
        const COLORREF colour = bytes::load_u32(task, t::colour);
        WriteRow(s.files[2], &taskIndex,
                 {name, Value(static_cast<float>(bytes::load_i32(task, t::total))),
                  Value(static_cast<float>(bytes::load_i32(task, t::working))),
                  Value(static_cast<float>(bytes::load_i32(task, t::a_blocked))),
                  Value(static_cast<float>(bytes::load_i32(task, t::r_blocked))), Value(bytes::load_f32(task, t::cost)),
                  Value(bytes::load_f32(task, t::completed)), Value(bytes::load_f32(task, t::throughput))},
                 colour);
        WriteRow(s.files[3], &queueIndex,
                 {name, Value(static_cast<float>(bytes::load_i32(task, t::max_queue))),
                  Value(static_cast<float>(bytes::load_i32(task, t::average_queue))),
                  Value(static_cast<float>(bytes::load_i32(task, t::queue_duration)))},
                 colour);
    }
    for (int32_t i = 0; i < s.resourceCount && s.resourceRecords != nullptr; ++i) {
        const uint8_t* resource = s.resourceRecords + static_cast<size_t>(i) * r::size;
        char availability[64];
        std::snprintf(availability, sizeof availability, "%0.2f",
                      static_cast<double>(bytes::load_f32(resource, r::availability)));
        WriteRow(s.files[1], &resourceIndex,
                 {bytes::load_text(resource, r::name, r::name_bytes),
                  bytes::load_text(resource, r::unit_name, r::unit_name_bytes), availability,
                  Value(bytes::load_f32(resource, r::max_used)),
                  Value(static_cast<float>(bytes::load_i32(resource, r::busy))),
                  Value(static_cast<float>(bytes::load_i32(resource, r::idle))),
                  Value(bytes::load_f32(resource, r::utilisation)), Value(bytes::load_f32(resource, r::rst)),
                  Value(bytes::load_f32(resource, r::idle_cost)), Value(bytes::load_f32(resource, r::total_cost))},
                 bytes::load_u32(resource, r::colour));
    }
    AppendSheetCells(s.files[0], int64_t{kInitialJobRows} * kJobColumns, BlankSheetCell());
    AppendSheetCells(s.files[4], int64_t{kInitialJobRows} * 3, BlankSheetCell());
    const SimTableSettings& p = TablePreferences();
    if (p.resourcesUnit != display_unit::seconds) ConvertResourceTimeUnit(display_unit::seconds, p.resourcesUnit);
    if (p.tasksUnit != display_unit::seconds) {
        ConvertTaskTableUnit(display_unit::seconds, p.tasksUnit);
        ConvertQueueTableUnit(display_unit::seconds, p.tasksUnit);
    }
    WidenFilledTables();
}

// Columns fitted to their titles alone cut job, task, resource and unit names and the jobs' dates.
void WidenFilledTables() {
    for (int32_t table : {sim_table::jobs, sim_table::resources, sim_table::tasks, sim_table::queues})
        if (CSheetGrid* grid = GridOfTable(table)) grid->WidenColumnsToCells();
}

void RemoveTableFiles() {
    SimTablesState& s = SimTables();
    for (HFILE& file : s.files) {
        if (file != HFILE_ERROR) _lclose(file);
        file = HFILE_ERROR;
    }
    if (!s.cellFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(s.cellFolder, ignored);
    }
    s.cellFolder.clear();
}

std::string RepetitionName(const std::string& name) {
    std::string head = name.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head != "CYCLE") return name;
    return "Repetition" + (name.size() > 5 ? name.substr(5) : std::string());
}

void TakeJobResult(HWND window, int32_t jobs, const uint8_t* record) {
    namespace j = sim_job_result;
    if (record == nullptr) return;
    SimTablesState& s = SimTables();
    int32_t seconds[8];
    for (int k = 0; k < 8; ++k) seconds[k] = bytes::load_i32(record, j::durations + 4 * k);
    const float cost = bytes::load_f32(record, j::cost);
    if (jobs == 0) {
        const int32_t id = bytes::load_i32(record, j::id);
        s.currentParent = bytes::load_i32(record, j::parent);
        SendMessageA(window, kInsertJob, static_cast<WPARAM>(id), bytes::load_i32(record, j::kind));
        const std::string name = bytes::load_text(record, j::name, j::name_bytes);
        SendMessageA(window, kNameJob, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(name.c_str()));
        SetJobText(2, id, HostDateText(record, j::start));
        SetJobText(3, id, HostDateText(record, j::end));
        for (int k = 0; k < 8; ++k) AddJobTime(4 + k, id, static_cast<float>(seconds[k]));
        AddJobTime(12, id, cost);
        return;
    }
    // The averages over all jobs, already divided by the engine.
    CSheetGrid* grid = GridOfTable(sim_table::jobs);
    if (grid == nullptr) return;
    s.averagesOnly = true;
    grid->SetCellText(1, 1, "Average", false);
    const int32_t columns[8] = {4, 5, 6, 7, 8, 10, 11, 9};
    for (int k = 0; k < 8; ++k) {
        s.averageSeconds[static_cast<size_t>(columns[k] - 4)] = static_cast<float>(seconds[k]);
        grid->SetCellText(1, columns[k], Value(static_cast<float>(seconds[k])), false);
    }
    ConvertAverageRowUnit(display_unit::seconds, TablePreferences().jobsUnit);
    grid->SetCellText(1, 12, Value(cost), false);
    grid->SetCellText(2, 12, Value(static_cast<float>(jobs) * cost), false);
}

void ConvertAverageRowUnit(int16_t, int16_t to) {
    CSheetGrid* grid = GridOfTable(sim_table::jobs);
    if (grid == nullptr) return;
    const SimTablesState& s = SimTables();
    for (int32_t column = 4; column <= 11; ++column) {
        // From the seconds the row was made of: a round trip through a coarse unit loses nothing.
        const float seconds = s.averagesOnly ? s.averageSeconds[static_cast<size_t>(column - 4)]
                                             : grid->GetCellNumber(1, column);
        std::string text = Value(static_cast<float>(SecondsInColumnUnit(sim_table::jobs, column, to, seconds)));
        AppendUnitLetter(to, text);
        SetValueCellWithUnit(*grid, 1, column, text, true);
    }
}

void FillJobRows(const JobRecord& job, int32_t* row) {
    CSheetGrid* grid = GridOfTable(sim_table::jobs);
    if (grid == nullptr || row == nullptr) return;
    const int32_t r = *row;
    grid->EnsureRow(r);
    grid->SetCellTextColor(r, 1, kBlue);
    grid->SetCellBackColor(r, 1, JobStateColor(job.state));
    for (int32_t c : {2, 3}) {
        grid->SetCellTextColor(r, c, kBlue);
        grid->SetCellBackColor(r, c, kSilver);
    }
    std::string name = job.name;
    if (name.empty() || name.back() != ' ') name += ' ';
    grid->SetCellText(r, 1, name, true);
    grid->SetCellText(r, 2, job.startDate, true);
    grid->SetCellText(r, 3, job.endDate, true);
    const int16_t unit = TablePreferences().jobsUnit;
    const int32_t durations[8] = {job.cycle,        job.process,  job.working,  job.aBlocked,
                                  job.rBlocked,     job.totalBlocked, job.transfer, job.external};
    for (int k = 0; k < 8; ++k) SetJobTimeCell(unit, r, 4 + k, static_cast<float>(durations[k]), kBlue, true);
    SetJobTimeCell(unit, r, 12, job.totalCost, kBlue, true);
    *row = r + 1;
}

void ListJobLevel(int32_t id) {
    SimTablesState& s = SimTables();
    CSheetGrid* grid = GridOfTable(sim_table::jobs);
    if (grid == nullptr || s.jobTree == nullptr) return;
    HCURSOR old = SetCursor(LoadCursorA(0, IDC_WAIT));
    _lclose(s.files[0]);
    s.files[0] = _lcreat(grid->cellFileName.c_str(), 0);
    grid->cellFile = s.files[0];
    grid->ResetView();
    s.averagesOnly = false;
    const int32_t parent = s.jobTree->JobTreeParentId(id);
    const std::vector<int32_t> listed = parent != 0 ? s.jobTree->ChildrenOf(parent) : s.jobTree->CollectJobTreeRoots();
    int32_t row = 1, finished = 0;
    double sums[8] = {};
    double cost = 0.0;
    for (int32_t listedId : listed) {
        const JobRecord* job = nullptr;
        for (const JobRecord& j : JobRegister())
            if (j.id == listedId) {
                job = &j;
                break;
            }
        if (job == nullptr) continue;
        FillJobRows(*job, &row);
        if (job->state == 2) continue;
        ++finished;
        const int32_t durations[8] = {job->cycle,    job->process,      job->working,  job->aBlocked,
                                      job->rBlocked, job->totalBlocked, job->transfer, job->external};
        for (int k = 0; k < 8; ++k) sums[k] += durations[k];
        cost += job->totalCost;
    }
    const int16_t unit = TablePreferences().jobsUnit;
    grid->EnsureRow(row + 1);
    grid->SetCellTextColor(row, 1, kRed);
    grid->SetCellText(row, 1, "Average", true);
    for (int k = 0; k < 8; ++k)
        SetJobTimeCell(unit, row, 4 + k, finished > 0 ? static_cast<float>(sums[k] / finished) : 0.0f, kRed, true);
    grid->SetCellTextColor(row, 12, kRed);
    grid->SetCellText(row, 12, s.currency + Value(finished > 0 ? static_cast<float>(cost / finished) : 0.0f), true);
    grid->SetCellTextColor(row + 1, 12, kBlue);
    grid->SetCellText(row + 1, 12, s.currency + Value(static_cast<float>(cost)), true);
    grid->SetCellTextColor(row + 1, 11, kBlue);
    grid->SetCellText(row + 1, 11, "Total", true);
    grid->WidenColumnsToCells();
    grid->RepaintAll(true);
    SetCursor(old != 0 ? old : LoadCursorA(0, IDC_ARROW));
}

void RefreshJobTable(int32_t mode) {
    CSheetGrid* grid = GridOfTable(sim_table::jobs);
    SimTablesState& s = SimTables();
    if (grid == nullptr || s.jobTree == nullptr) return;
    std::string first = grid->GetCellText(1, 1);
    if (!first.empty() && first.back() == ' ') first.pop_back();
    int32_t id = -1;
    for (const JobRecord& job : JobRegister()) {
        std::string name = job.name;
        if (!name.empty() && name.back() == ' ') name.pop_back();
        if (name == first) {
            id = job.id;
            break;
        }
    }
    const bool blank = !first.empty() && first[0] == ' ';
    if (!(blank && mode == 0)) {
        if (id == -1) {
            ShowMessage("Error", "No Disk Space");
            return;
        }
        const int32_t parent = s.jobTree->JobTreeParentId(id);
        if (parent != mode && mode != -1) return;
    }
    ListJobLevel(id);
    RepaintJobs();
}
