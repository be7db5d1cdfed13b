// The import's key map and session state, and numbered names of added records.
#include "app/repository/import_key_map.h"

#include "platform/win32/test_reset.h"

#include <algorithm>

namespace {

// Keeps the pairings of an import in a plain list that is searched from the front, so for one code
// and old key the entry added first answers, even when later entries differ. One session object,
// built on first use, holds the map and the rest of the import's state. A reset assigns a fresh
// value to that same object, so references taken from Import() stay valid.
constexpr size_t kImportNameChars = 35;

ImportSession& ImportSessionInstance() {
    static ImportSession session;
    return session;
}
const win32::ResetRegistration kResetImportSession(ResetImportSession);

}  // namespace

bool ImportKeyMap::add(int32_t code, int32_t oldKey, int32_t newKey, int32_t added) {
    for (const KeyMapEntry& e : entries_)
        if (e.code == code && e.oldKey == oldKey && e.newKey == newKey && e.added == added) return false;
    entries_.push_back({code, oldKey, newKey, added});
    return true;
}

int32_t ImportKeyMap::lookUp(int32_t code, int32_t oldKey, int32_t* newKey) const {
    for (const KeyMapEntry& e : entries_) {
        if (e.code == code && e.oldKey == oldKey) {
            *newKey = e.newKey;
            return 1;
        }
    }
    *newKey = 0;
    return 0;
}

int32_t ImportKeyMap::addedFlag(int32_t code, int32_t oldKey) const {
    for (const KeyMapEntry& e : entries_)
        if (e.code == code && e.oldKey == oldKey) return e.added;
    return 0;
}

ImportSession& Import() { return ImportSessionInstance(); }

void ResetImportSession() { ImportSessionInstance() = ImportSession{}; }

std::string AppendNumberSuffix(const std::string& name, int32_t number) {
    const std::string suffix = "~" + std::to_string(number);
    std::string kept = name.substr(0, std::min(name.size(), kImportNameChars));
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    // A name of 35 characters with number 12: the suffix "~12" takes 3, 35 + 3 is over 35, so the
    // name is cut to 32.
    if (kept.size() + suffix.size() > kImportNameChars) kept.resize(kImportNameChars - std::min(suffix.size(), kImportNameChars));
    return kept + suffix;
}
