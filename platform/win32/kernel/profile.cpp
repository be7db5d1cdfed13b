// Profile (INI) files: reading with Windows' rules (names without regard to case, values trimmed
// and unquoted, defaults, NUL-separated lists) and writing by rewriting the whole file atomically,
// every other line (comments, blank lines, unknown text) kept as it was. A file named without a
// folder lives in the settings folder, which stands for the Windows directory; WIN.INI is there too.
#include "platform/win32/profile.h"

#include "kernel/files_internal.h"
#include "kernel/profile_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/print.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kWinIni = "WIN.INI";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::mutex& profileMutex() {
    static std::mutex m;
    return m;
}

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The text of a file as lines, with what is needed to write it back the same way.
struct IniText {
    std::vector<std::string> lines;
    std::string newline = "\n";
    std::string bom;
};

IniText splitLines(const std::string& text) {
    IniText ini;
    std::string_view rest(text);
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        ini.bom = kByteOrderMark;
        rest.remove_prefix(kByteOrderMark.size());
    }
    if (rest.find("\r\n") != std::string_view::npos) ini.newline = "\r\n";
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ini.lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return ini;
}

std::string joinLines(const IniText& ini) {
    std::string out = ini.bom;
    for (const std::string& line : ini.lines) out += line + ini.newline;
    return out;
}

// "[name]" gives the name between the brackets, trimmed.
std::optional<std::string> sectionHeader(const std::string& line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    t.remove_prefix(1);
    size_t close = t.find(']');
    return std::string(trim(t.substr(0, close)));
}

// "key = value": both trimmed; comment lines (';') and lines without '=' are not entries.
bool entryLine(const std::string& line, std::string_view& key, std::string_view& value) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

// One pair of matching quotes around a value is not part of it.
std::string unquoteValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

// A file of the settings folder is read only as a file of its own, never through a link planted at
// its name, and written for the user alone.
bool inSettingsFolder(const std::string& path) { return win32::FolderOf(path) == SettingsFolder(); }

std::string profilePath(LPCSTR fileName) {
    std::string name = (fileName && *fileName) ? fileName : kWinIni;
    if (name.find_first_of("\\/:") == std::string::npos)
        return MapWindowsPath(win32::ToWindowsForm(SettingsFolder()) + "\\" + name);
    return MapWindowsPath(name);
}

// Calls f(sectionName, lineIndex) for every line, with the section the line belongs to ("" before
// the first header, and no call for the header lines themselves).
template <class F>
void forEachLine(const IniText& ini, F&& f) {
    std::optional<std::string> current;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        if (auto header = sectionHeader(ini.lines[i])) {
            current = *header;
            continue;
        }
        if (current) f(*current, i);
    }
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// What a read asks of a file, from one pass over its lines: the section names and each section's
// key names in file order, as first spelled, and each key's first value. Sections of one name
// (without regard to case) are one section.
struct ProfileIndex {
    struct Section {
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::string> values;  // by lower-case key
    };
    std::vector<std::string> sectionNames;
    std::unordered_map<std::string, Section> sections;  // by lower-case name

    const Section* find(std::string_view name) const {
        const auto it = sections.find(lowerAscii(name));
        return it == sections.end() ? nullptr : &it->second;
    }
};

ProfileIndex indexLines(const IniText& ini) {
    ProfileIndex index;
    ProfileIndex::Section* current = nullptr;
    for (const std::string& line : ini.lines) {
        if (auto header = sectionHeader(line)) {
            auto [it, added] = index.sections.try_emplace(lowerAscii(*header));
            if (added) index.sectionNames.push_back(*header);
            current = &it->second;
            continue;
        }
        std::string_view k, v;
        if (!current || !entryLine(line, k, v)) continue;
        if (current->values.try_emplace(lowerAscii(k), unquoteValue(v)).second) current->keys.emplace_back(k);
    }
    return index;
}

