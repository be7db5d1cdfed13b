// A small registry kept in the text file "registry.ini" in the settings folder. Each key is a
// section named by its full path, each value a line:
//     [HKEY_CURRENT_USER\Software\Maker\Program]
//     @=sz:"default value"
//     "Count"=dword:0000002a
//     "Bytes"=hex:01,ff,20
//     "Other"=hex(7):61,00,00
// Texts are quoted with C escapes (\\ \" \n \r \t \xHH). The file is read for every call (several
// programs of the suite share it) and rewritten atomically after every change; lines this code does
// not understand are kept with their key. Key handles remember the key's path, so a handle whose key
// was deleted answers ERROR_KEY_DELETED.
#include "platform/win32/profile.h"

#include "kernel/files_internal.h"
#include "kernel/handle_table.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr DWORD KEY_CREATE_SUB_KEY_RIGHT = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS_RIGHT = 0x0008;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct Root {
    HKEY handle;
    const char* name;
};
constexpr Root kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

struct Value {
    std::string name;  // "" is the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::string> otherLines;  // kept as found
    std::vector<std::unique_ptr<Key>> children;

    Key* child(std::string_view n) const {
        for (const auto& c : children)
            if (win32::EqualsNoCase(c->name, n)) return c.get();
        return nullptr;
    }
    Key* addChild(std::string_view n) {
        auto key = std::make_unique<Key>();
        key->name = n;
        Key* raw = key.get();
        auto before = [](const std::unique_ptr<Key>& k, const std::string& s) { return win32::LessNoCase(k->name, s); };
        auto at = std::lower_bound(children.begin(), children.end(), key->name, before);
        children.insert(at, std::move(key));
        return raw;
    }
    Value* value(std::string_view n) {
        for (Value& v : values)
            if (win32::EqualsNoCase(v.name, n)) return &v;
        return nullptr;
    }
    const Value* value(std::string_view n) const { return const_cast<Key*>(this)->value(n); }
};

using KeyPath = std::vector<std::string>;

// The whole store as read from the file.
struct Store {
    Key roots[std::size(kRoots)];
    std::vector<std::string> leadingLines;

    Key* find(size_t root, const KeyPath& path) {
        Key* k = &roots[root];
        for (const std::string& part : path) {
            k = k->child(part);
            if (!k) return nullptr;
        }
        return k;
    }
    Key* make(size_t root, const KeyPath& path, bool& created) {
        Key* k = &roots[root];
        created = false;
        for (const std::string& part : path) {
            Key* c = k->child(part);
            if (!c) {
                c = k->addChild(part);
                created = true;
            }
            k = c;
        }
        return k;
    }
};

// ---- text form -------------------------------------------------------------------------------

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at `pos` (which must hold the opening quote); moves pos past the closing one.
std::optional<std::string> readQuoted(std::string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    std::string out;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) return std::nullopt;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string hexBytes(const std::vector<BYTE>& data) {
    std::string out;
    char hex[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", data[i]);
        out += hex;
    }
    return out;
}

std::optional<std::vector<BYTE>> parseHexBytes(std::string_view s) {
    std::vector<BYTE> out;
    size_t i = 0;
    while (i < s.size()) {
        if (i + 1 >= s.size()) return std::nullopt;
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
        i += 2;
        if (i < s.size()) {
            if (s[i] != ',') return std::nullopt;
            ++i;
        }
    }
    return out;
}

std::string valueLine(const Value& v) {
    std::string line = v.name.empty() ? std::string("@") : quote(v.name);
    line += '=';
    if (v.type == REG_SZ) {
        // Stored with exactly one terminating NUL (RegSetValueExA makes it so).
        std::string text(v.data.begin(), v.data.end());
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return line + "sz:" + quote(text);
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "dword:%08x",
                      v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24));
        return line + hex;
    }
    if (v.type == REG_BINARY) return line + "hex:" + hexBytes(v.data);
    return line + "hex(" + std::to_string(v.type) + "):" + hexBytes(v.data);
}

