// The figures of one generated case process, written as one case record of the report file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The report's duration unit of the weighted times (2 hours).
constexpr uint8_t kReportDurationUnit = 2;

struct CaseFigureInput {
    int32_t caseProcessId = 0;
    float percent = 0;
    int32_t caseIndex = 0;             // from 0; the record is named "Case <index + 1>"
    std::string startText;             // 14 digits, or empty for the averaged process's own start
    const uint8_t* averagedProcess = nullptr;  // its 734-byte process record
    char branches[30][36] = {};        // the branch taken at each condition column
};

// A resource's weighted share of one case (time in hours, cost in its currency).
struct CaseResourceShare {
    int32_t resourceId = 0;
    float time = 0, cost = 0;
};

// Fills and appends one case record. 0.
int32_t ComputeCaseFigures(HFILE file, const CaseFigureInput& input, std::vector<CaseResourceShare>& resources);

// The classification value names every case record starts with: (classification, value id, name).
struct DefaultClassValue {
    int32_t classification;
    int32_t valueId;
    const char* name;
};
extern const DefaultClassValue kDefaultClassValues[8];
