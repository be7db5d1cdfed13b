// The repository index as a sorted array of slot numbers with binary search. Every slot carries the
// sequence number of its entry into the index, so records with equal keys keep their entry order and
// a given slot is found in logarithmic time; the array in the movable block is always current, as the
// callers that hold its handle read it after every write.
#include "app/store/repo_index.h"

#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr UINT kArrayFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

inline int FoldAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// Keeps an array locked for one operation.
class ArrayLock {
public:
    explicit ArrayLock(HGLOBAL h) : h_(h), p_(static_cast<int32_t*>(GlobalLock(h))) {}
    ~ArrayLock() {
        if (p_) GlobalUnlock(h_);
    }
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;
    int32_t* get() const { return p_; }

private:
    HGLOBAL h_;
    int32_t* p_;
};

}  // namespace

bool RepoIndex::FieldFits(const RepoFieldDesc& field, int32_t recordSize) {
    if (field.offset < 0 || field.length < 0 || field.length > kRepoMaxKeyBytes || recordSize <= 0) return false;
    int64_t end = static_cast<int64_t>(field.offset) + field.length;
    return end <= recordSize;
}

RepoIndex::RepoIndex(int32_t table, const RepoFieldDesc& field, RepoIndexKind kind, int32_t recordSize)
    : table_(table), offset_(field.offset), length_(field.length), type_(field.type), kind_(kind),
      recordSize_(recordSize) {}

RepoIndex::~RepoIndex() {
    if (array_) GlobalFree(array_);
}

size_t RepoIndex::memoryBytes() const {
    return static_cast<size_t>(capacity_) * sizeof(int32_t) + sequence_.capacity() * sizeof(uint32_t) +
           image_.capacity();
}

int RepoIndex::compareKeys(const uint8_t* a, const uint8_t* b) const {
    if (type_ == 1 && length_ >= 4) {
        int32_t x = bytes::load_i32(a, 0);
        int32_t y = bytes::load_i32(b, 0);
        return (x > y) - (x < y);
    }
    for (int32_t i = 0; i < length_; ++i) {
        int d = FoldAscii(a[i]) - FoldAscii(b[i]);
        if (d != 0) return d;
    }
    return 0;
}

int32_t RepoIndex::lowerBound(const int32_t* array, const uint8_t* records, const uint8_t* key,
                              uint32_t sequence) const {
    int32_t lo = 0;
    int32_t hi = count_;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t slot = array[mid];
        int c = compareKeys(keyOf(records, slot), key);
        bool below = c < 0 || (c == 0 && sequence_[static_cast<size_t>(slot)] < sequence);
        if (below)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int RepoIndex::build(const uint8_t* records, int32_t slotCount, const std::vector<bool>& isFree, int32_t liveCount) {
    std::vector<int32_t> slots;
    slots.reserve(static_cast<size_t>(std::max(liveCount, 0)));
    for (int32_t s = 0; s < slotCount; ++s)
        if (static_cast<size_t>(s) >= isFree.size() || !isFree[static_cast<size_t>(s)]) slots.push_back(s);

    sequence_.assign(static_cast<size_t>(slotCount), 0);
    for (size_t i = 0; i < slots.size(); ++i) sequence_[static_cast<size_t>(slots[i])] = static_cast<uint32_t>(i + 1);
    insertCount_ = static_cast<uint32_t>(slots.size());
    // Slot order is entry order, so a stable sort by key gives (key, sequence) order.
    sortByKey(slots, records);

    int64_t room = std::max<int64_t>(static_cast<int64_t>(liveCount) + 2, static_cast<int64_t>(slots.size()));
    if (room > std::numeric_limits<int32_t>::max() / 4) return 13;
    HGLOBAL array = array_ ? GlobalReAlloc(array_, static_cast<SIZE_T>(room) * 4, kArrayFlags)
                           : GlobalAlloc(kArrayFlags, static_cast<SIZE_T>(room) * 4);
    if (!array) return 13;
    array_ = array;
    capacity_ = static_cast<int32_t>(room);
    ArrayLock lock(array_);
    if (!lock.get()) return 13;
    std::memset(lock.get(), 0, static_cast<size_t>(room) * 4);
    if (!slots.empty()) std::memcpy(lock.get(), slots.data(), slots.size() * 4);
    count_ = static_cast<int32_t>(slots.size());
    return 0;
}

bool RepoIndex::growArray() {
    // Grows to capacity x 1.25 + 1 entries, cut to a whole number.
    int64_t room = static_cast<int64_t>(static_cast<double>(capacity_) * 1.25 + 1.0);
    if (room > std::numeric_limits<int32_t>::max() / 4) return false;
    HGLOBAL array = array_ ? GlobalReAlloc(array_, static_cast<SIZE_T>(room) * 4, kArrayFlags)
                           : GlobalAlloc(kArrayFlags, static_cast<SIZE_T>(room) * 4);
    if (!array) return false;
    array_ = array;
    capacity_ = static_cast<int32_t>(room);
    return true;
}

void RepoIndex::sortByKey(std::vector<int32_t>& slots, const uint8_t* records) const {
    // The keys are copied out first (integers as values, texts with their letters folded to upper
    // case), so the sort compares contiguous memory instead of reaching into every record.
    const size_t n = slots.size();
    if (type_ == 1 && length_ >= 4) {
        std::vector<std::pair<int32_t, int32_t>> keyed(n);
        for (size_t i = 0; i < n; ++i) keyed[i] = {bytes::load_i32(keyOf(records, slots[i]), 0), slots[i]};
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < n; ++i) slots[i] = keyed[i].second;
        return;
    }
    const size_t width = static_cast<size_t>(length_);
    std::vector<uint8_t> folded(n * width);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* key = keyOf(records, slots[i]);
        for (size_t b = 0; b < width; ++b) folded[i * width + b] = static_cast<uint8_t>(FoldAscii(key[b]));
    }
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::memcmp(&folded[a * width], &folded[b * width], width) < 0;
    });
    std::vector<int32_t> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = slots[order[i]];
    slots = std::move(sorted);
}

