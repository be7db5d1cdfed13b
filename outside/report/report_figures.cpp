// Reading the report file's records and turning the figures into sheet rows.
#include "outside/report/report_figures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr size_t kRecord = 10892;
constexpr size_t kStampFill = 10872;

enum class FigureKind { Text, Float, Int, Duration, Money };

struct Figure {
    int32_t code;
    const char* heading;
    FigureKind kind;
    size_t offset;
};

// Where each figure code is read from a case record.
constexpr Figure kFigures[] = {
    {1, "Name", FigureKind::Text, 0},
    {4, "Percent", FigureKind::Float, 274},
    {2, "Flagged Time", FigureKind::Duration, 10750},
    {3, "Resource Time (All)", FigureKind::Duration, 10813},
    {5, "Labor Index", FigureKind::Float, 286},
    {6, "Wait Time Index", FigureKind::Float, 282},
    {7, "Electronic Document Index", FigureKind::Float, 278},
    {8, "Real-Value Index", FigureKind::Float, 282},
    {9, "Workflow Index", FigureKind::Float, 278},
    {10, "Quality Control Index", FigureKind::Float, 278},
    {11, "Concurrency Index", FigureKind::Float, 282},
    {12, "Task Value", FigureKind::Duration, 10777},
    {14, "Tasks", FigureKind::Int, 290},
    {15, "Tasks", FigureKind::Int, 290},
    {17, "External Processes", FigureKind::Int, 298},
    {26, "Total Cost", FigureKind::Money, 10884},
    {29, "Role Time", FigureKind::Duration, 10804},
    // Both elapsed time from the case's start to its finish, as Calculate's two lead times: the one
    // counts the elements' elapsed durations, the other their working durations.
    {30, "Cycle Time (elapsed durations)", FigureKind::Duration, 10732},
    {31, "Cycle Time (working durations)", FigureKind::Duration, 10741},
    {32, "Task Time", FigureKind::Duration, 10858},
    {33, "Task Work", FigureKind::Duration, 10867},
    {34, "Task Wait", FigureKind::Duration, 10849},
    {35, "External Process Time", FigureKind::Duration, 10831},
    {37, "Link Time", FigureKind::Duration, 10840},
    {38, "Resource Time", FigureKind::Duration, 10813},
    {40, "Value Task Time", FigureKind::Duration, 10786},
    {41, "Value Task Work", FigureKind::Duration, 10795},
    {42, "Value Difference", FigureKind::Duration, 10777},
    {43, "Total Time", FigureKind::Duration, 10822},
    {44, "Flagged Time", FigureKind::Duration, 10750},
};

const Figure* FigureOf(int32_t code) {
    for (const Figure& f : kFigures)
        if (f.code == code) return &f;
    return nullptr;
}

