// The routing of a process written as a script of SQL INSERT statements from a table of four
// columns (current station, state, docket class, next station), for loading into the database of
// an imaging-workflow system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct RoutingTable {
    int32_t rows = 0;
    int32_t columns = 0;
    std::string processName;
    // The text of cell `index` (from 0, row by row; each text ends with a blank); false when the
    // table does not hold that cell, which then reads as empty.
    std::function<bool(int64_t index, std::string* text)> cellText;
};

// The whole script, lines ending in CR LF. Every name and value is written as an SQL literal with
// its quotes doubled, so no cell text can end a string early.
std::string BuildRoutingSql(const RoutingTable& table);

// Writes the script to `path`. When the file cannot be created: a beep and the box "Cannot create
// file..!" ("Warning") over the window that has the focus; false.
bool ExportRoutingSql(const RoutingTable& table, const std::string& path);
