/*
 * Turns a table of cells into the text of an SQL script and puts that text in a file. Distinct
 * docket and station names are collected before the routing rows are written, because a routing
 * row refers to a docket by its place in the list. Cells come through the table's callback and
 * keep their trailing blank until they are quoted for a statement. The export opens the file,
 * builds the whole script in memory and writes it in one call.
 */
#include "shared/sheetgrid/routing_sql.h"

#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <vector>

namespace {

// The most characters each kept text holds (its trailing blank included).
constexpr size_t kStationChars = 263;
constexpr size_t kDocketChars = 35;
constexpr size_t kValueChars = 235;
constexpr size_t kProcessChars = 49;

constexpr char kEol[] = "\r\n";
const std::string kInsert = "INSERT       ";
const std::string kValues = "VALUES        (";

// An unset callback reads as empty text, as a false return does. The cut counts the trailing blank
// and WithoutLast drops one more character, so a limit of 35 lets at most 34 characters into the
// script.
std::string CellText(const RoutingTable& table, int64_t index, size_t most) {
    std::string text;
    if (!table.cellText || !table.cellText(index, &text)) return std::string();
    if (text.size() > most) text.resize(most);
    return text;
}

// The text without its last character (the blank every cell ends with).
std::string WithoutLast(const std::string& text) { return text.empty() ? text : text.substr(0, text.size() - 1); }

// An SQL string literal: quotes doubled.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// A cell value as it goes into a statement: its last character dropped and quoted; a bare 0 stays
// the number 0.
std::string CellValue(const std::string& text) { return text == "0" ? text : Quoted(WithoutLast(text)); }

void Line(std::string& out, const std::string& text) { out += text + kEol; }

}  // namespace

std::string BuildRoutingSql(const RoutingTable& table) {
    const int32_t rows = std::max(table.rows, 0);
    const int32_t columns = std::max(table.columns, 0);
    // Cut before quoting, so that the cut cannot split a doubled quote or lose the closing one.
    const std::string process = Quoted(table.processName.substr(0, kProcessChars));
    const auto cell = [&](int32_t row, int32_t column, size_t most) {
        // Without this test, column 3 of a table of 3 columns would read the first cell of the
        // next row.
        if (column >= columns) return std::string();  // a table of fewer columns has no such cell
        return CellText(table, static_cast<int64_t>(row) * columns + column, most);
    };

    std::string out;
    Line(out, "/" + std::string(56, '*'));
    Line(out, "");
    Line(out, "Exporting (Vesk) Process to (Timbrel) Process Using SQL Source");
    Line(out, "");
    Line(out, "Timbrel ");
    Line(out, "");
    Line(out, std::string(52, '*') + "/");
    Line(out, "");

    Line(out, kInsert);
    Line(out, "INTO  routes  ( rtnme, alarm, calid, excstate, excprog)");
    Line(out, kValues + process + " , 0, 0, 0, 0)");
    Line(out, "");

    std::vector<std::string> dockets;
    if (static_cast<int64_t>(rows) * columns > 2) {
        for (int32_t r = 0; r < rows; ++r) {
            const std::string name = cell(r, 2, kDocketChars);
            if (name.empty()) continue;  // no such cell
            // The place in this list plus 1 is the docket's id, so the order must stay as it is
            // until the routing rows are written: rows A, B, A give A the id 1 and B the id 2.
            if (std::find(dockets.begin(), dockets.end(), name) == dockets.end()) dockets.push_back(name);
        }
    }
    for (size_t i = 0; i < dockets.size(); ++i) {
        Line(out, kInsert);
        Line(out, "INTO  dckcls  ( dckclsid, dcknm, alarm, calid, excstate, excprog)");
        Line(out, kValues + std::to_string(i + 1) + ", " + CellValue(dockets[i]) + " , 0, 0, 0, 0)");
        Line(out, "");
    }

    std::vector<std::string> stations;
    const auto listed = [&](const std::string& name) {
        return std::find(stations.begin(), stations.end(), name) != stations.end();
    };
    for (int32_t r = 0; r < rows; ++r) {
        const std::string current = cell(r, 0, kStationChars);
        if (listed(current)) continue;
        stations.push_back(current);
        const std::string next = cell(r, 3, kStationChars);
        if (!listed(next)) stations.push_back(next);
    }
    for (const std::string& station : stations) {
        // A missing cell and the station "0" name no station.
        if (station.empty() || station == "0") continue;
        Line(out, kInsert);
        Line(out, "INTO  stations( stn, bskproc, stntype, seq)");
        Line(out, kValues + Quoted(WithoutLast(station)) + " , 0, 'I', 0)");
        Line(out, "");
    }

    for (int32_t r = 0; r < rows; ++r) {
        // The statement names six columns, and a table of four fills them: the process, station,
        // state, docket id, the process again as the next route, next station.
        std::string values = kValues + process + ",";
        for (int32_t j = 1; j <= columns; ++j) {
            const std::string text = cell(r, j - 1, kValueChars);
            if (j > 1) values += ", ";
            if (j == 3) {
                // Read again with the docket limit, because the list holds names cut to that
                // length and a longer text would not match. An empty cell is not in the list and
                // gives 0.
                const auto at = std::find(dockets.begin(), dockets.end(), cell(r, 2, kDocketChars));
                values += at == dockets.end() ? "0" : std::to_string(at - dockets.begin() + 1);
            } else if (j == 4) {
                values += process + " ," + CellValue(text);
            } else {
                values += CellValue(text);
            }
        }
        Line(out, kInsert);
        Line(out, "INTO  routing ( rtnme, curstn, state, dckclsid, nxtrt, nxtstn)");
        Line(out, values + ")");
        Line(out, "");
    }
    Line(out, "/**** END ****/");
    return out;
}

bool ExportRoutingSql(const RoutingTable& table, const std::string& path) {
    // The platform's file calls take the path in the program's own form, as the Save As dialog gives it.
    const HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR) {
        MessageBeep(static_cast<UINT>(-1));
        MessageBoxA(GetFocus(), "Cannot create file..!", "Warning", MB_OK);
        return false;
    }
    const std::string script = BuildRoutingSql(table);
    const bool written = _hwrite(file, script.data(), static_cast<LONG>(script.size())) == static_cast<LONG>(script.size());
    // The close stands first in the condition so that the file is closed even after a short write;
    // a failed close also counts as failure.
    return _lclose(file) == 0 && written;
}
