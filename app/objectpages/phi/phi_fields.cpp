// Field records of phi uses and the default fields of phis.
#include "app/objectpages/phi/phi_fields.h"

#include "app/documents/process_slots.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/element_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kUseFieldTable = 62;
constexpr int32_t kDefaultFieldTable = 65;
constexpr int32_t kDefaultFieldSize = 24;
constexpr size_t kFieldOwnerAt = 4;
constexpr size_t kFieldDataFieldAt = 8;
constexpr size_t kFieldPositionAt = 12;
constexpr int32_t kFieldChangeKind = 21;

// The sort is stable, so records with equal positions keep the order in which they were found.
void SortByPosition(std::vector<std::vector<uint8_t>>& found) {
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return bytes::load_i32(a.data(), kFieldPositionAt) < bytes::load_i32(b.data(), kFieldPositionAt);
    });
}

}  // namespace

// Writes only the entries it counts and leaves the rest of the list as it was, unlike
// LoadPhiDefaultFields, which clears the whole block.
int32_t LoadPhiUseFields(int32_t useKey, uint8_t* list) {
    if (useKey == 0 || !list) return 0;
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kUseFieldTable, 1, useKey, found)) return 0;
    SortByPosition(found);
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(found.size()), kPhiFieldListEntries);
    for (int32_t i = 0; i < count; ++i) {
        // A longer record is cut to 44 bytes, and a shorter one leaves zeros at the end of its
        // entry because the entry is cleared first.
        const size_t width = std::min<size_t>(found[i].size(), kPhiFieldRecordSize);
        std::memset(list + i * kPhiFieldRecordSize, 0, kPhiFieldRecordSize);
        std::memcpy(list + i * kPhiFieldRecordSize, found[i].data(), width);
    }
    return count;
}

int32_t LoadPhiDefaultFields(int32_t phiKey, uint8_t* list) {
    if (!list) return 0;
    std::memset(list, 0, static_cast<size_t>(kPhiFieldListEntries) * kPhiFieldRecordSize);
    if (phiKey == 0) return 0;
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kDefaultFieldTable, 1, phiKey, found)) return 0;
    SortByPosition(found);
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(found.size()), kPhiFieldListEntries);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = list + i * kPhiFieldRecordSize;
        // The entry's key stays 0, which makes StorePhiUseFields treat it as a new record.
        bytes::store_i32(entry, kFieldDataFieldAt, bytes::load_i32(found[i].data(), kFieldDataFieldAt));
        // Positions are renumbered without gaps: stored positions 3, 7 and 9 become 0, 1 and 2.
        bytes::store_i32(entry, kFieldPositionAt, i);
    }
    return count;
}

// Works in two passes: the first settles which entries keep their key, the second writes them.
// Between the two, the stored records that are no longer listed are deleted.
int32_t StorePhiUseFields(int32_t useKey, uint8_t* list, int32_t count) {
    count = std::clamp(count, 0, kPhiFieldListEntries);
    std::vector<std::vector<uint8_t>> stored;
    if (!FindRecordsLocked(kUseFieldTable, 1, useKey, stored)) return repo_status::NotLoaded;
    // Returns a pointer into stored, which stays unchanged for the rest of the function; key 0
    // matches nothing.
    const auto storedRecord = [&](int32_t key) -> const std::vector<uint8_t>* {
        for (const auto& r : stored) {
            if (key != 0 && bytes::load_i32(r.data(), 0) == key) return &r;
        }
        return nullptr;
    };
    // An entry that came from another use (a use whose identity changed) is a new record of this
    // one: overwriting by its key would take the record from the other use.
    std::vector<int32_t> keep;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = list + i * kPhiFieldRecordSize;
        const int32_t key = bytes::load_i32(entry, 0);
        if (key != 0 && storedRecord(key)) keep.push_back(key);
        else bytes::store_i32(entry, 0, 0);
    }
    if (const int32_t status = DeleteRemovedPhiFields(useKey, keep.data(), static_cast<int32_t>(keep.size())))
        return status;
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = list + i * kPhiFieldRecordSize;
        bytes::store_i32(entry, kFieldOwnerAt, useKey);
        const int32_t key = bytes::load_i32(entry, 0);
        if (key != 0) {
            // The pointer can't be null here, since the first pass set every key without a stored
            // record to 0. The former data field comes from the copy read before this update.
            const int32_t former = bytes::load_i32(storedRecord(key)->data(), kFieldDataFieldAt);
            if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kUseFieldTable, entry)) return status;
            // Reported only after the write succeeded, and with the old key: changing data field
            // 17 to 23 reports 17.
            if (former != bytes::load_i32(entry, kFieldDataFieldAt)) AppendProcessChange(kFieldChangeKind, former);
            continue;
        }
        // The first free key is asked for once and then counted up, so three new entries starting
        // at 40 get 40, 41 and 42.
        if (next == 0) next = NextRepoKey(kUseFieldTable);
        if (next == 0) return repo_status::NoMemory;
        bytes::store_i32(entry, 0, next);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kUseFieldTable, entry)) {
            // Takes the unused key back, so the entry still counts as new if the list is stored
            // again. Entries added before it keep theirs.
            bytes::store_i32(entry, 0, 0);
            return status;
        }
        ++next;
    }
    return repo_status::Ok;
}