float F32(const uint8_t* r, size_t at) {
    float v;
    std::memcpy(&v, r + at, 4);
    return v;
}
int32_t I32(const uint8_t* r, size_t at) {
    int32_t v;
    std::memcpy(&v, r + at, 4);
    return v;
}
std::string Text(const uint8_t* r, size_t at, size_t width) {
    size_t n = 0;
    while (n < width && r[at + n] != 0) ++n;
    std::string s(reinterpret_cast<const char*>(r + at), n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

ReportCell Number(double v, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals > 10 ? 10 : decimals, v);
    ReportCell cell(text);
    cell.kind = ReportCell::Kind::Number;
    cell.value = std::strtod(text, nullptr);
    return cell;
}

// A cost with the currency sign in front.
ReportCell Amount(const std::string& sign, double v, int32_t decimals) {
    ReportCell cell = Number(v, decimals);
    if (sign.empty()) return cell;
    cell.text = sign + cell.text;
    cell.kind = ReportCell::Kind::Amount;
    return cell;
}

// Hours in one unit (0 weeks, 1 days, 2 hours, 3 minutes, 4 seconds).
double HoursPerUnit(int32_t unit) {
    switch (unit) {
    case 0: return 168.0;
    case 1: return 24.0;
    case 3: return 1.0 / 60;
    case 4: return 1.0 / 3600;
    default: return 1.0;
    }
}

// A duration's amount in the unit asked for (-1: as stored).
double DurationIn(const uint8_t* r, size_t at, int32_t unit) {
    const double amount = F32(r, at);
    if (unit < 0) return amount;
    return amount * HoursPerUnit(r[at + 4]) / HoursPerUnit(unit);
}

double FigureValue(const Figure& f, const uint8_t* r, int32_t unit) {
    switch (f.kind) {
    case FigureKind::Float: return F32(r, f.offset);
    case FigureKind::Int: return I32(r, f.offset);
    case FigureKind::Duration: return DurationIn(r, f.offset, unit);
    case FigureKind::Money: return F32(r, f.offset);
    default: return 0;
    }
}

ReportCell FigureText(const Figure& f, double value, const std::string& sign, int32_t decimals) {
    if (f.kind == FigureKind::Int) return Number(value, 0);
    if (f.kind == FigureKind::Money) return Amount(sign, value, decimals);
    return Number(value, decimals);
}

struct ReportFile {
    // Left uninitialised until read over: filling it first doubled the cost of a read.
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    int32_t conditions = 0, resources = 0, cases = 0;
    const uint8_t* record(size_t n) const { return bytes.get() + n * kRecord; }
    size_t count() const { return size / kRecord; }
    const uint8_t* summary() const { return record(1); }
    const uint8_t* condition(int32_t i) const { return record(2 + static_cast<size_t>(i)); }
    const uint8_t* resource(int32_t i) const { return record(2 + static_cast<size_t>(conditions + i)); }
    const uint8_t* caseRecord(int32_t i) const { return record(2 + static_cast<size_t>(conditions + resources + i)); }
};

bool ReadReport(const std::string& path, ReportFile& file) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // In one read: a report file is tens of kilobytes a record, too many to take a byte at a time.
    const std::streamoff size = in.tellg();
    if (size < static_cast<std::streamoff>(2 * kRecord)) return false;
    file.size = static_cast<size_t>(size);
    file.bytes.reset(new uint8_t[file.size]);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.bytes.get()), size)) return false;
    // The stamp's fill: its first byte 0xE5 and every byte the same as the one after it, in one
    // comparison rather than a test per byte.
    const uint8_t* fill = file.bytes.get();
    if (fill[0] != 0xE5 || std::memcmp(fill, fill + 1, kStampFill - 1) != 0) return false;
    file.conditions = I32(file.summary(), 294);
    file.resources = I32(file.summary(), 302);
    file.cases = I32(file.summary(), 298);
    const auto available = static_cast<int64_t>(file.count());
    if (file.conditions < 0 || file.resources < 0 || file.cases < 0 ||
        2 + static_cast<int64_t>(file.conditions) + file.resources > available)
        return false;
    // Cases the file does not hold (a run stopped while writing) are not shown.
    file.cases = static_cast<int32_t>(std::min<int64_t>(file.cases, available - 2 - file.conditions - file.resources));
    return true;
}

// The unit a duration is shown in: the one asked for, else the one the first case stores it in; -1
// when neither is known.
int32_t ShownUnit(const ReportFile& file, size_t offset, int32_t unit) {
    if (unit >= 0) return unit;
    return file.cases > 0 ? file.caseRecord(0)[offset + 4] : -1;
}

// A figure's heading with the unit of its durations: "Resource Time in hours".
std::string HeadingWithUnit(const ReportFile& file, int32_t code, int32_t unit) {
    static const char* const kUnitWords[] = {"weeks", "days", "hours", "minutes", "seconds"};
    const Figure* f = FigureOf(code);
    std::string heading = ReportFigureHeading(code);
    if (f == nullptr || f->kind != FigureKind::Duration) return heading;
    const int32_t shown = ShownUnit(file, f->offset, unit);
    return shown >= 0 && shown <= 4 ? heading + " in " + kUnitWords[shown] : heading;
}

