// The file text's way from the ANSI code page into the encoding its declaration names.
#pragma once

#include <string>

namespace domkeep {

// The ANSI text in the named encoding; a character the encoding lacks becomes a character reference
// ("&#8240;"). An encoding that has no converter leaves the bytes as they are.
std::string EncodeAnsiText(const std::string& ansi, const std::string& encoding);

}  // namespace domkeep
