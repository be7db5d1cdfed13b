// The settings window of the date utilities and the two requests they send through it.
#include "shared/calendar/settings_host.h"

HostServiceClient& CalendarSettingsHost() {
    static HostServiceClient client;
    return client;
}

int32_t QueryHostSetting(int32_t number) { return CalendarSettingsHost().RequestGetHostValue(number); }

void FormatValueViaHost(int32_t kind, const void* value, char* text, int32_t length) {
    CalendarSettingsHost().RequestFormatTypedValueForOutput(kind, value, text, length);
}