std::optional<Value> parseValueLine(std::string_view line) {
    Value v;
    size_t pos = 0;
    if (line.substr(0, 1) == "@") {
        pos = 1;
    } else {
        auto name = readQuoted(line, pos);
        if (!name || name->empty()) return std::nullopt;
        v.name = *name;
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    std::string_view data = line.substr(pos + 1);
    if (data.substr(0, 3) == "sz:") {
        size_t p = 3;
        auto text = readQuoted(data, p);
        if (!text || p != data.size()) return std::nullopt;
        v.type = REG_SZ;
        v.data.assign(text->begin(), text->end());
        v.data.push_back(0);
        return v;
    }
    if (data.substr(0, 6) == "dword:") {
        std::string_view digits = data.substr(6);
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        DWORD n = 0;
        for (char c : digits) {
            int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            n = n * 16 + static_cast<DWORD>(d);
        }
        v.type = REG_DWORD;
        v.data = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                  static_cast<BYTE>(n >> 24)};
        return v;
    }
    std::string_view bytesPart;
    if (data.substr(0, 4) == "hex:") {
        v.type = REG_BINARY;
        bytesPart = data.substr(4);
    } else if (data.substr(0, 4) == "hex(") {
        size_t close = data.find("):");
        if (close == std::string_view::npos || close == 4) return std::nullopt;
        DWORD type = 0;
        for (char c : data.substr(4, close - 4)) {
            if (c < '0' || c > '9') return std::nullopt;
            type = type * 10 + static_cast<DWORD>(c - '0');
        }
        v.type = type;
        bytesPart = data.substr(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = parseHexBytes(bytesPart);
    if (!bytes) return std::nullopt;
    v.data = std::move(*bytes);
    return v;
}

std::string storePath() { return MapWindowsPath(win32::ToWindowsForm(SettingsFolder()) + "\\registry.ini"); }

// Splits "A\B\\C\" into its names; empty names (doubled or outer backslashes) are skipped.
KeyPath splitKeyPath(std::string_view text) {
    KeyPath parts;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t next = text.find('\\', pos);
        if (next == std::string_view::npos) next = text.size();
        if (next > pos) parts.emplace_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

Store parseStore(const std::string& text) {
    Store store;
    Key* current = nullptr;
    std::vector<std::string>* other = &store.leadingLines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            KeyPath path = splitKeyPath(std::string_view(line).substr(1, line.size() - 2));
            current = nullptr;
            // A name with a zero byte is no key a call could name: its section stays text.
            const bool nameable = line.find('\0') == std::string::npos;
            for (size_t r = 0; nameable && !path.empty() && r < std::size(kRoots); ++r) {
                if (!win32::EqualsNoCase(path.front(), kRoots[r].name)) continue;
                bool created;
                current = store.make(r, KeyPath(path.begin() + 1, path.end()), created);
            }
            if (current) {
                other = &current->otherLines;
                continue;
            }
            other = &store.leadingLines;  // a section of no known root: kept as text
        } else if (current) {
            if (auto v = parseValueLine(line)) {
                if (Value* existing = current->value(v->name)) {
                    *existing = std::move(*v);
                } else {
                    current->values.push_back(std::move(*v));
                }
                continue;
            }
        }
        other->push_back(line);
    }
    return store;
}

// A key with subkeys and nothing of its own needs no section; nor does a root with nothing of its
// own, but a root's values are written under its name like any key's.
void writeKey(const Key& key, const std::string& path, std::string& out, bool root = false) {
    if (!key.values.empty() || !key.otherLines.empty() || (key.children.empty() && !root)) {
        out += "[" + path + "]\n";
        for (const Value& v : key.values) out += valueLine(v) + "\n";
        for (const std::string& line : key.otherLines) out += line + "\n";
        out += "\n";
    }
    for (const auto& child : key.children) writeKey(*child, path + "\\" + child->name, out);
}

std::string formatStore(const Store& store) {
    std::string out;
    for (const std::string& line : store.leadingLines) out += line + "\n";
    if (!out.empty()) out += "\n";
    for (size_t r = 0; r < std::size(kRoots); ++r) writeKey(store.roots[r], kRoots[r].name, out, true);
    return out;
}

// ---- handles and the call frame ---------------------------------------------------------------

struct OpenKey {
    size_t root = 0;
    KeyPath path;
    DWORD access = 0;
};

struct RegistryState {
    win32::HandleTable<OpenKey> keys{win32::HandleKind::Key};
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

RegistryState& registryState() {
    static RegistryState s;
    return s;
}

const win32::ResetRegistration kResetRegistry([] {
    std::lock_guard<std::mutex> lock(registryMutex());
    registryState().keys.clear();
});

// A handle resolved to its root and path: a predefined root or an open key.
std::optional<OpenKey> resolveHandle(HKEY key) {
    for (size_t r = 0; r < std::size(kRoots); ++r)
        if (kRoots[r].handle == key) return OpenKey{r, {}, KEY_ALL_ACCESS};
    if (OpenKey* k = registryState().keys.get(key)) return *k;
    return std::nullopt;
}

// The text of the store file, "" when there is none; false when it exists but cannot be read. A link
// at its name (planted in the settings folder) is not read through: it is no store, and a save
// replaces it.
bool readStoreText(const std::string& path, std::string& text) {
    if (win32::ReadWholeFile(path, text, false)) return true;
    if (errno == ELOOP) return true;
    struct stat st{};
    return ::lstat(path.c_str(), &st) != 0;  // missing is an empty store, unreadable is not
}

// Loads the store for one call that changes it; `ok` is false when the file exists but cannot be
// read.
Store loadStore(bool& ok) {
    std::string text;
    ok = readStoreText(storePath(), text);
    return ok ? parseStore(text) : Store{};
}

// The store a call only reads, as parsed from the file the last time: a file that holds the same
// text again, however it came to, is not parsed again. Null when the file cannot be read. Under
// the registry mutex.
struct ParsedStore {
    bool known = false;
    std::string path, text;
    Store store;
    std::string read;  // the text read now, in room kept from one call to the next
};

ParsedStore& lastParsedStore() {
    static ParsedStore parsed;
    return parsed;
}

Store* storeForReading() {
    const std::string path = storePath();
    ParsedStore& last = lastParsedStore();
    if (!readStoreText(path, last.read)) return nullptr;
    if (!last.known || last.path != path || last.text != last.read) {
        last.known = false;
        last.store = parseStore(last.read);
        last.path = path;
        last.text.swap(last.read);
        last.known = true;
    }
    return &last.store;
}

LONG saveStore(const Store& store) {
    std::string text = formatStore(store);
    std::string path = storePath();
    // The user's settings: for the user alone, whatever mode a file there had.
    if (WriteFileAtomically(path.c_str(), text.data(), text.size(), NewFileAccess::OwnerOnly)) return ERROR_SUCCESS;
    DWORD err = GetLastError();
    return static_cast<LONG>(err ? err : ERROR_ACCESS_DENIED);
}

LONG issueHandle(size_t root, KeyPath path, DWORD access, HKEY* result) {
    auto open = std::make_unique<OpenKey>();
    open->root = root;
    open->path = std::move(path);
    open->access = access;
    HKEY h = registryState().keys.add(std::move(open));
    if (!h) return static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY);
    *result = h;
    return ERROR_SUCCESS;
}

bool hasRight(const OpenKey& key, DWORD right) { return (key.access & right) == right; }

KeyPath joined(const KeyPath& a, const KeyPath& b) {
    KeyPath out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

LONG RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD, DWORD access, HKEY* result) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = 0;
    std::lock_guard<std::mutex> lock(registryMutex());
    auto base = resolveHandle(parent);
    if (!base) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    KeyPath path = joined(base->path, splitKeyPath(subKey ? subKey : ""));
    Store* store = storeForReading();
    if (!store) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    if (!store->find(base->root, path)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    return issueHandle(base->root, std::move(path), access, result);
}

LONG RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD, LPSTR, DWORD, DWORD access, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result || !subKey) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = 0;
    if (std::strpbrk(subKey, "\r\n")) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registryMutex());
    auto base = resolveHandle(parent);
    if (!base) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    KeyPath path = joined(base->path, splitKeyPath(subKey));
    bool ok;
    Store store = loadStore(ok);
    if (!ok) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    if (!base->path.empty() && !store.find(base->root, base->path)) return static_cast<LONG>(win32::ERROR_KEY_DELETED);
    bool created = false;
    store.make(base->root, path, created);
    if (created) {
        if (!hasRight(*base, KEY_CREATE_SUB_KEY_RIGHT)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
        if (LONG r = saveStore(store); r != ERROR_SUCCESS) return r;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return issueHandle(base->root, std::move(path), access, result);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registryMutex());
    auto open = resolveHandle(key);
    if (!open) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!hasRight(*open, KEY_QUERY_VALUE)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Store* store = storeForReading();
    if (!store) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    const Key* k = store->find(open->root, open->path);
    if (!k) return static_cast<LONG>(win32::ERROR_KEY_DELETED);
    const Value* v = k->value(name ? name : "");
    if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (type) *type = v->type;
    DWORD needed = static_cast<DWORD>(v->data.size());
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (needed) std::memcpy(data, v->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// A REG_SZ is kept as its text up to the first NUL plus one NUL, so a query always gives a
// terminated text whether or not the caller counted the terminator.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size > 0) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registryMutex());
    auto open = resolveHandle(key);
    if (!open) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!hasRight(*open, KEY_SET_VALUE)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    bool ok;
    Store store = loadStore(ok);
    if (!ok) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* k = store.find(open->root, open->path);
    if (!k) return static_cast<LONG>(win32::ERROR_KEY_DELETED);
    Value v;
    v.name = name ? name : "";
    v.type = type;
    if (type == REG_SZ) {
        const BYTE* end = size ? static_cast<const BYTE*>(std::memchr(data, 0, size)) : nullptr;
        v.data.assign(data, end ? end : data + size);
        v.data.push_back(0);
    } else if (size) {
        v.data.assign(data, data + size);
    }
    if (Value* existing = k->value(v.name)) {
        v.name = existing->name;  // the name keeps its first spelling
        *existing = std::move(v);
    } else {
        k->values.push_back(std::move(v));
    }
    return saveStore(store);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto open = resolveHandle(key);
    if (!open) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!hasRight(*open, KEY_SET_VALUE)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    bool ok;
    Store store = loadStore(ok);
    if (!ok) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* k = store.find(open->root, open->path);
    if (!k) return static_cast<LONG>(win32::ERROR_KEY_DELETED);
    std::string wanted = name ? name : "";
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Value& v) { return win32::EqualsNoCase(v.name, wanted); });
    if (it == k->values.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    k->values.erase(it);
    return saveStore(store);
}