// Files read inside a read batch of this thread, each found and parsed once; a write drops its
// parsed copy. A file that could not be read is tried once too: the batch keeps the error it gave
// (a printer list asks a missing device-mode file for every field of every printer).
struct ProfileCache {
    std::unordered_map<std::string, std::string> paths;  // by the name the caller gave
    std::unordered_map<std::string, std::shared_ptr<const ProfileIndex>> indexes;  // by path
    std::unordered_map<std::string, DWORD> unreadable;  // by path: the last error its read set
};
thread_local ProfileCache* t_readBatch = nullptr;

std::string batchedProfilePath(LPCSTR fileName) {
    if (!t_readBatch) return profilePath(fileName);
    const std::string name = fileName ? fileName : "";
    const auto it = t_readBatch->paths.find(name);
    if (it != t_readBatch->paths.end()) return it->second;
    return t_readBatch->paths.emplace(name, profilePath(fileName)).first->second;
}

// The indexes of the files read last, with the text each was made from: a file read again with the
// same text is not split and indexed again, however it was changed in between. Under the profile
// mutex.
struct RecentIndexes {
    struct Entry {
        std::string path, text;
        std::shared_ptr<const ProfileIndex> index;
    };
    static constexpr size_t kEntries = 8;
    std::vector<Entry> entries;  // the most recent last

    std::shared_ptr<const ProfileIndex> find(const std::string& path, const std::string& text) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->path == path && it->text == text) return it->index;
        return nullptr;
    }
    void keep(const std::string& path, std::string text, std::shared_ptr<const ProfileIndex> index) {
        std::erase_if(entries, [&](const Entry& e) { return e.path == path; });
        if (entries.size() >= kEntries) entries.erase(entries.begin());
        entries.push_back(Entry{path, std::move(text), std::move(index)});
    }
};

RecentIndexes& recentIndexes() {
    static RecentIndexes recent;
    return recent;
}

// The file's index; an unreadable or missing file reads as empty with the last error set (and is
// read again the next time, outside a batch). Under the profile mutex.
std::shared_ptr<const ProfileIndex> indexForReading(LPCSTR fileName) {
    const std::string path = batchedProfilePath(fileName);
    if (t_readBatch) {
        const auto it = t_readBatch->indexes.find(path);
        if (it != t_readBatch->indexes.end()) {
            const auto failed = t_readBatch->unreadable.find(path);
            if (failed != t_readBatch->unreadable.end()) SetLastError(failed->second);
            return it->second;
        }
    }
    // Read into room kept from one call to the next: most reads find a text already indexed.
    static std::string text;
    const bool read = win32::ReadWholeFile(path, text, !inSettingsFolder(path));
    if (!read) win32::SetLastErrorFromErrno(path);
    std::shared_ptr<const ProfileIndex> index = read ? recentIndexes().find(path, text) : nullptr;
    if (!index) {
        index = std::make_shared<const ProfileIndex>(indexLines(splitLines(text)));
        if (read) recentIndexes().keep(path, text, index);
    }
    if (t_readBatch) {
        t_readBatch->indexes.emplace(path, index);
        if (!read) t_readBatch->unreadable.emplace(path, GetLastError());
    }
    return index;
}

std::optional<std::string> findValue(const ProfileIndex& index, std::string_view section, std::string_view key) {
    const ProfileIndex::Section* s = index.find(section);
    if (!s) return std::nullopt;
    const auto it = s->values.find(lowerAscii(key));
    if (it == s->values.end()) return std::nullopt;
    return it->second;
}