int32_t StorePhiDefaultFields(int32_t phiKey, const uint8_t* list, int32_t count) {
    count = std::clamp(count, 0, kPhiFieldListEntries);
    // Held over the whole loop, during which the keys are counted up from a single request.
    RepoTableLock defaults(kDefaultFieldTable, 0);
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = list + i * kPhiFieldRecordSize;
        if (next == 0) next = NextRepoKey(kDefaultFieldTable);
        if (next == 0) return repo_status::NoMemory;
        // Only the first 16 of the 24 bytes are filled; the others stay zero.
        uint8_t record[kDefaultFieldSize] = {};
        bytes::store_i32(record, 0, next);
        bytes::store_i32(record, 4, phiKey);
        bytes::store_i32(record, 8, bytes::load_i32(entry, kFieldDataFieldAt));
        bytes::store_i32(record, 12, bytes::load_i32(entry, kFieldPositionAt));
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kDefaultFieldTable, record)) return status;
        ++next;
    }
    // The table is written back once after all records are added, and not at all when there was
    // nothing to add.
    return count > 0 ? WriteRepoTableBack(kDefaultFieldTable) : repo_status::Ok;
}

namespace {
constexpr int32_t kDataFieldTable = 58;
constexpr size_t kDataFieldNameAt = 4;
constexpr size_t kDataFieldTypeAt = 40;
constexpr size_t kDataFieldKindAt = 121;
constexpr size_t kDataFieldLengthAt = 122;
constexpr size_t kDataFieldRecordSize = 348;

// Hands out a copy, so callers can go on reading it after the lookup has ended.
std::vector<uint8_t> DataFieldRecord(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kDataFieldTable, 0, key, found) || found.empty()) return {};
    return found.front();
}
}  // namespace

int32_t CountDataFields() {
    int32_t count = 0;
    RepoTableLock lock(kDataFieldTable, 0);
    if (lock.failed()) return 0;
    WalkTableInIndexOrder(kDataFieldTable, 0, [&](const uint8_t*) { ++count; });
    return count;
}

std::string GetDataFieldName(int32_t key) {
    const std::vector<uint8_t> r = DataFieldRecord(key);
    return r.empty() ? std::string() : bytes::load_trimmed(r.data(), kDataFieldNameAt, 36);
}

int32_t GetDataFieldTypeByKey(int32_t key) {
    const std::vector<uint8_t> r = DataFieldRecord(key);
    // -1 keeps a missing field apart from type 0, which is a valid type.
    return r.empty() ? -1 : r[kDataFieldTypeAt];
}

int32_t FillDataFieldPickList(PageGrid& grid, int32_t column) {
    // The blank entry is there from the start, so the list has at least one entry even when the
    // table can't be locked.
    std::vector<PageGridEntry> entries(1, PageGridEntry{0, " "});
    RepoTableLock lock(kDataFieldTable, 0);
    if (!lock.failed()) {
        WalkTableInIndexOrder(kDataFieldTable, 0, [&](const uint8_t* r) {
            if (r[kDataFieldKindAt] == 0) entries.push_back({bytes::load_i32(r, 0), bytes::load_trimmed(r, kDataFieldNameAt, 36)});
        });
    }
    // Counted before the entries are moved into the grid, after which the vector can no longer be
    // relied on for its size.
    const auto count = static_cast<int32_t>(entries.size());
    SetPageGridList(grid, column, std::move(entries));
    return count;
}

int32_t GetDataFieldTextLength(int32_t key) {
    const std::vector<uint8_t> r = DataFieldRecord(key);
    // The length takes four bytes at 122, so the record needs at least 126. This test comes first
    // and also covers the read of the type byte and the empty record of an unknown key.
    if (r.size() < kDataFieldLengthAt + 4 || r[kDataFieldTypeAt] != 0) return 0;
    return bytes::load_i32(r.data(), kDataFieldLengthAt);
}

void ReadDataFieldRecord(uint8_t* out, int32_t key) {
    // The buffer must hold 348 bytes. Clearing it first leaves zeros behind a shorter record as
    // well as for a missing one.
    std::memset(out, 0, kDataFieldRecordSize);
    const std::vector<uint8_t> r = DataFieldRecord(key);
    if (!r.empty()) std::memcpy(out, r.data(), std::min(r.size(), kDataFieldRecordSize));
}
