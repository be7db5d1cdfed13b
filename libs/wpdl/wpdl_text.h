// The value forms of the WPDL text and its file header.
#pragma once

#include "libs/wpdl/wpdl_model.h"

#include <ctime>
#include <string>
#include <string_view>

// Trailing white space off, each double quote as apostrophe, double quote, apostrophe, and the
// whole between double quotes; leading blanks and inner line breaks stay.
std::string QuoteWpdlText(std::string_view text);
// The time in local time as year-month-day hour:minute:second, nothing zero-padded.
std::string FormatWpdlDate(std::time_t time);
// "//", 8 x level - 2 equal signs, the title, as many equal signs again.
void WriteWpdlBanner(WpdlWriter& out, std::string_view title, int level);
// The five lines of the comment header that opens the file.
void WriteWpdlHeader(WpdlWriter& out);
