// The jobs of a simulation run as the engine reports them: identity, name and dates, accumulated
// durations and cost, and the state each job ended in. The jobs table is written from it when the
// run ends.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct JobRecord {
    int32_t id = 0;
    int32_t cycle = 0;       // seconds; time code 4
    int32_t process = 0;     // 5
    int32_t working = 0;     // 6
    int32_t aBlocked = 0;    // 7
    int32_t rBlocked = 0;    // 8
    int32_t external = 0;    // 10
    int32_t totalBlocked = 0;  // 11
    int32_t transfer = 0;    // 9
    float totalCost = 0.0f;  // 12
    int32_t state = 3;       // 3 running; 1 or 2 as the engine completed it
    std::string name;        // at most 235 characters
    std::string startDate;   // at most 59
    std::string endDate;     // at most 59
};

// The register of the tables window; emptied when a run starts.
std::vector<JobRecord>& JobRegister();

// Each operation that does not find its job shows why and changes nothing; false then.
bool InsertJob(int32_t id, int32_t parent);
// Kind 1 name, 2 start date, 3 end date (dates shortened to fit).
bool SetJobText(int32_t kind, int32_t id, const std::string& text);
// Codes 4 to 11 add seconds to a duration, each sum kept in whole seconds; 12 adds to the cost.
bool AddJobTime(int32_t code, int32_t id, float value);
bool CompleteJob(int32_t id, int32_t state);
// The background of a job's first cell by its state.
COLORREF JobStateColor(int32_t state);
// A date text of 60 characters or more loses most of its month name, else is cut to 59.
std::string ShortenDateText(const std::string& text);
