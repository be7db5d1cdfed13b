// The parameter file's line reader and fields.
#include "programs/analysis/analysis_params.h"

#include "platform/win32/files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

bool IsLineEnd(const std::string& text, size_t i) { return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'; }

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The leading number of a line as the C library reads it, kept within 32 bits.
int64_t LeadingNumber(const std::string& line) {
    errno = 0;
    const long long value = std::strtoll(line.c_str(), nullptr, 10);
    if (errno == ERANGE) return 0;
    return value;
}

}  // namespace

std::string ReadParamLine(const std::string& text, int32_t n) {
    size_t i = 0;
    bool quoted = false;
    for (int32_t passed = 0; passed < n - 1;) {
        if (i >= text.size()) return {};
        if (text[i] == '"') quoted = !quoted;
        if (!quoted && IsLineEnd(text, i)) {
            ++passed;
            i += 2;
            continue;
        }
        ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string line;
    quoted = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsLineEnd(text, i)) break;
        line += text[i];
    }
    while (!line.empty() && IsTrailingSpace(line.back())) line.pop_back();
    return line;
}

char ParamReportKind(const std::string& line1) {
    return line1.compare("0") >= 0 && line1.compare("9") <= 0 ? line1[0] : '0';
}

void ParseAnalysisParamText(const std::string& text, AnalysisParams* params) {
    params->text = text;
    params->kind = ParamReportKind(ReadParamLine(text, 1));
    const int64_t window = LeadingNumber(ReadParamLine(text, 2));
    // A window number is 32 bits; anything else names no window.
    params->hostWindow = window > 0 && window <= std::numeric_limits<uint32_t>::max() ? static_cast<HWND>(window) : 0;
    const int64_t locale = LeadingNumber(ReadParamLine(text, 3));
    params->currencyLocale = locale >= std::numeric_limits<int32_t>::min() && locale <= std::numeric_limits<int32_t>::max()
                                 ? static_cast<int32_t>(locale)
                                 : 0;
    params->line4 = ReadParamLine(text, 4);
    params->line5 = ReadParamLine(text, 5);
    params->line6 = ReadParamLine(text, 6);
    params->line7 = ReadParamLine(text, 7);
}

int32_t ReadAnalysisParamFile(const std::string& path, std::string* text) {
    if (path.empty()) return -1;
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) return -1;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return -1;
    *text = std::move(all);
    return 0;
}

bool ParseAnalysisParams(const std::string& path, AnalysisParams* params) {
    std::string text;
    if (ReadAnalysisParamFile(path, &text) != 0) return false;
    ParseAnalysisParamText(text, params);
    return true;
}