// As on Windows, a key that still has subkeys is not deleted (ERROR_ACCESS_DENIED).
LONG RegDeleteKeyA(HKEY parent, LPCSTR subKey) {
    if (!subKey) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registryMutex());
    auto base = resolveHandle(parent);
    if (!base) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    KeyPath relative = splitKeyPath(subKey);
    if (relative.empty()) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    KeyPath path = joined(base->path, relative);
    bool ok;
    Store store = loadStore(ok);
    if (!ok) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* target = store.find(base->root, path);
    if (!target) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (!target->children.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* owner = store.find(base->root, KeyPath(path.begin(), path.end() - 1));
    auto& siblings = owner->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == target; }));
    return saveStore(store);
}

// Subkeys in case-insensitive order. nameSize: in, the buffer's characters; out, the name's length.
// A key class is never stored (classSize gets 0); the write time is the store file's.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, LPSTR keyClass, DWORD* classSize,
                   FILETIME* lastWrite) {
    if (!name || !nameSize) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registryMutex());
    auto open = resolveHandle(key);
    if (!open) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!hasRight(*open, KEY_ENUMERATE_SUB_KEYS_RIGHT)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Store* store = storeForReading();
    if (!store) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    const Key* k = store->find(open->root, open->path);
    if (!k) return static_cast<LONG>(win32::ERROR_KEY_DELETED);
    if (index >= k->children.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    const std::string& child = k->children[index]->name;
    if (child.size() >= *nameSize) return static_cast<LONG>(ERROR_MORE_DATA);
    std::memcpy(name, child.c_str(), child.size() + 1);
    *nameSize = static_cast<DWORD>(child.size());
    if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
    if (classSize) *classSize = 0;
    if (lastWrite) {
        struct stat st{};
        bool known = ::stat(storePath().c_str(), &st) == 0;
        *lastWrite = known ? win32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec) : FILETIME{};
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    std::lock_guard<std::mutex> lock(registryMutex());
    for (const Root& r : kRoots)
        if (r.handle == key) return ERROR_SUCCESS;
    if (!registryState().keys.remove(key)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    return ERROR_SUCCESS;
}