DWORD copyString(std::string_view text, LPSTR buffer, DWORD size) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Each name NUL-terminated and a second NUL at the end. When the buffer is too small the last name
// that fits is cut, two NULs end the buffer, and size - 2 is returned.
DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const std::string& name : names) {
        if (pos + name.size() + 2 > size) {
            // The names before may have filled the buffer up to its last byte already.
            const size_t room = pos < size - 2u ? size - 2u - pos : 0;
            size_t n = std::min(name.size(), room);
            std::memcpy(buffer + pos, name.data(), n);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    if (pos == 0) buffer[1] = '\0';
    return static_cast<DWORD>(pos);
}

// A name or text that would change the file's structure (a line break, a bracket closing a
// section name, an '=' in a key) is refused rather than written.
bool safeText(LPCSTR text) { return !text || !std::strpbrk(text, "\r\n"); }

bool safeSection(std::string_view section) { return section.find(']') == std::string_view::npos; }

bool safeKey(std::string_view key) {
    return !key.empty() && key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

// The index after the last non-blank line of the first section named `section`, or npos.
size_t endOfSection(const IniText& ini, std::string_view section) {
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        auto header = sectionHeader(ini.lines[i]);
        if (!header || !win32::EqualsNoCase(*header, section)) continue;
        size_t end = i + 1;
        for (size_t j = i + 1; j < ini.lines.size() && !sectionHeader(ini.lines[j]); ++j)
            if (!trim(ini.lines[j]).empty()) end = j + 1;
        return end;
    }
    return std::string::npos;
}

void removeSection(IniText& ini, std::string_view section) {
    std::vector<std::string> kept;
    bool dropping = false;
    for (std::string& line : ini.lines) {
        if (auto header = sectionHeader(line)) dropping = win32::EqualsNoCase(*header, section);
        if (!dropping) kept.push_back(std::move(line));
    }
    ini.lines = std::move(kept);
}

void removeKey(IniText& ini, std::string_view section, std::string_view key) {
    std::vector<bool> drop(ini.lines.size(), false);
    forEachLine(ini, [&](const std::string& name, size_t i) {
        std::string_view k, v;
        if (win32::EqualsNoCase(name, section) && entryLine(ini.lines[i], k, v) && win32::EqualsNoCase(k, key))
            drop[i] = true;
    });
    std::vector<std::string> kept;
    for (size_t i = 0; i < ini.lines.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(ini.lines[i]));
    ini.lines = std::move(kept);
}

void setKey(IniText& ini, const std::string& section, const std::string& key, const std::string& text) {
    bool done = false;
    forEachLine(ini, [&](const std::string& name, size_t i) {
        std::string_view k, v;
        if (done || !win32::EqualsNoCase(name, section) || !entryLine(ini.lines[i], k, v) ||
            !win32::EqualsNoCase(k, key))
            return;
        ini.lines[i] = std::string(k) + "=" + text;  // the key keeps its spelling in the file
        done = true;
    });
    if (done) return;
    size_t end = endOfSection(ini, section);
    if (end != std::string::npos) {
        ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(end), key + "=" + text);
        return;
    }
    if (!ini.lines.empty() && !trim(ini.lines.back()).empty()) ini.lines.emplace_back();
    ini.lines.push_back("[" + section + "]");
    ini.lines.push_back(key + "=" + text);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    if (!buffer || size == 0) return 0;
    std::lock_guard<std::mutex> lock(profileMutex());
    const std::shared_ptr<const ProfileIndex> index = indexForReading(fileName);
    if (!section) return copyList(index->sectionNames, buffer, size);
    std::string_view wanted = trim(section);
    if (!key) {
        const ProfileIndex::Section* s = index->find(wanted);
        return copyList(s ? s->keys : std::vector<std::string>{}, buffer, size);
    }
    if (auto value = findValue(*index, wanted, trim(key))) return copyString(*value, buffer, size);
    // Trailing blanks of the default are not part of it.
    std::string_view fallback = defaultText ? std::string_view(defaultText) : std::string_view();
    size_t end = fallback.find_last_not_of(' ');
    fallback = end == std::string_view::npos ? std::string_view() : fallback.substr(0, end + 1);
    return copyString(fallback, buffer, size);
}

