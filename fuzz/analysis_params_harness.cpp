// The parameter file's properties under any input.
#include "fuzz/analysis_params_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "programs/analysis/analysis_params.h"

#include <fstream>

namespace {

// Blanks before a line are skipped, but a quoted value may begin with one: only a file without
// quotes gives lines that start with no blank.
void CheckParamLine(const std::string& line, bool fileHasQuotes) {
    FuzzRequire(line.find('"') == std::string::npos, "a line keeps no quote");
    if (!fileHasQuotes)
        FuzzRequire(line.empty() || (line.front() != ' ' && line.front() != '\t'), "a line starts with no blank");
    // The empty test comes first because `back()` on an empty string is undefined. Vertical tab
    // and form feed count as white space here, while the leading check looks only for space and
    // tab.
    FuzzRequire(line.empty() || std::string(" \t\r\n\v\f").find(line.back()) == std::string::npos,
                "a line ends with no white space");
}

}  // namespace

// `folder` is joined to the file name as it stands, so it must end in a separator. Each run
// overwrites the same file, so runs sharing a folder must not overlap.
int RunAnalysisParamsInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "params";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the reader opens it. Binary mode keeps line ends untranslated, which the whole-text
    // comparison needs.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    AnalysisParams params;
    if (!ParseAnalysisParams(path, &params)) return 1;
    FuzzRequire(params.text == std::string(reinterpret_cast<const char*>(data), size), "the whole file is kept");
    FuzzRequire(params.kind >= '0' && params.kind <= '9', "the kind is a digit");
    const bool quotes = params.text.find('"') != std::string::npos;
    for (const std::string* line : {&params.line4, &params.line5, &params.line6, &params.line7})
        CheckParamLine(*line, quotes);
    FuzzRequire(params.line4.size() <= size && params.line7.size() <= size, "no line is longer than the file");
    FuzzRequire(ReadParamLine(params.text, static_cast<int32_t>(size) + 2).empty(), "a line past the end is empty");
    return 0;
}

std::vector<std::pair<std::string, std::string>> AnalysisParamsSeeds() {
    return {
        {"process-cases", "1\r\n4711\r\n1033\r\n\"/home/user/reports/\"\r\n\"/home/user/out/cases.xlsx\"\r\n"},
        {"summary", "2\r\n4711\r\n1033\r\n\"/rep dir/\"\r\n\"/out/s.xlsx\"\r\n\r\n"},
        {"comparison", "3\r\n4711\r\n1033\r\n\"C:\\rep 1\\\"\r\n\"C:\\out\\c.xlsx\"\r\n\"C:\\rep 2\\\"\r\n"},
        {"redesign", "4\r\n4711\r\n1033\r\n\"/o/compare.xlsx\"\r\n\"/o/redesign.rtf\"\r\n\"/o/summary.xlsx\"\r\n"
                     "\"/p/extra1.xlsx\"\r\n"},
    };
}
