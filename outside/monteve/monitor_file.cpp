// Monteve's monitor data file: read whole at Initialize, checked line by line (a file from outside:
// anything unexpected refuses it), and answered from memory until Finalize.
#include "outside/monteve/monteve.h"

#include "platform/win32/files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

// Loads measured durations per process and activity from a text file and answers lookups from
// memory. Initialize drops earlier data, parses into a local map and moves it into the one shared
// MonitorData only when the whole file was accepted. LoadProcess then selects the current process,
// in which both duration calls search through FindActivity. The calls therefore belong in the
// order Initialize, LoadProcess, queries, Finalize; a query without a current process answers 0.
constexpr size_t kMaxLines = 100000;
constexpr size_t kMaxName = 255;

struct MonitorActivity {
    int32_t elapsed = 0;
    int32_t working = 0;
};
using MonitorProcess = std::map<std::string, MonitorActivity>;

struct MonitorData {
    bool loaded = false;
    std::map<std::string, MonitorProcess> processes;
    // Points into processes. Map nodes keep their place, and Initialize replaces the map only
    // after Finalize has reset this pointer to null.
    const MonitorProcess* current = nullptr;
};

MonitorData& Data() {
    static MonitorData data;
    return data;
}

std::string WithoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Takes 1 to 10 digits, so the value fits a long long before the 32-bit limit is tested:
// "2147483647" passes, "2147483648" is refused, and so are signs and blanks.
bool Seconds(const std::string& text, int32_t* out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > 2147483647LL) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// A name the calls can give: no tab (the activity line's separator) and no zero byte (the calls'
// names end at the first).
bool Nameable(const std::string& name) { return name.find_first_of(std::string("\t\0", 2)) == std::string::npos; }

bool ParseMonitorFile(std::istream& in, std::map<std::string, MonitorProcess>& processes) {
    std::string line;
    size_t count = 0;
    MonitorProcess* process = nullptr;
    bool headed = false;
    while (std::getline(in, line)) {
        if (++count > kMaxLines) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!headed) {
            if (line != "WFMONITOR 1") return false;
            headed = true;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("PROCESS ", 0) == 0) {
            const std::string name = WithoutTrailingBlanks(line.substr(8));
            if (name.empty() || name.size() > kMaxName || !Nameable(name)) return false;
            // A repeated PROCESS name finds its existing entry again, so its activities join the
            // earlier ones.
            process = &processes[name];
            continue;
        }
        if (line.rfind("ACTIVITY ", 0) != 0 || !process) return false;
        const std::string rest = line.substr(9);
        const size_t tab1 = rest.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : rest.find('\t', tab1 + 1);
        // Exactly two tabs are required. In "A\t10\t5" they stand at 1 and 4, so the elapsed text
        // is the 2 characters from position 2. A repeated activity name overwrites the earlier
        // durations.
        if (tab2 == std::string::npos || rest.find('\t', tab2 + 1) != std::string::npos) return false;
        const std::string name = WithoutTrailingBlanks(rest.substr(0, tab1));
        MonitorActivity activity;
        if (name.empty() || name.size() > kMaxName || !Nameable(name) || !Seconds(rest.substr(tab1 + 1, tab2 - tab1 - 1), &activity.elapsed) ||
            !Seconds(rest.substr(tab2 + 1), &activity.working))
            return false;
        (*process)[name] = activity;
    }
    // Without any line no header was seen, so an empty file is refused.
    return headed;
}

const MonitorActivity* FindActivity(const char* name) {
    const MonitorData& d = Data();
    if (!d.current || !name) return nullptr;
    const auto found = d.current->find(WithoutTrailingBlanks(name));
    return found == d.current->end() ? nullptr : &found->second;
}

}  // namespace

extern "C" int32_t Initialize(const char* path) {
    Finalize();
    if (!path) return 1;
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) return 1;
    std::map<std::string, MonitorProcess> processes;
    if (!ParseMonitorFile(in, processes)) return 2;
    Data().processes = std::move(processes);
    Data().loaded = true;
    return 0;
}

extern "C" int32_t LoadProcess(const char* processName) {
    MonitorData& d = Data();
    // Cleared before the checks, so after a failed call the queries answer 0 instead of using the
    // previous process.
    d.current = nullptr;
    if (!d.loaded || !processName) return 2;
    const auto found = d.processes.find(WithoutTrailingBlanks(processName));
    if (found == d.processes.end()) return 2;
    d.current = &found->second;
    return 0;
}

extern "C" int32_t GetTaskElapsedDuration(const char* activityName) {
    const MonitorActivity* a = FindActivity(activityName);
    return a ? a->elapsed : 0;
}

extern "C" int32_t GetTaskWorkingDuration(const char* activityName) {
    const MonitorActivity* a = FindActivity(activityName);
    return a ? a->working : 0;
}

extern "C" void Finalize() {
    Data() = MonitorData{};
}
