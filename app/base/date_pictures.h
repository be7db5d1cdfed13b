// Dates and times formatted with the pictures of the system locale (the pictures themselves are the
// shared calendar utilities').
#pragma once

#include "shared/calendar/locale_date_formats.h"

#include <cstdint>

void FormatDateByLocale(const uint16_t* date, char* destination, const char* picture, int32_t flag, int32_t calendarId);
void FormatTimeWithPicture(const uint16_t* time, int32_t pictureIndex, char separator, char* destination);
