// The font families kept by G_LoadFonts and the name look-up of isFontExist.
#include "libs/comparo/font_list.h"

#include "libs/comparo/comparo.h"
#include "libs/comparo/reports_run.h"

#include "platform/win32/gdi.h"

#include <array>
#include <cstring>

namespace {

// For each family: the enumerated description and the face name in a text of 100 bytes.
struct KeptFonts {
    std::array<LOGFONTA, kMaxKeptFonts> descriptions{};
    std::array<std::array<char, 100>, kMaxKeptFonts> names{};
    int32_t count = 0;
};

KeptFonts& Fonts() {
    static KeptFonts fonts;
    return fonts;
}

struct Enumeration {
    int32_t characterSet;
};

int CALLBACK KeepReportedFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
    const auto* enumeration = reinterpret_cast<const Enumeration*>(data);
    if (font && font->lfCharSet == enumeration->characterSet) KeepFontFamily(*font);
    return 1;
}

}  // namespace

void ClearFontList() { Fonts() = KeptFonts{}; }

int32_t KeepFontFamily(const LOGFONTA& font) {
    KeptFonts& fonts = Fonts();
    if (fonts.count >= kMaxKeptFonts) return fonts.count;
    fonts.descriptions[static_cast<size_t>(fonts.count)] = font;
    auto& name = fonts.names[static_cast<size_t>(fonts.count)];
    name.fill('\0');
    std::strncpy(name.data(), font.lfFaceName, name.size() - 1);
    return ++fonts.count;
}

extern "C" int32_t G_LoadFonts(HWND window) {
    Fonts().count = 0;
    Enumeration enumeration{SystemCharacterSet()};
    HDC dc = GetDC(window);
    if (!dc) return 0;
    EnumFontFamiliesA(dc, nullptr, KeepReportedFamily, reinterpret_cast<LPARAM>(&enumeration));
    ReleaseDC(window, dc);
    return Fonts().count;
}

extern "C" int32_t isFontExist(const char* faceName) {
    if (!faceName) return 0;
    const KeptFonts& fonts = Fonts();
    for (int32_t i = 0; i < fonts.count; ++i) {
        if (std::strcmp(fonts.names[static_cast<size_t>(i)].data(), faceName) == 0) return 1;
    }
    return 0;
}

extern "C" void LoadToolTip() {}
