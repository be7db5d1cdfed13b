// Data structures from a description. Namesakes of another data type get a "~n" suffix; the
// integration library names new fields and members and gives new structures their default verbs
// (table 117). The containment walk keeps a visited set, so stored records that form a cycle end
// the walk instead of running it forever.
#include "app/repository/data_structures.h"

#include "app/documents/default_names.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDataFields = 58;
constexpr int32_t kMembers = 59;
constexpr int32_t kProcedures = 78;
constexpr int32_t kVerbs = 117;
constexpr size_t kVerbBytes = 120;
constexpr int32_t kDataFieldBytes = 348;
constexpr int32_t kMemberBytes = 222;
constexpr int32_t kProcedureBytes = 102;
constexpr int32_t kEntryBytes = 80;
constexpr int32_t kNameBytes = 36;
constexpr uint8_t kStructureType = 4;

// The key of a data field named `name` (padded) of the type, counting namesakes of other types.
int32_t FindNamed(const std::string& name, uint8_t type, int32_t* others) {
    std::vector<std::vector<uint8_t>> found;
    char key[kNameBytes] = {};
    bytes::store_padded(key, 0, kNameBytes, name);
    if (FindRecords(kDataFields, 1, key, found) != repo_status::Ok) return 0;
    for (const auto& r : found) {
        if (r[40] == type) return bytes::load_i32(r.data(), 0);
        ++*others;
    }
    return 0;
}

bool IsContained(int32_t x, int32_t s, std::set<int32_t>& seen) {
    if (!seen.insert(x).second) return false;
    RepoTableLock open(kMembers, 2);
    std::vector<std::vector<uint8_t>> found;
    if (FindRecords(kMembers, 2, &x, found) != repo_status::Ok) return false;
    for (const auto& r : found) {
        int32_t c = bytes::load_i32(r.data(), 4);
        if (c == x) return false;
        if (c == s || IsContained(c, s, seen)) return true;
    }
    return false;
}

}  // namespace

void AddDefaultVerbs(int32_t dataField) {
    RepoTableLock verbs(kVerbs, 3);
    const int32_t first = NextRepoKey(kVerbs);
    int32_t count = 0;
    HGLOBAL block = CreateFieldDefaultVerbsRecs(dataField, &count);
    auto* records = static_cast<uint8_t*>(GlobalLock(block));
    const size_t room = records != nullptr ? GlobalSize(block) / kVerbBytes : 0;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < room; ++i) {
        uint8_t* verb = records + static_cast<size_t>(i) * kVerbBytes;
        bytes::store_i32(verb, 0, first + i);
        WriteRepoRecord(repo_write::Add, kVerbs, verb);
    }
    WriteRepoTableBack(kVerbs);
    if (records != nullptr) GlobalUnlock(block);
    if (block != 0) GlobalFree(block);
}

int32_t FindOrAddDataField(uint8_t* record) {
    std::string name = bytes::load_trimmed(record, 4, kNameBytes);
    bytes::store_padded(record, 4, kNameBytes, name);
    RepoTableLock byKey(kDataFields, 0);
    RepoTableLock byName(kDataFields, 1);
    uint8_t type = record[40];
    int32_t others = 0;
    int32_t key = FindNamed(name, type, &others);
    for (int32_t n = 1; key == 0 && others > 0; ++n) {
        int32_t otherTypes = 0;
        key = FindNamed(name + "~" + std::to_string(n), type, &otherTypes);
        if (key != 0 || otherTypes == 0) break;
        ++others;
    }
    if (key == 0) {
        key = NextRepoKey(kDataFields);
        bytes::store_i32(record, 0, key);
        if (others != 0) {
            std::string suffixed = name + "~" + std::to_string(others);
            if (suffixed.size() <= kNameBytes - 1) bytes::store_padded(record, 4, kNameBytes, suffixed);
        }
        char identifier[kNameBytes] = {};
        DefaultNameFrom(bytes::load_trimmed(record, 4, kNameBytes).c_str(), identifier);
        std::memcpy(record + 126, identifier, kNameBytes);
        Write_jy(record);
        if (record[40] == kStructureType && record[121] == 0) AddDefaultVerbs(key);
        WriteRepoRecord(repo_write::Add, kDataFields, record);
    }
    WriteRepoRecord(repo_write::WriteBack, kDataFields, record);
    return key;
}

int32_t IsStructureContainedIn(int32_t dataField, int32_t structure) {
    std::set<int32_t> seen;
    return IsContained(dataField, structure, seen) ? 1 : 0;
}

int32_t CreateDataStructure(const uint8_t* description) {
    int32_t count = bytes::load_i32(description, 36);
    HGLOBAL members = bytes::load_u32(description, 40);
    if (count <= 0) return 0;
    RepoTableLock membersByKey(kMembers, 0);
    RepoTableLock membersByStructure(kMembers, 1);
    RepoTableLock fieldsByKey(kDataFields, 0);
    RepoTableLock fieldsByName(kDataFields, 1);
    uint8_t structure[kDataFieldBytes] = {};
    std::memcpy(structure + 4, description, kNameBytes - 1);
    structure[40] = kStructureType;
    int32_t s = FindOrAddDataField(structure);
    std::vector<std::vector<uint8_t>> existing;
    int32_t status = 0;
    if (FindRecords(kMembers, 1, &s, existing) != repo_status::Ok) {
        const uint8_t* entries = static_cast<const uint8_t*>(GlobalLock(members));
        size_t room = entries != nullptr ? GlobalSize(members) / kEntryBytes : 0;
        for (int32_t i = 0; i < count && static_cast<size_t>(i) < room; ++i) {
            const uint8_t* e = entries + static_cast<size_t>(i) * kEntryBytes;
            uint8_t field[kDataFieldBytes] = {};
            field[40] = e[36];
            bytes::store_i32(field, 113, bytes::load_i32(e, 76));
            std::memcpy(field + 4, e[36] == kStructureType ? e + 40 : e, kNameBytes - 1);
            int32_t m = FindOrAddDataField(field);
            uint8_t member[kMemberBytes] = {};
            bytes::store_i32(member, 0, NextRepoKey(kMembers));
            bytes::store_i32(member, 4, s);
            bytes::store_i32(member, 8, m);
            bytes::store_i32(member, 12, i);
            std::memcpy(member + 17, e, kNameBytes - 1);
            WriteStructJyName(member);
            if (IsStructureContainedIn(s, m) == 0) status = WriteRepoRecord(repo_write::Add, kMembers, member);
        }
        if (entries != nullptr) GlobalUnlock(members);
    }
    GlobalFree(members);
    WriteRepoTableBack(kMembers);
    WriteRepoTableBack(kDataFields);
    return status;
}

int32_t AddTable78Record(const uint8_t* unit, int32_t writeBack) {
    uint8_t record[kProcedureBytes] = {};
    bytes::store_i32(record, 0, NextRepoKey(kProcedures));
    std::memcpy(record + 4, unit + 4, kNameBytes);
    record[40] = 2;
    bytes::store_i32(record, 72, bytes::load_i32(unit, 0));
    int32_t status = WriteRepoRecord(repo_write::Add, kProcedures, record);
    if (writeBack != 0) WriteRepoRecord(repo_write::WriteBack, kProcedures, record);
    return status;
}
