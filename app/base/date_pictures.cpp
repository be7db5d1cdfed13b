// Dates and times of the system default locale written with a picture, as the date and time fields
// show them.
#include "app/base/date_pictures.h"

#include "platform/win32/locale.h"
#include "platform/win32/strings.h"

namespace {

constexpr int kTextRoom = 80;

}  // namespace

void FormatDateByLocale(const uint16_t* date, char* destination, const char* picture, int32_t, int32_t) {
    if (!date || !destination) return;
    SYSTEMTIME st;
    st.wYear = date[0];
    st.wMonth = date[1];
    st.wDayOfWeek = date[2];
    st.wDay = date[3];
    destination[0] = '\0';
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &st, picture, destination, kTextRoom);
}

void FormatTimeWithPicture(const uint16_t* time, int32_t pictureIndex, char separator, char* destination) {
    if (!time || !destination) return;
    char p[kDatePictureBytes] = "HH:mm:ss";
    GetTimeFormatPicture(pictureIndex, separator, p);
    SYSTEMTIME st;
    st.wHour = time[0];
    st.wMinute = time[1];
    st.wSecond = time[2];
    destination[0] = '\0';
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &st, p, destination, kTextRoom);
}
