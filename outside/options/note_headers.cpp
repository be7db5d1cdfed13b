// The notes section headers of Options: the store in the settings folder and the entry that hands a
// stored header to the caller, leaving the caller's default where none is stored.
#include "outside/options/note_header_store.h"
#include "outside/options/options.h"

#include "platform/win32/profile.h"

#include <cstring>

namespace {

constexpr char kFile[] = "options.ini";
constexpr char kSection[] = "Notes Headers";

std::string Key(int32_t section) { return "Section" + std::to_string(section); }

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

namespace note_headers {

std::string Stored(int32_t section) {
    if (section < 0 || section >= kSections) return {};
    char text[kMaxChars + 1] = {};
    GetPrivateProfileStringA(kSection, Key(section).c_str(), "", text, sizeof text, kFile);
    return Trimmed(text);
}

void Store(int32_t section, const std::string& header) {
    if (section < 0 || section >= kSections) return;
    const std::string text = Trimmed(Trimmed(header).substr(0, kMaxChars));
    WritePrivateProfileStringA(kSection, Key(section).c_str(), text.empty() ? nullptr : text.c_str(), kFile);
}

}  // namespace note_headers

extern "C" int32_t Get_note_header(int32_t section, char* text, HWND) {
    if (text == nullptr) return 1;
    const std::string stored = note_headers::Stored(section);
    if (!stored.empty()) std::memcpy(text, stored.c_str(), stored.size() + 1);
    return 0;
}
