// The supported ANSI code pages, in one place for every caller.
#include "app/base/code_page_support.h"

#include "platform/win32/locale.h"
#include "platform/win32/strings.h"

int32_t IsSupportedCodePage() {
    switch (GetACP()) {
    case 932: case 936: case 949: case 950: case 1252: case 1255: case 1256: return 1;
    default: return 0;
    }
}

bool IsRightToLeftSystem() {
    constexpr WORD kArabic = 0x01;
    constexpr WORD kHebrew = 0x0D;
    const WORD language = PRIMARYLANGID(GetSystemDefaultLangID());
    return language == kArabic || language == kHebrew;
}
