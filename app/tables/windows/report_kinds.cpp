// The report kinds' table, the dialog's groups and the duration converters.
#include "app/tables/windows/report_kinds.h"

#include "outside/report/report.h"
#include "platform/win32/bytes.h"

namespace {

const std::vector<SimReportKind>& Kinds() {
    static const std::vector<SimReportKind> kinds = {
        {0, "Cases Cycle Times", 1, "Weighted Average", {1, 4, 30, 31, 2, 3}},
        {1, "Cases Process Times", 1, "Weighted Average", {1, 4, 32, 33, 34, 35, 37}},
        {2, "Cases Total Times", 1, "Weighted Average", {1, 4, 43, 44, 40, 41, 42}},
        {3, "Cases Resource Times", 1, "Weighted Average", {1, 4, 38, 29}},
        {4, " Cycle Times", 2, "Number of Hours", {1, 4, 30, 31}},
        {5, " Process Times", 2, "Number of Hours", {1, 4, 32, 33, 34, 35, 37}},
        {6, " Resource Times", 2, "Number of Hours", {1, 4, 38, 29}},
        {7, " Total Times", 2, "Number of Hours", {1, 4, 43, 44, 40, 41, 42}},
        {10, "Cases Total Costs", 1, "Weighted Average", {1, 4, 26}},
        {11, " Total Costs", 2, "Weighted Average", {1, 4, 26}},
        {12, "Cases Value Added Times", 1, "Weighted Average", {1, 4, 50}},
        {13, "Cases Quality Control Times", 1, "Weighted Average", {1, 4, 51}},
        {14, "Cases Workflow Times", 1, "Weighted Average", {1, 4, 52}},
        {15, "Cases Value Added Costs", 1, "Weighted Average", {1, 4, 55}},
        {16, "Cases Quality Control Costs", 1, "Weighted Average", {1, 4, 56}},
        {17, "Cases Workflow Costs", 1, "Weighted Average", {1, 4, 57}},
        {18, "Cases Classification 1 (Value Added)", 1, "Weighted Average", {1, 4, 60}},
        {19, "Cases Classification 2 (Quality Control)", 1, "Weighted Average", {1, 4, 61}},
        {20, "Cases Classification 3 (Workflow)", 1, "Weighted Average", {1, 4, 62}},
        {21, " Classification 1 (Value Added)", 3, "Weighted Average", {60}},
        {22, " Classification 2 (Quality Control)", 3, "Weighted Average", {61}},
        {23, " Classification 3 (Workflow)", 3, "Weighted Average", {62}},
        {24, " Classification 4", 3, "Weighted Average", {63}},
        {25, " Classification 5", 3, "Weighted Average", {64}},
        {26, " Classifications", 3, "Weighted Average", {60, 61, 62, 63, 64}},
        {30, "Cases Wait Time Index", 1, "Weighted Average", {1, 4, 6}},
        {31, "Cases Labor Index", 1, "Weighted Average", {1, 4, 5}},
        {32, "Cases Concurrency Index", 1, "Weighted Average", {1, 4, 11}},
        {33, "Cases Electronic Document Index", 1, "Weighted Average", {1, 4, 7}},
        {34, "Cases Real-Value Index", 1, "Weighted Average", {1, 4, 8}},
        {35, "Cases Workflow Index", 1, "Weighted Average", {1, 4, 9}},
        {36, "Cases Quality Control Index", 1, "Weighted Average", {1, 4, 10}},
        {37, " Wait Time Index", 2, "Percent", {1, 4, 6}},
        {38, " Labor Index", 2, "Percent", {1, 4, 5}},
        {39, " Concurrency Index", 2, "Percent", {1, 4, 11}},
        {40, " Electronic Document Index", 2, "Percent", {1, 4, 7}},
        {41, " Real-Value Index", 2, "Percent", {1, 4, 8}},
        {42, " Workflow Index", 2, "Percent", {1, 4, 9}},
        {43, " Quality Control Index", 2, "Percent", {1, 4, 10}},
        {45, "Cases Activity Statistics", 1, "Weighted Average", {1, 4, 15, 17}},
        {46, " Activity Statistics", 2, "Weighted Average", {1, 4, 15, 17}},
        {48, "Cases Process Cases", 1, "Total", {1, 4, 14}},
        {49, "Cases Classification 2 (Quality Control)", 1, "Weighted Average", {1, 4, 51}},
        {50, "Business Condition Statistics", 5, " ", {1, 15, 16, 17, 19}},
        {51, "Business Condition Probabilities", 6, " ", {1, 15, 16}},
        {52, "Business Process Resources", 7, " ", {1, 30, 45, 5}},
        {53, "Cases Task Value", 1, "Weighted Average", {1, 4, 12}},
        {54, " Functions", 4, "Weighted Average", {132}},
        {55, "Calendar", 0, "", {22, 23}},
    };
    return kinds;
}

}  // namespace

