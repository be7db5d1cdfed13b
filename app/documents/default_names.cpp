// Identifiers made from names for the workflow export: trimmed, sanitised and held in a 36-byte
// field whose bytes behind the text are zero.
#include "app/documents/default_names.h"

#include "app/base/typed_value_text.h"
#include "app/store/padded_texts.h"

#include <cstring>

namespace {
constexpr int kIdentifierChars = 35;
}

void DefaultNameFrom(const char* source, char* target) {
    if (target[0] != 0 && target[0] != ' ') return;
    char work[300] = {};
    std::strncpy(work, source, kIdentifierChars);
    TrimName(work, kIdentifierChars);
    SanitizeIdentifier(work, 32);
    std::memset(target, 0, kIdentifierChars + 1);
    std::memcpy(target, work, std::strlen(work));
}

void DefaultIdentifierFrom(const char* name, const char* suffix, char* target) {
    if (target[0] != 0) return;
    char work[300] = {};
    std::strncpy(work, name, kIdentifierChars);
    TrimName(work, kIdentifierChars);
    char two[3] = {suffix[0], suffix[0] != 0 ? suffix[1] : '\0', 0};
    MakeQualifiedIdentifier(work, two, 28, false);
    work[kIdentifierChars] = 0;
    std::memset(target, 0, kIdentifierChars + 1);
    std::memcpy(target, work, std::strlen(work));
}