void RepoIndex::renumber(const int32_t* array) {
    for (int32_t i = 0; i < count_; ++i) sequence_[static_cast<size_t>(array[i])] = static_cast<uint32_t>(i + 1);
    insertCount_ = static_cast<uint32_t>(count_);
}

int RepoIndex::insert(const uint8_t* records, int32_t slot) {
    if (slot < 0) return 13;
    if (capacity_ <= count_ && !growArray()) return 13;
    if (static_cast<size_t>(slot) >= sequence_.size()) sequence_.resize(static_cast<size_t>(slot) + 1, 0);
    if (sequence_[static_cast<size_t>(slot)] != 0) remove(records, slot);
    ArrayLock lock(array_);
    int32_t* array = lock.get();
    if (!array) return 13;
    // The highest sequence is kept free: searches use it to mean "behind every equal key".
    if (insertCount_ >= std::numeric_limits<uint32_t>::max() - 1) renumber(array);
    int32_t pos = lowerBound(array, records, keyOf(records, slot), std::numeric_limits<uint32_t>::max());
    std::memmove(array + pos + 1, array + pos, static_cast<size_t>(count_ - pos) * 4);
    array[pos] = slot;
    ++count_;
    sequence_[static_cast<size_t>(slot)] = ++insertCount_;
    return 0;
}

int32_t RepoIndex::positionOf(const uint8_t* records, int32_t slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= sequence_.size()) return -1;
    uint32_t seq = sequence_[static_cast<size_t>(slot)];
    if (seq == 0) return -1;
    ArrayLock lock(array_);
    const int32_t* array = lock.get();
    if (!array) return -1;
    int32_t pos = lowerBound(array, records, keyOf(records, slot), seq);
    return (pos < count_ && array[pos] == slot) ? pos : -1;
}

bool RepoIndex::remove(const uint8_t* records, int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= sequence_.size() || sequence_[static_cast<size_t>(slot)] == 0)
        return false;
    ArrayLock lock(array_);
    int32_t* array = lock.get();
    if (!array) return false;
    int32_t pos = positionOf(records, slot);
    // A record changed in place behind the index's back is no longer where its key says: look for it.
    if (pos < 0) pos = static_cast<int32_t>(std::find(array, array + count_, slot) - array);
    if (pos >= count_) return false;
    std::memmove(array + pos, array + pos + 1, static_cast<size_t>(count_ - pos - 1) * 4);
    --count_;
    array[count_] = 0;
    sequence_[static_cast<size_t>(slot)] = 0;
    return true;
}

std::pair<int32_t, int32_t> RepoIndex::equalRange(const uint8_t* records, const uint8_t* key) const {
    ArrayLock lock(array_);
    const int32_t* array = lock.get();
    if (!array) return {0, 0};
    int32_t first = lowerBound(array, records, key, 0);
    int32_t last = lowerBound(array, records, key, std::numeric_limits<uint32_t>::max());
    return {first, last};
}

int32_t RepoIndex::slotAt(int32_t position) const {
    if (position < 0 || position >= count_) return -1;
    ArrayLock lock(array_);
    return lock.get() ? lock.get()[position] : -1;
}