void CasesTable(const ReportFile& file, const std::vector<int32_t>& figures, const std::string& label, int32_t unit,
                int32_t decimals, bool perCase, ReportSheet& sheet) {
    ReportRow headings;
    for (int32_t code : figures) headings.push_back(HeadingWithUnit(file, code, unit));
    sheet.push_back(headings);
    double weight = 0;
    std::vector<double> sums(figures.size(), 0.0);
    std::string sign;
    for (int32_t i = 0; i < file.cases; ++i) {
        const uint8_t* r = file.caseRecord(i);
        const double p = F32(r, 274);
        weight += p;
        if (sign.empty()) sign = Text(r, 319, 5);
        ReportRow row;
        for (size_t k = 0; k < figures.size(); ++k) {
            const Figure* f = FigureOf(figures[k]);
            if (f == nullptr) {
                row.emplace_back();
                continue;
            }
            if (f->kind == FigureKind::Text) {
                row.push_back(Text(r, f->offset, 36));
                continue;
            }
            const double v = FigureValue(*f, r, unit);
            sums[k] += f->code == 4 ? v : v * p;
            row.push_back(FigureText(*f, v, sign, decimals));
        }
        if (perCase) sheet.push_back(row);
    }
    ReportRow total;
    for (size_t k = 0; k < figures.size(); ++k) {
        const Figure* f = FigureOf(figures[k]);
        if (f == nullptr) total.emplace_back();
        else if (f->kind == FigureKind::Text) total.push_back(perCase ? label : Text(file.summary(), 0, 235));
        else if (f->code == 4) total.push_back(Number(sums[k], decimals));
        else if (label == "Total") total.push_back(FigureText(*f, sums[k] / 100.0, sign, decimals));
        else total.push_back(FigureText(*f, weight > 0 ? sums[k] / weight : 0.0, sign, decimals));
    }
    sheet.push_back(total);
}

// Classification k's values (style 3) or the organisation units (style 4), weighted over the cases.
void EntryTable(const ReportFile& file, size_t first, int32_t count, const std::string& heading, int32_t unit,
                int32_t decimals, ReportSheet& sheet) {
    sheet.push_back({heading, "Time", "Cost"});
    double weight = 0;
    for (int32_t i = 0; i < file.cases; ++i) weight += F32(file.caseRecord(i), 274);
    for (int32_t j = 0; j < count; ++j) {
        const size_t at = first + 62 * static_cast<size_t>(j);
        std::string name;
        double time = 0, cost = 0;
        for (int32_t i = 0; i < file.cases; ++i) {
            const uint8_t* r = file.caseRecord(i);
            if (name.empty()) name = Text(r, at + 4, 36);
            const double p = F32(r, 274);
            time += DurationIn(r, at + 40, unit) * p;
            cost += F32(r, at + 49) * p;
        }
        if (name.empty()) continue;
        sheet.push_back({name, Number(weight > 0 ? time / weight : 0, decimals), Number(weight > 0 ? cost / weight : 0, decimals)});
    }
}

// "YYYYMMDDhhmmss" as the date "MM/DD/YYYY hh:mm", moved on by `hours`; an empty text for a text
// of other digits.
ReportCell StampText(const std::string& digits, double hours) {
    if (digits.size() < 12 || digits.find_first_not_of("0123456789") < 12) return ReportCell();
    std::tm t{};
    t.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
    t.tm_mday = std::stoi(digits.substr(6, 2));
    t.tm_hour = std::stoi(digits.substr(8, 2));
    t.tm_min = std::stoi(digits.substr(10, 2));
    const std::time_t at = timegm(&t) + static_cast<std::time_t>(hours * 3600.0 + 0.5);
    std::tm moved{};
    gmtime_r(&at, &moved);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M", &moved);
    ReportCell cell(text);
    cell.kind = ReportCell::Kind::Date;
    const int32_t parts[6] = {moved.tm_year + 1900, moved.tm_mon + 1, moved.tm_mday, moved.tm_hour, moved.tm_min, moved.tm_sec};
    std::copy(std::begin(parts), std::end(parts), cell.when);
    return cell;
}

