// Internal: where Options keeps the notes section headers the user configured: "options.ini"
// [Notes Headers], one key a section ("Section0" to "Section7"). A section without a key keeps the
// caller's own header.
#pragma once

#include <cstdint>
#include <string>

namespace note_headers {
// Every caller's buffer holds at least 32 bytes, so a stored header keeps 31 characters.
constexpr size_t kMaxChars = 31;
constexpr int32_t kSections = 8;

// The stored header of the section, empty when none is stored (or the section is out of range).
std::string Stored(int32_t section);
// Stores the header (cut to kMaxChars, blanks around it dropped); an empty one removes the key.
void Store(int32_t section, const std::string& header);
}  // namespace note_headers
