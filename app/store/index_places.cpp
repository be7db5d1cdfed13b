// Index places of the tables. In-memory indexes live as long as their table's records; file indexes
// own their image and survive closing the table. Every in-memory index of a loaded table holds
// exactly the table's live slots.
#include "app/store/index_places.h"

#include "app/store/record_store.h"
#include "app/store/repo_state.h"

#include <cstring>

namespace {

// Finds, opens, drops and rebuilds the indexes kept in each table's places in the server state.
// Opening first looks for an index of the same offset, length and kind, and otherwise builds one
// that enters an empty place only after its build succeeded, so a failed open leaves the places as
// they were. In-memory indexes are built from the locked records and then follow single slots
// through insert and remove; file indexes are replaced whole over a new image. The pointers handed
// out belong to the places and end when that index is dropped or replaced.
RepoIndexPlaces* PlacesOf(int32_t table) {
    auto& s = RepoServer();
    if (table < 0 || static_cast<size_t>(table) >= s.indexes.size()) return nullptr;
    return &s.indexes[static_cast<size_t>(table)];
}

// The place holding an index with this identity, or else the first empty one; -1 when neither.
int FindPlace(RepoIndexPlaces& places, const RepoFieldDesc& field, RepoIndexKind kind, bool& reused) {
    reused = false;
    for (int i = 0; i < kRepoIndexPlaces; ++i) {
        if (places[i] && places[i]->matches(field.offset, field.length, kind)) {
            reused = true;
            return i;
        }
    }
    // Empty places are tried only after the whole array was searched. When place 0 was emptied by
    // a drop and the match sits in place 1, a single pass would return 0 and a second index with
    // the same identity would be built.
    for (int i = 0; i < kRepoIndexPlaces; ++i)
        if (!places[i]) return i;
    return -1;
}

// A new in-memory index built over the table's records; null when memory fails.
std::unique_ptr<RepoIndex> BuildMemoryIndex(int32_t table, const RepoFieldDesc& field) {
    // Null stands for every failure, a table that is not loaded included, so callers that report
    // 13 for it test for a loaded table first or accept 13 for that case too.
    RepoTableEntry* t = FindRepoTable(table);
    if (!t || !t->loaded()) return nullptr;
    RecordsLock lock(t->records);
    if (!lock.get()) return nullptr;
    auto index = std::make_unique<RepoIndex>(table, field, RepoIndexKind::Memory, t->recordSize);
    // Slots on the free list starting at freeHead hold no record, so they are marked here and the
    // build is told to expect liveCount entries among slotCount slots.
    std::vector<bool> isFree = FreeSlotMap(t->freeHead, lock.get(), t->slotCount, t->recordSize, true);
    if (index->build(lock.get(), t->slotCount, isFree, t->liveCount) != 0) return nullptr;
    return index;
}

// A new file index over `image` (count records of the table's size).
std::unique_ptr<RepoIndex> BuildFileIndex(int32_t table, const RepoFieldDesc& field, std::vector<uint8_t> image,
                                          int32_t count) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t) return nullptr;
    auto index = std::make_unique<RepoIndex>(table, field, RepoIndexKind::File, t->recordSize);
    // The image moves into the index before the build, so the index is built over the memory it
    // keeps. An image holds live records only, hence the empty free map and the same count for
    // slots and live records.
    index->image() = std::move(image);
    index->setImageCount(count);
    if (index->build(index->image().data(), count, {}, count) != 0) return nullptr;
    return index;
}

}  // namespace

RepoIndex* FindIndexOnField(int32_t table, int32_t field, RepoIndexKind kind) {
    const RepoFieldDesc* desc = FindRepoField(table, field);
    RepoIndexPlaces* places = PlacesOf(table);
    if (!desc || !places) return nullptr;
    for (auto& index : *places)
        if (index && index->matches(desc->offset, desc->length, kind)) return index.get();
    return nullptr;
}

// First means lowest place, not oldest: a later index can take a low place that a drop has
// emptied.
RepoIndex* FirstFileIndex(int32_t table) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return nullptr;
    for (auto& index : *places)
        if (index && index->kind() == RepoIndexKind::File) return index.get();
    return nullptr;
}

RepoIndex* FirstMemoryIndex(int32_t table) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return nullptr;
    for (auto& index : *places)
        if (index && index->kind() == RepoIndexKind::Memory) return index.get();
    return nullptr;
}

// The order of the tests decides the answer: an unloaded table whose places are all taken by other
// indexes gives 17, not 1.
int OpenMemoryIndex(int32_t table, int32_t field, RepoIndex*& out) {
    out = nullptr;
    RepoTableEntry* t = FindRepoTable(table);
    const RepoFieldDesc* desc = FindRepoField(table, field);
    RepoIndexPlaces* places = PlacesOf(table);
    if (!t) return 1;
    if (!desc || !places) return 17;
    bool reused = false;
    int place = FindPlace(*places, *desc, RepoIndexKind::Memory, reused);
    if (place < 0) return 17;
    if (!t->loaded()) return 1;
    if (reused) {
        out = (*places)[place].get();
        return 0;
    }
    if (!RepoIndex::FieldFits(*desc, t->recordSize)) return 17;
    std::unique_ptr<RepoIndex> index = BuildMemoryIndex(table, *desc);
    if (!index) return 13;
    // The pointer is taken before the move empties `index`; the object itself stays where it is,
    // so the pointer remains good.
    out = index.get();
    (*places)[place] = std::move(index);
    return 0;
}