// The overview of the run (style 5): the process, the start of its cases, their end (the start
// moved on by the longest elapsed cycle time), the number of process cases and the percentage
// they represent.
void OverviewRow(const ReportFile& file, int32_t decimals, ReportSheet& sheet) {
    sheet.push_back({"Process", "Start", "End", "Process Cases", "Percent"});
    std::string start;
    double longest = 0, percent = 0;
    for (int32_t i = 0; i < file.cases; ++i) {
        const uint8_t* r = file.caseRecord(i);
        if (start.empty()) start = Text(r, 236, 15);
        longest = std::max(longest, DurationIn(r, 10732, 2));
        percent += F32(r, 274);
    }
    sheet.push_back({Text(file.summary(), 0, 235), StampText(start, 0), StampText(start, longest),
                     Number(file.cases, 0), Number(percent, decimals)});
}

}  // namespace

std::vector<std::string> ReportRowTexts(const ReportRow& row) {
    std::vector<std::string> texts;
    for (const ReportCell& cell : row) texts.push_back(cell.text);
    return texts;
}

std::string ReportFigureHeading(int32_t code) {
    if (const Figure* f = FigureOf(code)) return f->heading;
    if (code >= 60 && code <= 64) return "Classification " + std::to_string(code - 59);
    return "Figure " + std::to_string(code);
}

int32_t BuildReportSheet(const std::string& path, const std::vector<int32_t>& figures, int32_t style,
                         const std::string& label, const std::string& title, int32_t unit, int32_t decimals,
                         ReportSheet& sheet) {
    sheet.clear();
    ReportFile file;
    if (!ReadReport(path, file)) return 1;
    sheet.push_back({title});
    switch (style) {
    case 1: CasesTable(file, figures, label, unit, decimals, true, sheet); break;
    case 2: CasesTable(file, figures, label, unit, decimals, false, sheet); break;
    case 3:
        for (int32_t code : figures)
            if (code >= 60 && code <= 64)
                EntryTable(file, 7606 + 620 * static_cast<size_t>(code - 60), 10, ReportFigureHeading(code), unit, decimals, sheet);
        break;
    case 4: EntryTable(file, 1406, 100, "Organisation Unit", unit, decimals, sheet); break;
    case 5: OverviewRow(file, decimals, sheet); break;
    case 6:
        sheet.push_back({"Condition", "Branch", "Percent"});
        for (int32_t i = 0; i < file.conditions; ++i) {
            const uint8_t* c = file.condition(i);
            sheet.push_back({Text(c, 7610, 36), Text(c, 8230, 36), Number(F32(c, 274), decimals)});
        }
        break;
    case 7: {
        // Time and cost first, where the summary workbook takes them from; the label row closes
        // the list, and the summary counts the resources as the rows above it.
        sheet.push_back({"Resource", "Time", "Cost", "Quantity"});
        double time = 0, cost = 0, quantity = 0;
        std::string sign;
        for (int32_t i = 0; i < file.resources; ++i) {
            const uint8_t* r = file.resource(i);
            if (sign.empty()) sign = Text(r, 319, 5);
            time += DurationIn(r, 10732, unit);
            cost += F32(r, 10876);
            quantity += F32(r, 278);
            sheet.push_back({Text(r, 0, 36), Number(DurationIn(r, 10732, unit), decimals),
                             Amount(Text(r, 319, 5), F32(r, 10876), decimals), Number(F32(r, 278), decimals)});
        }
        sheet.push_back({label, Number(time, decimals), Amount(sign, cost, decimals), Number(quantity, decimals)});
        break;
    }
    default:
        if (file.cases > 0) {
            const uint8_t* r = file.caseRecord(0);
            sheet.push_back({"Hours per Day", Number(F32(r, 266), decimals)});
            sheet.push_back({"Hours per Week", Number(F32(r, 270), decimals)});
        }
        break;
    }
    return 0;
}
