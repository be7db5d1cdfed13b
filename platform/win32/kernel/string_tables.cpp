// String tables: each module registers its texts by id, and LoadString finds them by instance and
// id (instance 0 searches every table, the first registered holding the id wins). Texts are copied
// at registration and never change afterwards, so a view handed out stays valid until the reset;
// a repeated registration of the same instance and id keeps the first text.
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct StringTableState {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::string> byInstance;  // key: instance << 32 | id
    std::unordered_map<UINT, const std::string*> anyInstance;
};

StringTableState& stringTableState() {
    static StringTableState s;
    return s;
}

uint64_t key(HINSTANCE instance, UINT id) { return (static_cast<uint64_t>(instance) << 32) | id; }

// String tables are resources registered once at start-up; test resets keep them.

// Caller holds the mutex.
const std::string* findString(StringTableState& s, HINSTANCE instance, UINT id) {
    if (instance == 0) {
        auto it = s.anyInstance.find(id);
        return it == s.anyInstance.end() ? nullptr : it->second;
    }
    auto it = s.byInstance.find(key(instance, id));
    return it == s.byInstance.end() ? nullptr : &it->second;
}

}  // namespace

void RegisterStringTable(HINSTANCE instance, const StringTableEntry* entries, size_t count) {
    if (!entries) return;
    StringTableState& s = stringTableState();
    std::lock_guard lock(s.mutex);
    for (size_t i = 0; i < count; ++i) {
        const StringTableEntry& e = entries[i];
        auto [it, added] = s.byInstance.try_emplace(key(instance, e.id), e.text ? e.text : "");
        if (added) s.anyInstance.try_emplace(e.id, &it->second);
    }
}

std::string_view FindStringResource(HINSTANCE instance, UINT id) {
    StringTableState& s = stringTableState();
    std::lock_guard lock(s.mutex);
    const std::string* text = findString(s, instance, id);
    return text ? std::string_view(*text) : std::string_view();
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    StringTableState& s = stringTableState();
    std::lock_guard lock(s.mutex);
    const std::string* text = findString(s, instance, id);
    if (!text) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    size_t n = std::min(text->size(), static_cast<size_t>(bufferMax - 1));
    std::memcpy(buffer, text->data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