// The table need not be loaded, because the records come from its container file. An unknown table
// gives 17 here, where OpenMemoryIndex gives 1.
int OpenFileIndex(int32_t table, int32_t field, RepoIndex*& out) {
    out = nullptr;
    RepoTableEntry* t = FindRepoTable(table);
    const RepoFieldDesc* desc = FindRepoField(table, field);
    RepoIndexPlaces* places = PlacesOf(table);
    if (!t || !desc || !places) return 17;
    bool reused = false;
    int place = FindPlace(*places, *desc, RepoIndexKind::File, reused);
    if (place < 0) return 17;
    if (reused) {
        out = (*places)[place].get();
        return 0;
    }
    if (!RepoIndex::FieldFits(*desc, t->recordSize)) return 17;

    // The table's live records as its file holds them.
    ContainerPlace* container = ContainerOfKind(t->kind);
    int64_t bytes = RecordSpaceBytes(t->liveCount, t->recordSize);
    ContainerReader reader;
    // A negative size has to be refused before the resize, where the cast to size_t would turn it
    // into a huge one.
    if (!container || bytes < 0 || !OpenContainerOf(*container, reader)) return 30;
    std::vector<uint8_t> image;
    try {
        image.resize(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return 13;
    }
    if (!reader.read(t->fileOffset, image.data(), bytes)) return 30;
    std::unique_ptr<RepoIndex> index = BuildFileIndex(table, *desc, std::move(image), t->liveCount);
    if (!index) return 13;
    out = index.get();
    (*places)[place] = std::move(index);
    return 0;
}

void DropIndexOnField(int32_t table, int32_t field, RepoIndexKind kind) {
    const RepoFieldDesc* desc = FindRepoField(table, field);
    RepoIndexPlaces* places = PlacesOf(table);
    if (!desc || !places) return;
    // The loop goes on after a match, since RebuildAllIndexes can turn a file index and an
    // in-memory index on one field into two in-memory ones with the same identity.
    for (auto& index : *places)
        if (index && index->matches(desc->offset, desc->length, kind)) index.reset();
}

void DropIndexesOfKind(int32_t table, RepoIndexKind kind) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return;
    for (auto& index : *places)
        if (index && index->kind() == kind) index.reset();
}

void DropAllIndexes(int32_t table) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return;
    for (auto& index : *places)
        if (index) index.reset();
}

// A failure stops the walk: the places already passed hold new indexes, while the failing one and
// those after it keep their old ones.
int RebuildAllIndexes(int32_t table) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return 1;
    for (auto& index : *places) {
        if (!index) continue;
        // The field is described from the index itself, as a place does not tell which field
        // number it was opened with.
        RepoFieldDesc field{index->offset(), index->length(), index->type()};
        std::unique_ptr<RepoIndex> rebuilt = BuildMemoryIndex(table, field);
        if (!rebuilt) return 13;
        index = std::move(rebuilt);
    }
    return 0;
}

// Having nothing to refresh, be it no file index or a table that is not loaded, counts as success.
int RefreshFileIndexes(int32_t table) {
    RepoIndexPlaces* places = PlacesOf(table);
    RepoTableEntry* t = FindRepoTable(table);
    if (!places || !t || !t->loaded() || !FirstFileIndex(table)) return 0;
    RecordsLock lock(t->records);
    if (!lock.get()) return 13;
    std::vector<int32_t> live = LiveSlots(*t, lock.get(), false);
    const size_t size = static_cast<size_t>(t->recordSize);
    for (auto& index : *places) {
        if (!index || index->kind() != RepoIndexKind::File) continue;
        std::vector<uint8_t> image;
        try {
            image.resize(live.size() * size);
        } catch (const std::bad_alloc&) {
            return 13;
        }
        // The image closes the gaps between live slots. With 40-byte records and live slots 0, 2
        // and 5, the bytes at 0, 80 and 200 go to 0, 40 and 80, so a position in the image is not
        // a slot number.
        for (size_t i = 0; i < live.size(); ++i)
            std::memcpy(image.data() + i * size, lock.get() + static_cast<size_t>(live[i]) * size, size);
        RepoFieldDesc field{index->offset(), index->length(), index->type()};
        std::unique_ptr<RepoIndex> fresh =
            BuildFileIndex(table, field, std::move(image), static_cast<int32_t>(live.size()));
        if (!fresh) return 13;
        index = std::move(fresh);
    }
    return 0;
}

// File indexes are passed over; their images keep the old records until RefreshFileIndexes
// replaces them.
int InsertIntoMemoryIndexes(int32_t table, const uint8_t* records, int32_t slot) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return 0;
    for (size_t i = 0; i < places->size(); ++i) {
        auto& index = (*places)[i];
        if (!index || index->kind() != RepoIndexKind::Memory) continue;
        if (index->insert(records, slot) != 0) {
            // Leave every index as it was before this insert.
            for (size_t j = 0; j < i; ++j) {
                // Only places before the failing one are undone. If places 0 and 3 took the slot
                // and place 5 fails, it is removed from 0 and 3.
                auto& done = (*places)[j];
                if (done && done->kind() == RepoIndexKind::Memory) done->remove(records, slot);
            }
            return 13;
        }
    }
    return 0;
}

void RemoveFromMemoryIndexes(int32_t table, const uint8_t* records, int32_t slot) {
    RepoIndexPlaces* places = PlacesOf(table);
    if (!places) return;
    for (auto& index : *places)
        if (index && index->kind() == RepoIndexKind::Memory) index->remove(records, slot);
}
