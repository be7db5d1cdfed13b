// The window through which the date and time utilities ask the host: host settings (2067) and the
// formatting of typed values for output (26909). In a library it is the window that the library's
// window setter stored at start-up, kept apart from the host window of the running call.
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>

HostServiceClient& CalendarSettingsHost();

// The host setting of the number (-1 for a number the host does not serve, or without a window).
// The date and time code reads 18381 (time picture index), 18382 (date picture index), 18383 (time
// separator), 18384 (calendar id) and 18385 (date separator).
int32_t QueryHostSetting(int32_t number);
// The typed value as localised output text in `text`: kind 5 a time of four digits (hours, then
// minutes), kind 10 a 14-digit date-and-time stamp.
void FormatValueViaHost(int32_t kind, const void* value, char* text, int32_t length);
