/*
 * Finds a code page's locale name by a linear scan of a constant table; the returned pointer
 * refers to a string literal, so callers must not free it.
 */
#include "code_page_locales.h"

namespace {

struct CodePageLocale {
    int32_t codePage;
    const char* name;
};
constexpr CodePageLocale kCodePageLocales[] = {
    {932, "Japanese"},
    {936, "Chinese - PRC, Singapore -"},
    {950, "Chinese - Taiwan; Hong Kong SAR, PRC -"},
    {949, "Korean"},
    {1252, "Latin Locale - US, Western Europe -"},
    {1255, "Hebrew"},
    {1256, "Arabic"},
};

}  // namespace

const char* CodePageLocaleName(int32_t codePage) {
    for (const CodePageLocale& row : kCodePageLocales)
        if (row.codePage == codePage) return row.name;
    return nullptr;
}
