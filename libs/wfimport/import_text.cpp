#include "libs/wfimport/import_text.h"

#include <cctype>

#include "platform/win32/dbcs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kTrimLimit = 1500;
constexpr size_t kComponentNameWidth = 36;

// An index is read as a number: blanks around it, a sign, digits and a fraction after a point,
// which is cut off (2.5 gives 2). The KVL text is not localised, so the point is always '.'.
bool ReadIndex(const std::string& text, int32_t& value) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const std::string number = text.substr(first, text.find_last_not_of(' ') - first + 1);
    size_t at = (number[0] == '-' || number[0] == '+') ? 1 : 0;
    const size_t wholeFrom = at;
    while (at < number.size() && std::isdigit(static_cast<unsigned char>(number[at]))) ++at;
    const size_t wholeTo = at;
    size_t fraction = 0;
    if (at < number.size() && number[at] == '.')
        for (++at; at < number.size() && std::isdigit(static_cast<unsigned char>(number[at])); ++at) ++fraction;
    if (at != number.size() || (wholeTo == wholeFrom && fraction == 0)) return false;
    if (wholeTo == wholeFrom) {
        value = 0;
        return true;
    }
    errno = 0;
    const long whole = std::strtol(number.substr(0, wholeTo).c_str(), nullptr, 10);
    if (errno != 0 || whole < INT32_MIN || whole > INT32_MAX) return false;
    value = static_cast<int32_t>(whole);
    return true;
}

}  // namespace

void PadToWidth(char* field, const char* text, int32_t width) {
    if (width <= 0) return;
    const auto room = static_cast<size_t>(width - 1);
    const size_t used = WholeCharacterBytes(text, std::strlen(text), room);
    std::memcpy(field, text, used);
    std::memset(field + used, ' ', room - used);
    field[room] = '\0';
}

std::string PadToWidth(const std::string& text, int32_t width) {
    if (width <= 0) return {};
    std::vector<char> field(static_cast<size_t>(width));
    PadToWidth(field.data(), text.c_str(), width);
    return std::string(field.data());
}

int32_t ParsePathComponent(const std::string& component, char* name) {
    size_t open = component.find_first_of("[(");
    const std::string bare = component.substr(0, open);
    const size_t used = WholeCharacterBytes(bare.c_str(), bare.size(), kComponentNameWidth - 1);
    std::memcpy(name, bare.data(), used);
    name[used] = '\0';
    if (open == std::string::npos) return -1;
    // The closing bracket must stand on a character boundary, not inside a double-byte character.
    size_t i = open + 1;
    while (i < component.size() && component[i] != ']' && component[i] != ')')
        i += IsDBCSLeadByte(static_cast<BYTE>(component[i])) ? 2 : 1;
    if (i >= component.size()) return -1;
    int32_t value = -1;
    return ReadIndex(component.substr(open + 1, i - open - 1), value) ? value : -1;
}

std::vector<PathComponent> SplitMemberPath(const std::string& path) {
    std::vector<PathComponent> components;
    const size_t start = path.find_first_not_of(' ');
    if (start == std::string::npos) return components;
    size_t from = start;
    while (true) {
        const size_t dot = path.find('.', from);
        PathComponent component;
        component.index = ParsePathComponent(path.substr(from, dot == std::string::npos ? std::string::npos : dot - from),
                                             component.name);
        components.push_back(component);
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    return components;
}

std::string StripQuotes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\'') out += c;
    return out;
}

int32_t import_text::TrimBlanks(char* text, int32_t limit) {
    if (limit > kTrimLimit) return limit;
    const auto length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(limit < 0 ? 0 : limit)));
    int32_t begin = 0;
    while (begin < length && text[begin] == ' ') ++begin;
    int32_t end = length;
    while (end > begin && text[end - 1] == ' ') --end;
    std::memmove(text, text + begin, static_cast<size_t>(end - begin));
    text[end - begin] = '\0';
    return end - begin;
}

void TrimTrailingBlanks(std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
}

std::string TrimmedText(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
