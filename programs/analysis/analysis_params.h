// The parameter file through which the main program orders a report from the analysis program: a
// plain text of lines ended by CR LF, paths in double quotes. Line 1 the report kind ("1" process
// cases, "2" summary, "3" comparison, "4" redesign), line 2 the ordering dialog's window, line 3 the
// default currency's locale, lines 4 to 7 paths whose meaning depends on the kind.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

struct AnalysisParams {
    char kind = '0';       // '0' while no file was read
    HWND hostWindow = 0;   // 0 while no file was read
    int32_t currencyLocale = 0;
    std::string line4, line5, line6, line7;
    std::string text;      // the whole file
};

// Line n (from 1) of the text: line ends are CR LF outside double quotes; the quotes themselves are
// not copied, so a quoted value may hold blanks and line ends; leading blanks and trailing white
// space are dropped. A line beyond the end reads as "".
std::string ReadParamLine(const std::string& text, int32_t n);

// The report kind of line 1: its first character when the whole line lies between "0" and "9" in
// byte order, else '0'.
char ParamReportKind(const std::string& line1);

// Reads lines 1 to 7 of the text into the parameters.
void ParseAnalysisParamText(const std::string& text, AnalysisParams* params);

// Reads the whole file into `text`: 0, or -1 (nothing changed) when it cannot be opened.
int32_t ReadAnalysisParamFile(const std::string& path, std::string* text);

// ReadAnalysisParamFile and ParseAnalysisParamText; false, with the parameters unchanged (kind
// '0'), when the file cannot be read.
bool ParseAnalysisParams(const std::string& path, AnalysisParams* params);
