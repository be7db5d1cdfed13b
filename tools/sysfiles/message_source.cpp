// Parser of the message catalogue's source file (format in message_source.h).
#include "tools/sysfiles/message_source.h"

#include "shared/records/system_records.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace sysfiles {
namespace {

// Code page 1252's characters 0x80..0x9F by Unicode value (0 where the code page has none).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool ToCp1252(char32_t c, char& out) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes one UTF-8 character at text[pos] and moves pos past it; false on a malformed sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& c) {
    unsigned char b = static_cast<unsigned char>(text[pos]);
    size_t extra;
    char32_t value;
    if (b < 0x80) {
        extra = 0;
        value = b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        value = b & 0x07;
    } else {
        return false;
    }
    if (extra > text.size() - pos - 1) return false;
    for (size_t i = 1; i <= extra; ++i) {
        unsigned char t = static_cast<unsigned char>(text[pos + i]);
        if ((t & 0xC0) != 0x80) return false;
        value = (value << 6) | (t & 0x3F);
    }
    pos += extra + 1;
    c = value;
    return true;
}

bool ParseLine(std::string_view line, CatalogueMessage& m, std::string& fault) {
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    skip_blanks();
    size_t start = i;
    if (i < line.size() && line[i] == '-') ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    std::string digits(line.substr(start, i - start));
    if (digits.empty() || digits == "-") {
        fault = "a message line starts with its number";
        return false;
    }
    errno = 0;
    long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        fault = "the number does not fit 32 bits";
        return false;
    }
    m.number = static_cast<int32_t>(value);
    size_t before_quote = i;
    skip_blanks();
    if (i == before_quote || i >= line.size() || line[i] != '"') {
        fault = "the number is followed by a blank and the text in double quotes";
        return false;
    }
    ++i;
    m.text.clear();
    bool closed = false;
    while (i < line.size()) {
        char ch = line[i];
        if (ch == '"') {
            closed = true;
            ++i;
            break;
        }
        if (ch == '\\') {
            if (i + 1 >= line.size()) break;
            char e = line[i + 1];
            char decoded = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '"' ? '"' : e == '\\' ? '\\' : 0;
            if (decoded == 0) {
                fault = std::string("unknown escape \\") + e;
                return false;
            }
            m.text += decoded;
            i += 2;
            continue;
        }
        char32_t c;
        if (!DecodeUtf8(line, i, c)) {
            fault = "the text is not valid UTF-8";
            return false;
        }
        char byte;
        if (!ToCp1252(c, byte)) {
            fault = "the text holds a character that code page 1252 lacks";
            return false;
        }
        m.text += byte;
    }
    if (!closed) {
        fault = "the text has no closing double quote";
        return false;
    }
    skip_blanks();
    if (i != line.size()) {
        fault = "something follows the closing double quote";
        return false;
    }
    if (m.menuHelp && m.text.size() > records::message_table::menu_help_text.width - 1) {
        fault = "the menu help text is longer than " + std::to_string(records::message_table::menu_help_text.width - 1) +
                " characters";
        return false;
    }
    if (m.text.size() > records::message_table::max_text_chars) {
        fault = "the text is longer than " + std::to_string(records::message_table::max_text_chars) + " characters";
        return false;
    }
    if (m.number == records::message_table::version_record_number) {
        fault = "number 9999 is the data-version record";
        return false;
    }
    return true;
}

}  // namespace

int ParseMessageSource(std::string_view source, std::vector<CatalogueMessage>& messages, std::string& error) {
    messages.clear();
    std::set<int32_t> seen;
    std::set<int32_t> seenMenuHelp;
    int line_number = 0;
    size_t pos = 0;
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_number;
        pos = end + 1;

        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        CatalogueMessage m{};
        std::string fault;
        constexpr std::string_view kMenuHelpPrefix = "menu ";
        if (line.substr(first, kMenuHelpPrefix.size()) == kMenuHelpPrefix) {
            m.menuHelp = true;
            line.remove_prefix(first + kMenuHelpPrefix.size());
        }
        if (!ParseLine(line, m, fault)) {
            error = "line " + std::to_string(line_number) + ": " + fault;
            return 1;
        }
        if (m.menuHelp) {
            if (!seenMenuHelp.insert(m.number).second) {
                error = "line " + std::to_string(line_number) + ": menu help " + std::to_string(m.number) + " appears twice";
                return 1;
            }
        } else if (!seen.insert(m.number).second) {
            error = "line " + std::to_string(line_number) + ": message " + std::to_string(m.number) + " appears twice";
            return 1;
        }
        messages.push_back(std::move(m));
    }
    return 0;
}

}  // namespace sysfiles
