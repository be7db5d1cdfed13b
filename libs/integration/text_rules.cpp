/*
 * Trims a text by searching for its first and last non-blank characters, and compares two texts
 * through the C library's strcasecmp.
 */
#include "libs/integration/text_rules.h"

#include <strings.h>

std::string TrimmedText(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // An empty or wholly blank text has no first character to keep and gives an empty string.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool SameTextNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
