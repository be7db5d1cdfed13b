/*
 * Builds the list name of a phi use straight from the record's fixed-width fields, bounding each
 * read so that a missing terminator does no harm. Name "Valve", reference "03" and copy '2' give
 * "Valve 03 C2"; reference "00" without a copy gives "Valve " with its blank kept.
 */
#include "app/objectpages/phi_use_names.h"

#include "platform/win32/bytes.h"

#include <cstring>

namespace {
constexpr size_t kPhiUseName = 8, kPhiUseNameBytes = 36, kPhiUseReference = 44, kPhiUseCopy = 47;
}  // namespace

std::string FormatPhiUseName(const uint8_t* use) {
    std::string name(reinterpret_cast<const char*>(use + kPhiUseName), strnlen(reinterpret_cast<const char*>(use + kPhiUseName), kPhiUseNameBytes - 1));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    name += ' ';
    const std::string reference(reinterpret_cast<const char*>(use + kPhiUseReference), strnlen(reinterpret_cast<const char*>(use + kPhiUseReference), 2));
    if (!reference.empty() && reference != "00") name += reference + ' ';
    const char copy = static_cast<char>(use[kPhiUseCopy]);
    if (copy >= '1' && copy <= '9') {
        name += 'C';
        name += copy;
    }
    return name;
}