SimReportKind SimReportKindOf(int32_t code) {
    for (const SimReportKind& k : Kinds())
        if (k.code == code) return k;
    return {code, "", 0, "Weighted Average", {}};
}

const std::vector<SimReportGroup>& SimReportGroups() {
    static const std::vector<SimReportGroup> groups = [] {
        std::vector<SimReportGroup> g = {
            {"Times", {{"Cases Cycle Times", 0}, {"Cases Process Times", 1}, {"Cases Total Times", 2},
                       {"Cases Resource Times", 3}, {"Cycle Times", 4}, {"Process Times", 5}, {"Total Times", 7},
                       {"Resource Times", 6}}},
            {"Costs", {{"Cases Total Costs", 10}, {"Total Costs", 11}}},
            {"Classifications", {{"Cases Value Added", 18}, {"Cases Quality Control", 19}, {"Cases Workflow", 20},
                                 {"Value Added", 21}, {"Quality Control", 22}, {"Workflow", 23},
                                 {"Classification 4", 24}, {"Classification 5", 25}}},
            {"Indices", {{"Cases Wait Time", 30}, {"Cases Labor", 31}, {"Cases Concurrency", 32},
                         {"Cases Electronic Document", 33}, {"Cases Real Value", 34}, {"Cases Workflow", 35},
                         {"Wait Time", 37}, {"Labor", 38}, {"Concurrency", 39}, {"Electronic Document", 40},
                         {"Real Value", 41}, {"Workflow", 42}}},
            {"General", {{"Cases Activity Statistics", 45}, {"Activity Statistics", 46}, {"Cases Process Cases", 48},
                         {"Condition Statistics", 50}, {"Condition Probabilities", 51}, {"Resources", 52},
                         {"Functions", 54}}},
        };
        SimReportGroup all{"All", {}};
        for (const SimReportGroup& one : g) all.entries.insert(all.entries.end(), one.entries.begin(), one.entries.end());
        g.push_back(all);
        return g;
    }();
    return groups;
}

void SimReportDialogStart(int32_t code, int32_t* group, int32_t* entry) {
    *group = 0;
    *entry = 0;
    if (code == 26) {
        *group = 2;
        *entry = -1;
        return;
    }
    if (code == 53) {
        *group = 4;
        *entry = -1;
        return;
    }
    const auto& groups = SimReportGroups();
    for (size_t g = 0; g + 1 < groups.size(); ++g)
        for (size_t e = 0; e < groups[g].entries.size(); ++e)
            if (groups[g].entries[e].code == code) {
                *group = static_cast<int32_t>(g);
                *entry = static_cast<int32_t>(e);
                return;
            }
}

std::string SimReportWindowTitle(int32_t code, const std::string& processName) {
    const SimReportKind kind = SimReportKindOf(code);
    return processName + " \\ Report: " + kind.title;
}

std::vector<uint8_t> BuildSimReportDescription(int32_t code, const std::string& processName) {
    std::vector<uint8_t> block(form_report::kDescriptionBytes, 0);
    const SimReportKind kind = SimReportKindOf(code);
    size_t at = 0;
    for (int32_t figure : kind.figures) {
        bytes::store_i32(block.data(), at, figure);
        at += 4;
    }
    bytes::store_i32(block.data(), at, -1);
    bytes::store_text(block.data(), form_report::kTitle, form_report::kTitleBytes, SimReportWindowTitle(code, processName));
    return block;
}

float DurationToWeeks(float days, uint16_t hm) {
    const float hours = static_cast<float>(hm & 0xFF), minutes = static_cast<float>(hm >> 8);
    return ((minutes * (1.0f / 60.0f) + hours) * (1.0f / 24.0f)) * (1.0f / 7.0f) + days * (1.0f / 7.0f);
}
float DurationToDays(float days, uint16_t hm) {
    const float hours = static_cast<float>(hm & 0xFF), minutes = static_cast<float>(hm >> 8);
    return minutes * (1.0f / 60.0f) * (1.0f / 24.0f) + hours * (1.0f / 24.0f) + days;
}
float DurationToHours(float days, uint16_t hm) {
    const float hours = static_cast<float>(hm & 0xFF), minutes = static_cast<float>(hm >> 8);
    return minutes * (1.0f / 60.0f) + days * 24.0f + hours;
}
float DurationToMinutes(float days, uint16_t hm) {
    const float hours = static_cast<float>(hm & 0xFF), minutes = static_cast<float>(hm >> 8);
    return hours * 60.0f + days * 1440.0f + minutes;
}
