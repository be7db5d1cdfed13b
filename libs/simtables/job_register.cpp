#include "libs/simtables/job_register.h"

#include "libs/simtables/table_messages.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr size_t kNameChars = 235;
constexpr size_t kDateChars = 59;

std::string Formatted(const char* format, int32_t first, int32_t second = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

JobRecord* FindJob(int32_t id) {
    for (JobRecord& job : JobRegister())
        if (job.id == id) return &job;
    return nullptr;
}

int32_t* DurationOf(JobRecord& job, int32_t code) {
    switch (code) {
    case 4: return &job.cycle;
    case 5: return &job.process;
    case 6: return &job.working;
    case 7: return &job.aBlocked;
    case 8: return &job.rBlocked;
    case 9: return &job.transfer;
    case 10: return &job.external;
    case 11: return &job.totalBlocked;
    default: return nullptr;
    }
}

// Truncated toward zero, held within 32 bits.
int32_t WholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    if (seconds >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (seconds <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds);
}

}  // namespace

std::vector<JobRecord>& JobRegister() {
    static std::vector<JobRecord> jobs;
    return jobs;
}

bool InsertJob(int32_t id, int32_t parent) {
    std::vector<JobRecord>& jobs = JobRegister();
    if (!jobs.empty() && parent != 0) {
        bool accepted = false;
        for (const JobRecord& job : jobs) {
            if (job.id == id) {
                ShowMessage("Inserting new Node", Formatted("node number %d already exists,cannot be child of %d ", id, parent));
                return false;
            }
            if (job.id == parent) {
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            ShowMessage("Inserting new Node", Formatted("node number %d cannot be child of %d which is not found", id, parent));
            return false;
        }
    }
    JobRecord job;
    job.id = id;
    jobs.push_back(job);
    return true;
}

std::string ShortenDateText(const std::string& text) {
    if (text.size() < kDateChars + 1) return text;
    const size_t blank = text.find(' ');
    const size_t p = blank == std::string::npos ? 0 : blank + 1;
    const size_t comma = text.find(',');
    const size_t q = comma == std::string::npos ? 0 : comma;
    if (q > p + 3) return text.substr(0, p + 3) + text.substr(q);
    return text.substr(0, kDateChars);
}

bool SetJobText(int32_t kind, int32_t id, const std::string& text) {
    JobRecord* job = kind >= 1 && kind <= 3 ? FindJob(id) : nullptr;
    if (job == nullptr) {
        ShowMessage("Getting string", Formatted("node with id %d is not found jobs %d", id,
                                                static_cast<int32_t>(JobRegister().size())));
        return false;
    }
    if (kind == 1) job->name = text.substr(0, kNameChars);
    else (kind == 2 ? job->startDate : job->endDate) = ShortenDateText(text).substr(0, kDateChars);
    return true;
}

bool AddJobTime(int32_t code, int32_t id, float value) {
    JobRecord* job = FindJob(id);
    if (job == nullptr) {
        ShowMessage("Insert time", Formatted("node with id %d is not found", id));
        return false;
    }
    if (int32_t* duration = DurationOf(*job, code)) *duration = WholeSeconds(static_cast<double>(*duration) + value);
    else if (code == 12) job->totalCost += value;
    return true;
}

bool CompleteJob(int32_t id, int32_t state) {
    JobRecord* job = FindJob(id);
    if (job == nullptr) {
        ShowMessage("Job complete", Formatted("node with id %d is not found", id));
        return false;
    }
    job->state = state;
    return true;
}

COLORREF JobStateColor(int32_t state) {
    switch (state) {
    case 1: return RGB(51, 181, 204);
    case 2: return RGB(221, 232, 23);
    default: return RGB(192, 192, 192);
    }
}
