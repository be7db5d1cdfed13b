// Date and time pictures of the system locale, and dates and times formatted with them.
#pragma once

#include <cstdint>

void GetDateFormatPicture(int32_t index, int32_t calendarId, char separator, char* picture, int32_t longForm);
void FormatDateByLocale(const uint16_t* date, char* destination, const char* picture, int32_t flag, int32_t calendarId);
void FormatTimeWithPicture(const uint16_t* time, int32_t pictureIndex, char separator, char* destination);
