#include "app/objectpages/host/element_keys.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <vector>

namespace {

// The first record with the key on the field, the table held for the read; false when missing.
bool ReadKeyedElementRecord(int32_t table, int32_t field, int32_t key, std::vector<uint8_t>& out) {
    const int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) return false;
    const bool found = FindFirstRecord(table, field, &key, out) == repo_status::Ok;
    ReleaseRepoTable(code, table, field);
    return found;
}

}  // namespace

int32_t ElementKindToItemCode(int32_t elementKind) {
    switch (elementKind) {
    case 4:
    case 19: return 11;
    case 5: return 10;
    case 6: return 1;
    case 8: return 8;
    case 12: return 9;
    case 15: return 27;
    default: return 2;
    }
}

int32_t GetElementObjectKey(int32_t elementKind, int32_t, int32_t elementKey) {
    std::vector<uint8_t> r;
    if (elementKind == 6) return ReadKeyedElementRecord(16, 0, elementKey, r) ? bytes::load_i32(r.data(), 4) : 0;
    if (!ReadKeyedElementRecord(15, 1, elementKey, r)) return 0;
    switch (elementKind) {
    case 4:
    case 19: return bytes::load_i32(r.data(), 273);
    // The whole 32-bit key: a single byte would name another record once keys pass 255.
    case 5: return bytes::load_i32(r.data(), 251);
    case 15: return bytes::load_i32(r.data(), 470);
    default: return bytes::load_i32(r.data(), 8);
    }
}
