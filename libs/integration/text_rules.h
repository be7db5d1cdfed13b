// The text comparisons of the library: names are trimmed of blanks and line ends, and compared
// without regard to ASCII case.
#pragma once

#include <string>

std::string TrimmedText(const std::string& text);
bool SameTextNoCase(const std::string& a, const std::string& b);
