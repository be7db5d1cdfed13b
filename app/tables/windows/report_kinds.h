// The simulation report kinds (codes 0 to 55): title, style, label and figure codes handed to the
// Report library; the groups of the "Weighted Average Reports" dialog; the duration converters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimReportKind {
    int32_t code;
    const char* title;
    int32_t style;
    const char* label;
    std::vector<int32_t> figures;
};
// The kind of a code; any other code gives style 0, "Weighted Average", no figures and no title.
SimReportKind SimReportKindOf(int32_t code);

struct SimReportGroupEntry {
    const char* text;
    int32_t code;
};
struct SimReportGroup {
    const char* text;
    std::vector<SimReportGroupEntry> entries;
};
// "Times", "Costs", "Classifications", "Indices", "General" and "All" (the five one after another).
const std::vector<SimReportGroup>& SimReportGroups();
// Where the dialog opens for a report code: the group index and the entry selected (-1 none).
// 4036 and 4043 open Times with its first entry, 4026 Classifications and 4053 General with none;
// a code in no list opens Times with its first entry.
void SimReportDialogStart(int32_t code, int32_t* group, int32_t* entry);

// The report description block (4,800 bytes): the figure codes closed by -1, and the window title,
// the process name followed by " \ Report: " and the report title.
std::vector<uint8_t> BuildSimReportDescription(int32_t code, const std::string& processName);
std::string SimReportWindowTitle(int32_t code, const std::string& processName);

// Days, and packed hours (low byte) and minutes (high byte), in float arithmetic.
float DurationToWeeks(float days, uint16_t hoursMinutes);
float DurationToDays(float days, uint16_t hoursMinutes);
float DurationToHours(float days, uint16_t hoursMinutes);
float DurationToMinutes(float days, uint16_t hoursMinutes);