// A key found with an empty value gives the default too; otherwise the leading digits count (none
// give 0) and the result wraps to 32 bits.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    std::optional<std::string> value;
    {
        std::lock_guard<std::mutex> lock(profileMutex());
        value = findValue(*indexForReading(fileName), trim(section), trim(key));
    }
    if (!value || value->empty()) return static_cast<UINT>(defaultValue);
    std::string_view v = trim(*value);
    bool negative = false;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    UINT result = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        result = result * 10 + static_cast<UINT>(c - '0');
    }
    return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR fileName) {
    if (!section) {
        // All arguments null only asks to flush a cache that this layer does not keep.
        if (!key && !text) return FALSE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string sectionName(trim(section));
    std::string keyName(key ? trim(key) : std::string_view());
    if (!safeText(section) || !safeText(key) || !safeText(text) || !safeSection(sectionName) ||
        (key && !safeKey(keyName))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    std::lock_guard<std::mutex> lock(profileMutex());
    std::string path = profilePath(fileName);
    if (t_readBatch) {
        t_readBatch->indexes.erase(path);
        t_readBatch->unreadable.erase(path);
    }
    std::string before;
    const bool settings = inSettingsFolder(path);
    bool existed = win32::ReadWholeFile(path, before, !settings);
    // A link there holds no settings of the user's: the file written replaces it.
    if (!existed && errno != ENOENT && !(settings && errno == ELOOP)) {
        // A file that exists but cannot be read is never overwritten with a partial picture of it.
        win32::SetLastErrorFromErrno(path);
        return FALSE;
    }
    IniText ini = splitLines(before);
    if (!key) {
        removeSection(ini, sectionName);
    } else if (!text) {
        removeKey(ini, sectionName, keyName);
    } else {
        setKey(ini, sectionName, keyName, text);
    }
    std::string after = joinLines(ini);
    if (existed ? after == before : ini.lines.empty()) return TRUE;  // nothing to change
    return WriteFileAtomically(path.c_str(), after.data(), after.size(), settings ? NewFileAccess::OwnerOnly : NewFileAccess::Shared);
}

namespace {
win32::DeviceEntryResolver g_deviceEntryResolver = nullptr;
}  // namespace

win32::ProfileReadBatch::ProfileReadBatch() : owner_(t_readBatch == nullptr) {
    if (owner_) t_readBatch = new ProfileCache;
}

win32::ProfileReadBatch::~ProfileReadBatch() {
    if (!owner_) return;
    delete t_readBatch;
    t_readBatch = nullptr;
}

std::vector<std::pair<std::string, std::string>> win32::ProfileSectionEntries(const char* section, const char* fileName) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::lock_guard<std::mutex> lock(profileMutex());
    const std::shared_ptr<const ProfileIndex> index = indexForReading(fileName);
    const ProfileIndex::Section* s = index->find(trim(section ? section : ""));
    if (!s) return entries;
    entries.reserve(s->keys.size());
    for (const std::string& key : s->keys) entries.emplace_back(key, s->values.at(lowerAscii(key)));
    return entries;
}

void win32::SetDeviceEntryResolver(DeviceEntryResolver resolver) { g_deviceEntryResolver = resolver; }

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size) {
    // ---- printing: the entry names a printer that exists; without one, the built-in PDF printer ----
    if (section && key && win32::EqualsNoCase(section, "windows") && win32::EqualsNoCase(key, "device")) {
        char stored[1024];
        const char* absent = "\x01";
        GetPrivateProfileStringA(section, key, absent, stored, sizeof stored, kWinIni);
        bool present = std::strcmp(stored, absent) != 0;
        std::string entry = g_deviceEntryResolver ? g_deviceEntryResolver(present ? stored : "", present)
                                                  : std::string(present ? stored : BUILTIN_PRINTER_ENTRY);
        if (!buffer || size == 0) return 0;
        size_t n = std::min<size_t>(entry.size(), size - 1);
        std::memcpy(buffer, entry.data(), n);
        buffer[n] = '\0';
        return static_cast<DWORD>(n);
    }
    return GetPrivateProfileStringA(section, key, defaultText, buffer, size, kWinIni);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text) {
    return WritePrivateProfileStringA(section, key, text, kWinIni);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, int defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, kWinIni);
}

// The settings folder in Windows form (backslashes), so "\NAME.INI" appended to it maps back.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return win32::CopyTextOut(win32::ToWindowsForm(SettingsFolder()), buffer, size);
}
