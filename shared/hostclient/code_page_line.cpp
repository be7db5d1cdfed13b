/*
 * Reads a code page number from a text line, decides whether that number may be used, and fetches
 * the organisation's own code page from a settings record filled by the library host.
 */
#include "shared/hostclient/code_page_line.h"

#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"
#include "shared/hostclient/library_host.h"

#include <array>
#include <climits>
#include <cstdlib>

namespace {

constexpr size_t kOrgSettingsRecordBytes = 416;
constexpr size_t kOrgCodePageAt = 184;

}  // namespace

std::optional<int32_t> CodePageOfLine(const std::string& line) {
    if (line.size() < 13 || line.size() > 99) return std::nullopt;
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    std::string trimmed = line.substr(first);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.compare(0, 8, "CODEPAGE") != 0) return std::nullopt;
    // Blanks the keyword in place, since strtoll skips leading blanks: "CODEPAGE 1252" becomes
    // nine blanks and 1252. Without digits the result is 0.
    trimmed.replace(0, 8, 8, ' ');
    const long long number = std::strtoll(trimmed.c_str(), nullptr, 10);
    // Numbers out of range in either direction become INT32_MAX instead of being cut to an
    // unrelated value.
    if (number > INT32_MAX || number < INT32_MIN) return INT32_MAX;
    return static_cast<int32_t>(number);
}

bool CodePageAccepted(int32_t codePage, int32_t organisationCodePage) {
    return codePage == 1252 || codePage == organisationCodePage;
}

int32_t HostOrganisationCodePage() {
    // Without an open organisation the host leaves the record alone: the active code page stays.
    std::array<uint8_t, kOrgSettingsRecordBytes> settings{};
    bytes::store_i32(settings.data(), kOrgCodePageAt, static_cast<int32_t>(GetACP()));
    LibraryHost().RequestReadOrgSettings(settings.data());
    return bytes::load_i32(settings.data(), kOrgCodePageAt);
}
