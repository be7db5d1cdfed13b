// Date and time pictures of the system default locale, as the preferences and the date and time
// fields use them: the n-th long or short date picture with the separators of the organisation,
// and dates and times written with a picture.
#include "app/base/date_pictures.h"

#include "platform/win32/locale.h"
#include "platform/win32/strings.h"

#include <string>
#include <vector>

namespace {

constexpr int kTextRoom = 80;

std::vector<std::string>& Collected() {
    static std::vector<std::string> pictures;
    return pictures;
}

BOOL Collect(LPSTR picture) {
    Collected().emplace_back(picture);
    return TRUE;
}

std::string NthPicture(bool time, int32_t index, bool longForm) {
    Collected().clear();
    if (time) EnumTimeFormatsA(Collect, LOCALE_SYSTEM_DEFAULT, 0);
    else EnumDateFormatsA(Collect, LOCALE_SYSTEM_DEFAULT, longForm ? DATE_LONGDATE : DATE_SHORTDATE);
    std::vector<std::string> pictures = Collected();
    Collected().clear();
    if (pictures.empty()) return time ? "HH:mm:ss" : "MM/dd/yyyy";
    if (index < 0 || index >= static_cast<int32_t>(pictures.size())) index = 0;
    return pictures[static_cast<size_t>(index)];
}

}  // namespace

void GetDateFormatPicture(int32_t index, int32_t, char separator, char* picture, int32_t longForm) {
    if (!picture) return;
    const char with = (static_cast<unsigned char>(separator) & 0x80) ? '/' : separator;
    std::string p = NthPicture(false, index, longForm != 0);
    for (char& c : p) {
        if (c == '-' || c == '.' || c == '/') c = with;
    }
    lstrcpynA(picture, p.c_str(), kTextRoom);
}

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
    std::string p = NthPicture(true, pictureIndex, false);
    if (separator) {
        for (char& c : p) {
            if (c == ':') c = separator;
        }
    }
    SYSTEMTIME st;
    st.wHour = time[0];
    st.wMinute = time[1];
    st.wSecond = time[2];
    destination[0] = '\0';
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &st, p.c_str(), destination, kTextRoom);
}
