// One case record: the case's weight and branches, the default classification values, the element
// counts of the generated process, its classification sets, the calendar hours and the cost per
// case of the averaged process.
#include "app/tables/windows/case_figures.h"

#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/tables/windows/sim_report_file.h"
#include "platform/win32/bytes.h"

#include <cstring>
#include <vector>

const DefaultClassValue kDefaultClassValues[8] = {
    {1, 1, "Real Value Added"},   {1, 2, "Business Value Added"}, {1, 3, "No Value Added"},
    {2, 4, "Quality Control"},    {2, 5, "Not Quality Control"},  {3, 6, "Potential Workflow"},
    {3, 7, "Not Workflow"},       {3, 8, "Current Workflow"},
};

namespace {

constexpr int32_t kCaseElementTable = 15;
constexpr int32_t kCaseClassSetTable = 18;
constexpr int32_t kCaseCalendarTable = 8;
constexpr int32_t kCaseDurationSlots[] = {10732, 10741, 10750, 10759, 10768, 10777, 10786, 10795,
                                      10804, 10813, 10822, 10831, 10840, 10849, 10858, 10867};

// Packed minutes (low 16 bits) and hours (high 16 bits) as hours.
float PackedHours(uint32_t packed) {
    return static_cast<float>(packed >> 16) + static_cast<float>(packed & 0xFFFF) / 60.0f;
}

void StartTexts(uint8_t* r, const CaseFigureInput& in) {
    std::string start = in.startText;
    if (start.empty() && in.averagedProcess) start = bytes::load_text(in.averagedProcess, 496, 15);
    bytes::store_text(r, sim_report::kStartText, 15, start);
    bytes::store_text(r, sim_report::kStartTime, 15, start.size() > 8 ? start.substr(8) : std::string());
}

// (f550 + f531) x f476 % / V + (f536 + f526) / V with V the unsigned count at 559; 0 without one.
void CostPerCase(uint8_t* r, const uint8_t* process, float resourceCost) {
    float cost = 0;
    int32_t currency = 0;
    if (process) {
        const uint32_t v = bytes::load_u32(process, 559);
        currency = bytes::load_i32(process, 555);
        if (v != 0) {
            const auto f = [&](size_t at) { return bytes::load_f32(process, at); };
            cost = (f(550) + f(531)) * (f(476) * 0.01f) / static_cast<float>(v) + (f(536) + f(526)) / static_cast<float>(v);
        }
    }
    bytes::store_f32(r, sim_report::kCaseCostPerCase, cost);
    bytes::store_i32(r, sim_report::kCaseCostPerCase + 4, currency);
    bytes::store_f32(r, sim_report::kCaseTotalCost, cost + resourceCost);
    bytes::store_i32(r, sim_report::kCaseTotalCost + 4, currency);
}

}  // namespace

int32_t ComputeCaseFigures(HFILE file, const CaseFigureInput& in, std::vector<CaseResourceShare>&) {
    std::vector<uint8_t> record(sim_report::kRecordBytes, 0);
    uint8_t* r = record.data();
    bytes::store_text(r, 0, 36, "Case " + std::to_string(in.caseIndex + 1));
    bytes::store_f32(r, sim_report::kPercent, in.percent);
    std::memcpy(r + sim_report::kColumns, in.branches, sizeof in.branches);
    for (int32_t slot : kCaseDurationSlots) bytes::store_u8(r, static_cast<size_t>(slot) + 4, kReportDurationUnit);
    for (int32_t slot : kCaseDurationSlots) bytes::store_i32(r, static_cast<size_t>(slot) + 5, 1);
    int32_t filled[6] = {};
    for (const DefaultClassValue& v : kDefaultClassValues) {
        const size_t at = static_cast<size_t>(sim_report::kClassEntries + (v.classification - 1) * sim_report::kClassBytes +
                                              filled[v.classification]++ * sim_report::kUnitEntryBytes);
        bytes::store_i32(r, at, v.valueId);
        bytes::store_text(r, at + 4, 36, v.name);
        bytes::store_u8(r, at + 44, kReportDurationUnit);
    }
    StartTexts(r, in);

    // The generated process's own tables; a process that cannot be selected leaves its figures 0.
    if (SelectCurrentProcess(in.caseProcessId) == 0) {
        int32_t kinds[4] = {};
        WalkTableInIndexOrder(kCaseElementTable, 5, [&](const uint8_t* e) {
            const uint8_t kind = e[350];
            if (kind >= 1 && kind <= 4) ++kinds[kind - 1];
        });
        for (int k = 0; k < 4; ++k) bytes::store_i32(r, static_cast<size_t>(sim_report::kTaskKindCounts + 4 * k), kinds[k]);
        int32_t sets = 0;
        WalkTableInIndexOrder(kCaseClassSetTable, 0, [&](const uint8_t*) { ++sets; });
        bytes::store_i32(r, 314, sets);
    }
    std::vector<std::vector<uint8_t>> calendars;
    if (FindRecordsLocked(kCaseCalendarTable, 0, 1, calendars) && !calendars.empty() && calendars[0].size() >= 312) {
        bytes::store_f32(r, sim_report::kCalendarHours1, PackedHours(bytes::load_u32(calendars[0].data(), 304)));
        bytes::store_f32(r, sim_report::kCalendarHours2, PackedHours(bytes::load_u32(calendars[0].data(), 308)));
    }
    CostPerCase(r, in.averagedProcess, 0);
    AppendSimReportRecord(file, r);
    return 0;
}
