// What the one simulation tables window of the process holds: its grids, the run's records, the
// job tree and the texts of its cost columns. Library-wide, as only one window exists at a time.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSheetGrid;
class CJobTree;

namespace sim_table {
constexpr int32_t jobs = 1;
constexpr int32_t resources = 2;
constexpr int32_t tasks = 3;
constexpr int32_t queues = 4;
constexpr int32_t events = 5;
}  // namespace sim_table

struct SimTablesState {
    bool instance = false;
    int32_t currentTable = sim_table::jobs;
    std::array<CSheetGrid*, 5> grids{};
    std::array<HFILE, 5> files{HFILE_ERROR, HFILE_ERROR, HFILE_ERROR, HFILE_ERROR, HFILE_ERROR};
    std::string cellFolder;  // private to the window, removed with it
    CJobTree* jobTree = nullptr;
    int32_t currentParent = 0;
    std::string currency = "$";
    HWND window = 0;
    HWND toolBar = 0;
    // The run's figures, locked for the window's life.
    HGLOBAL data = 0;
    int32_t taskCount = 0;
    int32_t resourceCount = 0;
    HGLOBAL tasks = 0;
    HGLOBAL resources = 0;
    const uint8_t* taskRecords = nullptr;
    const uint8_t* resourceRecords = nullptr;
    // The jobs' date texts as the host formatted them, with the moments they stand for, so that an
    // export writes them as dates. Moments of one text that differ in their time of day keep the
    // day only; a text of two days is no date (year 0).
    std::map<std::string, SYSTEMTIME> dateTexts;
    // The averages-only form of the jobs table keeps its seconds for unit changes.
    bool averagesOnly = false;
    std::array<float, 8> averageSeconds{};
};

SimTablesState& SimTables();
// The grid of table 1 to 5, or null.
CSheetGrid* GridOfTable(int32_t table);
