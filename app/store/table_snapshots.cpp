// Working copies of a container. Indexes cannot be copied, so the copy keeps what each index place
// held and the restore builds them again over the restored records, in the same places.
#include "app/store/table_snapshots.h"

#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"

#include <cstring>
#include <new>

namespace {

// Sizes the buffer to the whole file and reads it from byte 0. A failed open, allocation or read
// gives false, and `out` may then already be resized, so callers must not use it.
bool ReadWholeContainer(const std::string& path, std::vector<uint8_t>& out) {
    ContainerReader reader;
    if (!reader.open(path)) return false;
    try {
        out.assign(static_cast<size_t>(reader.size()), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return reader.read(0, out.data(), reader.size());
}

// Builds the index of a place again over the table's restored records.
std::unique_ptr<RepoIndex> RebuildSnapshotIndex(int32_t table, const RepoTableEntry& t, const RepoIndexPlaceImage& p) {
    // Takes the field from the place's image, not from the table, so the index comes back on the
    // offset, length and type it had. Gives null when the build fails or the records cannot be
    // locked.
    RepoFieldDesc field{p.offset, p.length, p.type};
    auto index = std::make_unique<RepoIndex>(table, field, p.kind, t.recordSize);
    if (p.kind == RepoIndexKind::File) {
        // A file index is built over its own copy of the image, which must be in the index before
        // the build, since the build reads `index->image()`. It has no free slots: the map is
        // empty and the live count equals the image count.
        index->image() = p.image;
        index->setImageCount(p.imageCount);
        if (index->build(index->image().data(), p.imageCount, {}, p.imageCount) != 0) return nullptr;
        return index;
    }
    RecordsLock lock(t.records);
    if (!lock.get()) return nullptr;
    // A memory index must skip the slots on the free list, so the map is worked out from the
    // restored `freeHead` and `slotCount` first.
    std::vector<bool> isFree = FreeSlotMap(t.freeHead, lock.get(), t.slotCount, t.recordSize, false);
    if (index->build(lock.get(), t.slotCount, isFree, t.liveCount) != 0) return nullptr;
    return index;
}

}  // namespace

int TakeContainerSnapshot(char kind, RepoContainerSnapshot& out) {
    RepoServerState& s = RepoServer();
    ContainerPlace* place = ContainerOfKind(kind);
    // Clears an earlier copy, so `taken` is false until everything has been copied.
    out = RepoContainerSnapshot{};
    if (!place || !place->attached()) return 13;
    out.kind = kind;
    out.place = *place;
    // The held bytes go to `out.file` instead, so they are not kept twice.
    out.place.heldFile.clear();
    if (place->held)
        out.file = place->heldFile;
    else if (!ReadWholeContainer(place->path, out.file))
        return 13;
    try {
        for (size_t i = 0; i < s.tables.size(); ++i) {
            const RepoTableEntry& t = s.tables[i];
            if (t.kind != kind) continue;
            RepoTableImage image;
            image.table = static_cast<int32_t>(i);
            image.entry = t;
            // The handle still belongs to the live table. Left in the copy, it would be a second
            // reference to a block that the table may free or replace.
            image.entry.records = 0;
            image.loaded = t.loaded();
            if (image.loaded) {
                RecordsLock lock(t.records);
                if (!lock.get()) return 13;
                // Copies the whole allocation, not just the slots in use, so spare room in the
                // block is kept too.
                image.block.assign(lock.get(), lock.get() + GlobalSize(t.records));
            }
            if (i < s.indexes.size()) {
                for (int p = 0; p < kRepoIndexPlaces; ++p) {
                    const auto& index = s.indexes[i][static_cast<size_t>(p)];
                    if (!index) continue;
                    // `p` is kept with the description because empty places are skipped: indexes
                    // in places 0 and 3 give two entries, and the restore must put them back at 0
                    // and 3.
                    RepoIndexPlaceImage d{p, index->offset(), index->length(), index->type(), index->kind(), {}, 0};
                    if (index->kind() == RepoIndexKind::File) {
                        d.image = index->image();
                        d.imageCount = index->imageCount();
                    }
                    image.indexes.push_back(std::move(d));
                }
            }
            out.tables.push_back(std::move(image));
        }
    } catch (const std::bad_alloc&) {
        return 13;
    }
    // Set last, so a copy that failed halfway is refused by the restore.
    out.taken = true;
    return 0;
}

// Once the copy and its container are accepted, a failure no longer ends the restore: it sets the
// result to 13 and the remaining tables are still put back.
int RestoreContainerSnapshot(const RepoContainerSnapshot& snapshot) {
    if (!snapshot.taken) return 13;
    RepoServerState& s = RepoServer();
    ContainerPlace* place = ContainerOfKind(snapshot.kind);
    if (!place) return 13;
    int result = 0;
    const std::string& path = snapshot.place.path;
    *place = snapshot.place;
    if (place->held) {
        // A held container takes the bytes back and writes them when its hold ends.
        place->heldFile = snapshot.file;
        place->heldChanged = true;
    } else if (!WriteFileAtomically(path.c_str(), snapshot.file.data(), snapshot.file.size(), NewFileAccess::OwnerOnly)) {
        result = 13;
    }
    for (const RepoTableImage& image : snapshot.tables) {
        RepoTableEntry* t = FindRepoTable(image.table);
        if (!t) continue;
        // The indexes describe the records about to be freed, so they go first.
        DropAllIndexes(image.table);
        if (t->records) GlobalFree(t->records);
        *t = image.entry;
        // Stays 0 until a new block has been filled, so a failed allocation leaves no stale handle
        // behind.
        t->records = 0;
        if (image.loaded) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, image.block.size());
            void* p = block ? GlobalLock(block) : nullptr;
            if (!p) {
                if (block) GlobalFree(block);
                t->slotCount = 0;
                t->freeHead = 0;
                result = 13;
                continue;
            }
            std::memcpy(p, image.block.data(), image.block.size());
            GlobalUnlock(block);
            t->records = block;
        }
        if (static_cast<size_t>(image.table) >= s.indexes.size()) continue;
        for (const RepoIndexPlaceImage& description : image.indexes) {
            // A memory index needs records to be built over. A file index carries its own image
            // and so comes back for a closed table as well.
            if (description.kind == RepoIndexKind::Memory && !t->loaded()) continue;
            std::unique_ptr<RepoIndex> rebuilt = RebuildSnapshotIndex(image.table, *t, description);
            if (!rebuilt) {
                result = 13;
                continue;
            }
            s.indexes[static_cast<size_t>(image.table)][static_cast<size_t>(description.place)] = std::move(rebuilt);
        }
    }
    return result;
}
