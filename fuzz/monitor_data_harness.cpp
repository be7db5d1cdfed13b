/*
 * Writes the input to fuzz.wfd, has Initialize load it, and then asks the library about the names
 * the input itself holds. A refusal must be code 2 and leave LoadProcess nothing to find. After a
 * load the raw text is scanned line by line beside the library's state: a PROCESS line calls
 * LoadProcess before the ACTIVITY lines below it ask for their durations, and Finalize ends the
 * session.
 */
#include "fuzz/monitor_data_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "outside/monteve/monteve.h"

#include <fstream>

int RunMonitorDataInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "fuzz.wfd";
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before Initialize opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const int32_t loaded = Initialize(path.c_str());
    if (loaded != 0) {
        FuzzRequire(loaded == 2, "an existing file is loaded or refused as not monitor data");
        FuzzRequire(LoadProcess("Order") == 2, "a refused file leaves nothing loaded");
        return 1;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("PROCESS ", 0) == 0) {
            FuzzRequire(LoadProcess(line.substr(8).c_str()) == 0, "every process of a loaded file is found");
        } else if (line.rfind("ACTIVITY ", 0) == 0) {
            // The name runs from index 9 to the tab: "ACTIVITY TAKE\t7200\t90" has its tab at 13,
            // which gives four characters, "TAKE". Without a tab the count is huge and substr
            // stops at the line's end.
            const std::string name = line.substr(9, line.find('\t') - 9);
            FuzzRequire(GetTaskElapsedDuration(name.c_str()) >= 0 && GetTaskWorkingDuration(name.c_str()) >= 0,
                        "durations are never negative");
        }
    }
    Finalize();
    return 0;
}

std::vector<std::pair<std::string, std::string>> MonitorDataSeeds() {
    return {{"two-processes", "WFMONITOR 1\r\n# measured\r\nPROCESS Order Handling\r\nACTIVITY TAKE\t7200\t90\r\n"
                              "ACTIVITY SHIP\t59\t3601\r\n\r\nPROCESS Invoice Run\n"},
            {"header-only", "WFMONITOR 1\n"}};
}
