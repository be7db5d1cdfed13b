// Reads the message catalogue's source file: one message a line, its number and its text in
// double quotes ("\"", "\\", "\n", "\r" and "\t" escaped), blank lines and "#" comments ignored.
// A line that starts with "menu " holds a menu help text of the help bar instead (its number is
// the menu help id; at most 93 characters).
// Texts are turned from UTF-8 into code page 1252, the form the catalogue stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sysfiles {

struct CatalogueMessage {
    int32_t number;
    std::string text;  // code page 1252
    bool menuHelp = false;
};

// 0 and the messages in file order, or 1 with `error` naming the line and the fault.
int ParseMessageSource(std::string_view source, std::vector<CatalogueMessage>& messages, std::string& error);

}  // namespace sysfiles
