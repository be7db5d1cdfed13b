// The figures of a simulation report file laid out as the rows of a form report sheet: row 1 the
// title, then one titled table per style (cases with their weighted average, the process's
// weighted averages, classification values, organisation units, conditions, resources or the
// calendar). Durations are shown in the unit asked for (days of 24 hours, weeks of 7 days).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One cell of a report sheet: the text it shows and what the text stands for, so that a saved
// sheet keeps numbers as numbers and dates as dates.
struct ReportCell {
    enum class Kind { Text, Number, Amount, Date };
    std::string text;  // as shown
    Kind kind = Kind::Text;
    double value = 0;           // Number and Amount: the number shown
    int32_t when[6] = {};       // Date: year, month, day, hour, minute, second
    ReportCell() = default;
    ReportCell(std::string shown) : text(std::move(shown)) {}
    ReportCell(const char* shown) : text(shown) {}
    bool operator==(const std::string& other) const { return text == other; }
    bool operator==(const char* other) const { return text == other; }
};
using ReportRow = std::vector<ReportCell>;
using ReportSheet = std::vector<ReportRow>;  // [row - 1][column - 1]

// The texts of a row as shown.
std::vector<std::string> ReportRowTexts(const ReportRow& row);

// 0, or 1 when the file is no report file (record 0 is not 10,872 bytes of 0xE5) or is short.
int32_t BuildReportSheet(const std::string& path, const std::vector<int32_t>& figures, int32_t style,
                         const std::string& label, const std::string& title, int32_t durationUnit, int32_t decimals,
                         ReportSheet& sheet);
// The heading of a figure code ("Figure <code>" for a code without one).
std::string ReportFigureHeading(int32_t code);
