// The optional first line of the import text files that names their code page ("CODEPAGE 850"),
// and the organisation's code page it is checked against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A code-page line has 13 to 99 bytes before its line feed and, trimmed of blanks, begins with
// "CODEPAGE" followed by the number. The number, or none when `line` (without its line feed) is
// not such a line.
std::optional<int32_t> CodePageOfLine(const std::string& line);
// 1252 is read on any organisation; another code page only on an organisation that has it.
bool CodePageAccepted(int32_t codePage, int32_t organisationCodePage);
// The code page of the open organisation (offset 184 of the organisation settings record), asked
// of the library's host window; the active code page when no organisation is open.
int32_t HostOrganisationCodePage();

// Bytes read before a missing line feed shows the first line is not a code-page line.
constexpr size_t kCodePageLineLimit = 100;
