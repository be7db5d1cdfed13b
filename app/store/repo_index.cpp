// The repository index as a counted B+-tree of slot numbers. Leaves hold slots in key order and are
// chained left to right; inner nodes hold, per child, the number of entries below it (so positions
// are found by adding counts) and a separator key copied when the child was split off. An index on
// an integer field also keeps each entry's key beside its slot, so a search reads no record; an index
// on a text field keeps four bytes of each key (its hint), taken just past the bytes that every key the
// leaf may hold shares, so that a search reads a record only where two hints are equal; its inner
// nodes keep such hints of their separators too. A slot is
// found through its leaf number (kept per slot), never by its key, so a record whose key was changed
// in place is still removed and positioned correctly. The sorted array handed to callers is written
// from the leaves when it is next locked.
//
// Invariants: every leaf but the root holds 1 .. kTreeLeafSlots slots and every inner node 1 ..
// kTreeInnerChildren children, all at one depth; each child's count equals the entries below it;
// for child j >= 1 the keys under children before j are <= separator j <= the keys under child j and
// after; entries with equal keys stand in the order they entered; an integer leaf's cached keys are
// its records' keys, padded past its count; a text leaf's hints were taken at an offset no longer
// than the prefix its bounding separators shared then (a search trusts them only while its own
// bounds still share that much), or are marked untrusted; a text inner node's separator hints were
// taken at an offset no longer than the prefix all its separators share. Only in-memory writes
// change the tree: a failed insert has changed nothing.
#include "app/store/repo_index.h"

#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace {

constexpr UINT kSortedArrayFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr uint32_t kNoTreeNode = std::numeric_limits<uint32_t>::max();
constexpr int32_t kTreeLeafSlots = 32;
constexpr int32_t kTreeInnerChildren = 64;
// A bulk build leaves room in each node, so the first inserts after it do not split every leaf.
constexpr int32_t kBuildLeafFill = kTreeLeafSlots - kTreeLeafSlots / 8;
constexpr int32_t kBuildInnerFill = kTreeInnerChildren - kTreeInnerChildren / 8;
// A node under a quarter full is merged into a neighbour when both fit in three quarters of one.
constexpr int32_t kLeafUnderfull = kTreeLeafSlots / 4;
constexpr int32_t kLeafMergeRoom = kTreeLeafSlots * 3 / 4;
constexpr int32_t kInnerUnderfull = kTreeInnerChildren / 4;
constexpr int32_t kInnerMergeRoom = kTreeInnerChildren * 3 / 4;
// An equal-key run this long is measured by a second descent instead of by stepping through it.
constexpr int32_t kEqualRunSteps = 8;

struct AsciiFoldTable {
    uint8_t upper[256];
    constexpr AsciiFoldTable() : upper() {
        for (int c = 0; c < 256; ++c) upper[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
};
constexpr AsciiFoldTable kAsciiFold;

inline uint8_t FoldKeyByte(uint8_t c) { return kAsciiFold.upper[c]; }

static_assert(std::endian::native == std::endian::little, "eight key bytes are loaded as one little-endian number");

inline uint64_t LoadEightBytes(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// FoldKeyByte on eight bytes at once: each byte 'a' .. 'z' loses 0x20, every other byte stays. The
// additions work on the low seven bits of each byte, so no carry crosses into the next byte.
inline uint64_t FoldEightKeyBytes(uint64_t x) {
    constexpr uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    const uint64_t low = x & kLowSeven;
    const uint64_t atLeastA = low + 0x1F1F1F1F1F1F1F1Full;  // high bit set from 'a' (0x61) up
    const uint64_t aboveZ = low + 0x0505050505050505ull;    // high bit set above 'z' (0x7A)
    const uint64_t lower = atLeastA & ~aboveZ & ~x & kHighBits;
    return x - (lower >> 2);
}

// Grows a vector's room by a quarter at a time, so large indexes do not double their memory.
template <class T, class A>
void ReserveQuarterMore(std::vector<T, A>& v, size_t needed) {
    if (needed <= v.capacity()) return;
    v.reserve(std::max(needed, v.capacity() + v.capacity() / 4 + 16));
}

}  // namespace

struct RepoIndex::Tree {
    // The allocator of the tree's arrays. A search of a large index touches a few lines scattered over
    // megabytes; the large arrays ask the kernel for 2 MB pages where it gives them on request, so those
    // lines cost cache misses but no page-table walks. Arrays start on a cache line, so an integer
    // leaf's keys and an integer node's separators (whole multiples of a line) cover no extra line.
    // Contents are as with the default.
    static constexpr std::align_val_t kTreeArrayAlignment{64};
    template <class T>
    struct TreeArrayAllocator {
        using value_type = T;
        TreeArrayAllocator() = default;
        template <class U>
        TreeArrayAllocator(const TreeArrayAllocator<U>&) {}
        T* allocate(size_t n) {
            const size_t bytes = n * sizeof(T);
            T* p = static_cast<T*>(::operator new(bytes, kTreeArrayAlignment));
            constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
            if (bytes >= 2 * kLargePage) {
                const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
                const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLargePage - 1);
                if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
            }
            return p;
        }
        void deallocate(T* p, size_t) { ::operator delete(p, kTreeArrayAlignment); }
        template <class U>
        bool operator==(const TreeArrayAllocator<U>&) const { return true; }
    };
    template <class T>
    using TreeArray = std::vector<T, TreeArrayAllocator<T>>;

    struct Leaf {
        int32_t slots[kTreeLeafSlots];
        uint32_t parent;
        uint32_t prev;
        uint32_t next;
        int32_t count;
    };
    struct Inner {
        uint32_t child[kTreeInnerChildren];
        int32_t weight[kTreeInnerChildren];  // entries below each child
        uint32_t parent;
        int32_t count;
        bool leafChildren;
        // Text keys only: the offset of the separators' hints, no longer than the prefix that all of
        // the node's separators share.
        uint16_t hintFrom;
    };
    // A search key in the form the separators keep: the integer, or the bytes with letters folded.
    struct Probe {
        int32_t value = 0;
        std::array<uint8_t, kRepoMaxKeyBytes> folded;
    };
    struct Place {
        uint32_t leaf;
        int32_t index;
        int32_t position;
    };
    // The separators around the leaf a descent reached (folded keys, null for no bound): every key
    // under the leaf and every probe that reaches it lie between them, and so share their common prefix.
    struct Bounds {
        const uint8_t* low = nullptr;
        const uint8_t* high = nullptr;
        int32_t prefix = 0;  // the bytes they share (text keys only; 0 when either is missing)
    };
    // Text keys only: per leaf, each entry's hint (its folded key bytes `from` to `from` + 3, the
    // first one highest, zeros past the key) and the offset they were taken at, kNoHints when the hints
    // cannot be trusted until rewritten. Four bytes rather than two: names that differ only a few
    // characters in, or in digits, tie far less often, and each tie costs a read of a record.
    struct LeafHints {
        uint32_t hint[kTreeLeafSlots];
        uint16_t from;
    };
    static constexpr uint16_t kNoHints = 0xFFFF;

    Tree(int32_t offset, int32_t width, int32_t type, int32_t recordSize)
        : intKeys(type == 1 && width >= 4), hinted(!intKeys && width > 2), offset(offset), width(width),
          recordSize(recordSize), separatorBytes(intKeys ? 4 : std::max(width, 1)) {
        clear();
    }

    const bool intKeys;
    const bool hinted;
    const int32_t offset;
    const int32_t width;
    const int32_t recordSize;
    const int32_t separatorBytes;

    TreeArray<Leaf> leaves;
    // Integer keys only: per leaf, the key of each entry, in the leaf's order (a copy the record's
    // writes keep current, since every write takes the slot out and puts it back).
    // Places past a leaf's count hold kKeyPad, so a search can run over all of them without first
    // reading the count (one memory access fewer on the way to the entry).
    TreeArray<std::array<int32_t, kTreeLeafSlots>> leafKeys;
    static constexpr int32_t kKeyPad = std::numeric_limits<int32_t>::max();
    static_assert(sizeof(std::array<int32_t, kTreeLeafSlots>) % 64 == 0 && kTreeInnerChildren * sizeof(int32_t) % 64 == 0,
                  "integer leaf keys and separators fill whole cache lines");
    TreeArray<LeafHints> leafHints;
    // Text keys only: per inner node, the hint of each separator taken at the node's hintFrom, so a
    // search reads four lines of hints and the one separator whose hint ties, rather than a separator
    // on a line of its own at every step.
    TreeArray<std::array<uint32_t, kTreeInnerChildren>> innerHints;
    std::vector<uint32_t> freeLeaves;
    TreeArray<Inner> inners;
    std::vector<uint32_t> freeInners;
    TreeArray<uint8_t> separators;  // kTreeInnerChildren per inner node; index 0 is not used
    TreeArray<uint32_t> leafOf;     // per slot: its leaf, kNoTreeNode when not indexed
    uint32_t root = kNoTreeNode;
    int32_t height = 0;               // inner levels above the leaves
    uint32_t firstLeaf = kNoTreeNode;
    int32_t total = 0;
    uint64_t version = 0;
    // Where the last slotAt stood, so walking positions in order steps along the leaves.
    mutable uint64_t cursorVersion = std::numeric_limits<uint64_t>::max();
    mutable int32_t cursorPosition = -1;
    mutable uint32_t cursorLeaf = kNoTreeNode;
    mutable int32_t cursorIndex = 0;

    // ---- keys ----

    const uint8_t* keyOf(const uint8_t* records, int32_t slot) const {
        return records + static_cast<int64_t>(slot) * recordSize + offset;
    }
    uint8_t* separatorAt(uint32_t inner, int32_t i) {
        return separators.data() + (static_cast<size_t>(inner) * kTreeInnerChildren + static_cast<size_t>(i)) * separatorBytes;
    }
    const uint8_t* separatorAt(uint32_t inner, int32_t i) const {
        return separators.data() + (static_cast<size_t>(inner) * kTreeInnerChildren + static_cast<size_t>(i)) * separatorBytes;
    }
    void probeOfKey(const uint8_t* key, Probe& probe) const {
        if (intKeys) {
            probe.value = bytes::load_i32(key, 0);
            return;
        }
        for (int32_t i = 0; i < width; ++i) probe.folded[static_cast<size_t>(i)] = FoldKeyByte(key[i]);
    }
    // The separator form of a key: the integer's bytes, or the folded bytes.
    void storeKey(uint8_t* to, const uint8_t* key) const {
        if (intKeys) {
            std::memcpy(to, key, 4);
            return;
        }
        for (int32_t i = 0; i < width; ++i) to[i] = FoldKeyByte(key[i]);
    }
    int compareRecord(const uint8_t* records, int32_t slot, const Probe& probe) const {
        const uint8_t* key = keyOf(records, slot);
        if (intKeys) {
            int32_t v = bytes::load_i32(key, 0);
            return (v > probe.value) - (v < probe.value);
        }
        int32_t i = 0;
        for (; i + 8 <= width; i += 8) {
            const uint64_t a = FoldEightKeyBytes(LoadEightBytes(key + i));
            const uint64_t b = LoadEightBytes(probe.folded.data() + i);
            if (a != b) {
                // The first differing byte decides, as in a byte-by-byte comparison.
                const uint64_t x = __builtin_bswap64(a);
                const uint64_t y = __builtin_bswap64(b);
                return x < y ? -1 : 1;
            }
        }
        for (; i < width; ++i) {
            int d = FoldKeyByte(key[i]) - probe.folded[static_cast<size_t>(i)];
            if (d != 0) return d;
        }
        return 0;
    }
    // The entry at `index` of a leaf against the probe.
    int compareEntry(const uint8_t* records, uint32_t leaf, int32_t index, const Probe& probe) const {
        if (intKeys) {
            const int32_t v = leafKeys[leaf][static_cast<size_t>(index)];
            return (v > probe.value) - (v < probe.value);
        }
        return compareRecord(records, leaves[leaf].slots[index], probe);
    }
    // The hint of folded key bytes (a probe or a separator) at `from`.
    uint32_t foldedHint(const uint8_t* folded, int32_t from) const {
        if (from + 4 <= width) {
            uint32_t v;
            std::memcpy(&v, folded + from, 4);
            return __builtin_bswap32(v);
        }
        uint32_t hint = 0;
        for (int32_t i = from; i < from + 4; ++i) hint = (hint << 8) | (i < width ? folded[i] : 0u);
        return hint;
    }
    uint32_t recordHint(const uint8_t* records, int32_t slot, int32_t from) const {
        const uint8_t* key = keyOf(records, slot);
        if (from + 4 <= width) {
            uint32_t v;
            std::memcpy(&v, key + from, 4);
            return __builtin_bswap32(static_cast<uint32_t>(FoldEightKeyBytes(v)));
        }
        uint32_t hint = 0;
        for (int32_t i = from; i < from + 4; ++i) hint = (hint << 8) | (i < width ? FoldKeyByte(key[i]) : 0u);
        return hint;
    }
    // The bytes two folded keys share; 0 when either bound is missing.
    int32_t sharedPrefix(const uint8_t* a, const uint8_t* b) const {
        if (!a || !b) return 0;
        int32_t i = 0;
        while (i < width && a[i] == b[i]) ++i;
        return i;
    }
    // Takes every hint of a leaf afresh at `from`.
    void rehint(const uint8_t* records, uint32_t leaf, int32_t from) {
        LeafHints& h = leafHints[leaf];
        h.from = static_cast<uint16_t>(std::min(from, static_cast<int32_t>(kNoHints) - 1));
        for (int32_t i = 0; i < leaves[leaf].count; ++i) h.hint[i] = recordHint(records, leaves[leaf].slots[i], h.from);
    }
    // Takes an inner node's separator hints afresh at the prefix all its separators share.
    void rehintInner(uint32_t id) {
        if (!hinted) return;
        Inner& n = inners[id];
        int32_t from = width;
        const uint8_t* first = separatorAt(id, 1);
        for (int32_t j = 2; j < n.count && from > 0; ++j) {
            const uint8_t* s = separatorAt(id, j);
            int32_t i = 0;
            while (i < from && s[i] == first[i]) ++i;
            from = i;
        }
        n.hintFrom = static_cast<uint16_t>(std::min(from, static_cast<int32_t>(kNoHints) - 1));
        for (int32_t j = 1; j < n.count; ++j) innerHints[id][static_cast<size_t>(j)] = foldedHint(separatorAt(id, j), n.hintFrom);
    }
    // Sets the hint of separator j, new in a node that held other separators; takes them all afresh
    // when it does not share their prefix.
    void hintNewSeparator(uint32_t id, int32_t j) {
        if (!hinted) return;
        const Inner& n = inners[id];
        if (n.count <= 2) {
            rehintInner(id);
            return;
        }
        const uint8_t* other = separatorAt(id, j == 1 ? 2 : 1);
        if (std::memcmp(separatorAt(id, j), other, n.hintFrom) != 0) {
            rehintInner(id);
            return;
        }
        innerHints[id][static_cast<size_t>(j)] = foldedHint(separatorAt(id, j), n.hintFrom);
    }
    // Whether a leaf's hints hold for a probe that reached it between bounds sharing `prefix` bytes.
    bool hintsHold(uint32_t leaf, int32_t prefix) const { return hinted && leafHints[leaf].from <= prefix; }
    // Moves `n` entries (slots, cached keys, hints) inside one leaf or between two; the ranges may overlap.
    void moveEntries(uint32_t to, int32_t toIndex, uint32_t from, int32_t fromIndex, int32_t n) {
        if (n <= 0) return;
        std::memmove(&leaves[to].slots[toIndex], &leaves[from].slots[fromIndex], static_cast<size_t>(n) * sizeof(int32_t));
        if (intKeys)
            std::memmove(&leafKeys[to][static_cast<size_t>(toIndex)], &leafKeys[from][static_cast<size_t>(fromIndex)],
                         static_cast<size_t>(n) * sizeof(int32_t));
        if (hinted)
            std::memmove(&leafHints[to].hint[toIndex], &leafHints[from].hint[fromIndex], static_cast<size_t>(n) * sizeof(uint32_t));
    }
    void padKeys(uint32_t leaf, int32_t from, int32_t to) {
        if (intKeys)
            for (int32_t i = from; i < to; ++i) leafKeys[leaf][static_cast<size_t>(i)] = kKeyPad;
    }
    void setEntry(const uint8_t* records, uint32_t leaf, int32_t index, int32_t slot) {
        leaves[leaf].slots[index] = slot;
        if (intKeys) leafKeys[leaf][static_cast<size_t>(index)] = bytes::load_i32(keyOf(records, slot), 0);
        if (hinted) leafHints[leaf].hint[index] = recordHint(records, slot, leafHints[leaf].from);
    }
    int compareSeparator(uint32_t inner, int32_t i, const Probe& probe) const {
        const uint8_t* s = separatorAt(inner, i);
        if (intKeys) {
            int32_t v = bytes::load_i32(s, 0);
            return (v > probe.value) - (v < probe.value);
        }
        return width == 0 ? 0 : std::memcmp(s, probe.folded.data(), static_cast<size_t>(width));
    }

    // ---- nodes ----

    void clear() {
        leaves.clear();
        leafKeys.clear();
        leafHints.clear();
        innerHints.clear();
        freeLeaves.clear();
        inners.clear();
        freeInners.clear();
        separators.clear();
        leafOf.clear();
        height = 0;
        total = 0;
        root = newLeaf();
        firstLeaf = root;
        ++version;
    }
    uint32_t newLeaf() {
        uint32_t id;
        if (!freeLeaves.empty()) {
            id = freeLeaves.back();
            freeLeaves.pop_back();
        } else {
            id = static_cast<uint32_t>(leaves.size());
            leaves.emplace_back();
            if (intKeys) leafKeys.emplace_back();
            if (hinted) leafHints.emplace_back();
        }
        if (hinted) leafHints[id].from = 0;
        if (intKeys) leafKeys[id].fill(kKeyPad);
        Leaf& leaf = leaves[id];
        leaf.parent = leaf.prev = leaf.next = kNoTreeNode;
        leaf.count = 0;
        return id;
    }
    uint32_t newInner() {
        uint32_t id;
        if (!freeInners.empty()) {
            id = freeInners.back();
            freeInners.pop_back();
        } else {
            id = static_cast<uint32_t>(inners.size());
            inners.emplace_back();
            if (hinted) innerHints.emplace_back();
            separators.resize(inners.size() * kTreeInnerChildren * static_cast<size_t>(separatorBytes));
        }
        Inner& inner = inners[id];
        inner.parent = kNoTreeNode;
        inner.count = 0;
        inner.leafChildren = true;
        inner.hintFrom = 0;
        return id;
    }
    // Makes sure an insert of `slot` cannot run out of memory half way: room for its slot place, a
    // new leaf and a new inner node per level and one for a new root. Throws std::bad_alloc.
    void reserveForInsert(int32_t slot) {
        if (static_cast<size_t>(slot) >= leafOf.size()) {
            ReserveQuarterMore(leafOf, static_cast<size_t>(slot) + 1);
            leafOf.resize(static_cast<size_t>(slot) + 1, kNoTreeNode);
        }
        if (freeLeaves.empty()) {
            ReserveQuarterMore(leaves, leaves.size() + 1);
            if (intKeys) ReserveQuarterMore(leafKeys, leaves.size() + 1);
            if (hinted) ReserveQuarterMore(leafHints, leaves.size() + 1);
        }
        const size_t innersNeeded = static_cast<size_t>(height) + 1;
        if (freeInners.size() < innersNeeded) {
            ReserveQuarterMore(inners, inners.size() + innersNeeded);
            if (hinted) ReserveQuarterMore(innerHints, inners.size() + innersNeeded);
            ReserveQuarterMore(separators, (inners.size() + innersNeeded) * kTreeInnerChildren * static_cast<size_t>(separatorBytes));
        }
    }
    uint32_t parentOf(uint32_t node, bool isLeaf) const { return isLeaf ? leaves[node].parent : inners[node].parent; }
    void setParent(uint32_t node, bool isLeaf, uint32_t parent) {
        if (isLeaf)
            leaves[node].parent = parent;
        else
            inners[node].parent = parent;
    }
    int32_t weightOf(uint32_t node, bool isLeaf) const {
        if (isLeaf) return leaves[node].count;
        const Inner& n = inners[node];
        int32_t sum = 0;
        for (int32_t j = 0; j < n.count; ++j) sum += n.weight[j];
        return sum;
    }
    static int32_t indexOfChild(const Inner& n, uint32_t child) {
        for (int32_t j = 0; j < n.count; ++j)
            if (n.child[j] == child) return j;
        return -1;
    }
    // Adds `delta` to the count of every node above a leaf.
    void addWeight(uint32_t leaf, int32_t delta) {
        uint32_t child = leaf;
        uint32_t p = leaves[leaf].parent;
        while (p != kNoTreeNode) {
            Inner& n = inners[p];
            n.weight[indexOfChild(n, child)] += delta;
            child = p;
            p = n.parent;
        }
    }

    // ---- searches ----

    // The first entry not below the key (or, with `upper`, the first above it).
    // The position is summed only when `wantPosition`; without it the place's position is 0.
    Place descend(const uint8_t* records, const Probe& probe, bool upper, Bounds* boundsOut = nullptr,
                  bool* hintsUsable = nullptr, bool wantPosition = true) const {
        int32_t position = 0;
        uint32_t id = root;
        Bounds bounds;
        int32_t boundsPrefix = -1;
        for (int32_t level = height; level > 0; --level) {
            const Inner& n = inners[id];
            const int32_t j = intKeys ? countIntSeparators(id, n.count, probe.value, upper) : searchSeparators(id, n.count, probe, upper);
            if (wantPosition)
                for (int32_t k = 0; k < j; ++k) position += n.weight[k];
            else
                __builtin_prefetch(&n.weight[j]);  // an insert counts its entry there next
            if (hinted) {
                if (j > 0) bounds.low = separatorAt(id, j);
                if (j + 1 < n.count) bounds.high = separatorAt(id, j + 1);
                // Two neighbouring separators of one node share its prefix and the leading bytes
                // their hints share; only hints that tie leave it to the separators themselves.
                boundsPrefix = -1;
                if (j > 0 && j + 1 < n.count) {
                    const uint32_t differ = innerHints[id][static_cast<size_t>(j)] ^ innerHints[id][static_cast<size_t>(j) + 1];
                    if (differ != 0) boundsPrefix = n.hintFrom + __builtin_clz(differ) / 8;
                }
            }
            id = n.child[j];
            // Ask for the next node's lines at once, rather than one miss after another in its search.
            if (level > 1)
                prefetchInner(id);
            else
                prefetchLeaf(id);
        }
        if (hinted) bounds.prefix = boundsPrefix >= 0 ? boundsPrefix : sharedPrefix(bounds.low, bounds.high);
        if (boundsOut) *boundsOut = bounds;
        const Leaf& leaf = leaves[id];
        int32_t lo;
        if (intKeys) {
            lo = std::min(CountBelow(leafKeys[id].data(), kTreeLeafSlots, probe.value, upper), leaf.count);
        } else {
            const bool useHints = hintsHold(id, bounds.prefix);
            if (hintsUsable) *hintsUsable = useHints;
            const uint32_t probeHint = useHints ? foldedHint(probe.folded.data(), leafHints[id].from) : 0;
            lo = 0;
            int32_t hi = leaf.count;
            while (lo < hi) {
                int32_t mid = lo + (hi - lo) / 2;
                int c;
                if (useHints && leafHints[id].hint[mid] != probeHint)
                    c = leafHints[id].hint[mid] < probeHint ? -1 : 1;
                else
                    c = compareRecord(records, leaf.slots[mid], probe);
                if (upper ? c <= 0 : c < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
        }
        return {id, lo, position + lo};
    }
    // The separators and the child numbers together: the child is read as soon as the search ends.
    void prefetchInner(uint32_t id) const {
        if (hinted) {
            const auto* node = reinterpret_cast<const uint8_t*>(&inners[id]);
            __builtin_prefetch(node + offsetof(Inner, count));
            const auto* hints = reinterpret_cast<const uint8_t*>(innerHints[id].data());
            for (size_t line = 0; line < sizeof(innerHints[0]); line += 64) __builtin_prefetch(hints + line);
            __builtin_prefetch(separatorAt(id, 1));
            for (size_t line = 0; line < kTreeInnerChildren * sizeof(uint32_t); line += 64) __builtin_prefetch(node + line);
            return;
        }
        if (!intKeys) return;
        const uint8_t* keys = separatorAt(id, 0);
        const auto* children = reinterpret_cast<const uint8_t*>(inners[id].child);
        for (size_t line = 0; line < kTreeInnerChildren * sizeof(int32_t); line += 64) {
            __builtin_prefetch(keys + line);
            __builtin_prefetch(children + line);
        }
    }
    void prefetchLeaf(uint32_t id) const {
        const auto* leaf = reinterpret_cast<const uint8_t*>(&leaves[id]);
        for (size_t line = 0; line < sizeof(Leaf); line += 64) __builtin_prefetch(leaf + line);
        if (intKeys) {
            const auto* keys = reinterpret_cast<const uint8_t*>(leafKeys[id].data());
            for (size_t line = 0; line < sizeof(leafKeys[0]); line += 64) __builtin_prefetch(keys + line);
        }
        if (hinted) {
            const auto* hints = reinterpret_cast<const uint8_t*>(&leafHints[id]);
            for (size_t line = 0; line < sizeof(LeafHints); line += 64) __builtin_prefetch(hints + line);
        }
    }
    // How many of `n` sorted values lie below v (or, with `upper`, not above it): a binary search
    // whose steps are conditional moves, so the few values of a node cost no mispredicted branch.
    static int32_t CountBelow(const int32_t* values, int32_t n, int32_t v, bool upper) {
        if (n <= 0) return 0;
        const int32_t* base = values;
        if (upper) {
            while (n > 1) {
                const int32_t half = n / 2;
                base = base[half] <= v ? base + half : base;
                n -= half;
            }
            return static_cast<int32_t>(base - values) + (*base <= v);
        }
        while (n > 1) {
            const int32_t half = n / 2;
            base = base[half] < v ? base + half : base;
            n -= half;
        }
        return static_cast<int32_t>(base - values) + (*base < v);
    }
    // The child of an inner node over integer keys whose range holds the probe: the same search as
    // CountBelow, reading the separators where they lie.
    int32_t countIntSeparators(uint32_t id, int32_t count, int32_t v, bool upper) const {
        const uint8_t* values = separatorAt(id, 1);
        auto at = [values](int32_t i) {
            int32_t x;
            std::memcpy(&x, values + static_cast<size_t>(i) * sizeof(int32_t), sizeof x);
            return x;
        };
        int32_t n = count - 1;
        if (n <= 0) return 0;
        int32_t base = 0;
        if (upper) {
            while (n > 1) {
                const int32_t half = n / 2;
                base = at(base + half) <= v ? base + half : base;
                n -= half;
            }
            return base + (at(base) <= v);
        }
        while (n > 1) {
            const int32_t half = n / 2;
            base = at(base + half) < v ? base + half : base;
            n -= half;
        }
        return base + (at(base) < v);
    }
    int32_t searchSeparators(uint32_t id, int32_t count, const Probe& probe, bool upper) const {
        if (count <= 1) return 0;
        const uint32_t* hints = nullptr;
        uint32_t probeHint = 0;
        if (hinted) {
            // Every separator starts with the node's shared prefix: a probe outside it lies below or
            // above all of them; inside it, the hints decide but where they tie.
            const int32_t from = inners[id].hintFrom;
            if (from > 0) {
                const int c = std::memcmp(probe.folded.data(), separatorAt(id, 1), static_cast<size_t>(from));
                if (c != 0) return c < 0 ? 0 : count - 1;
            }
            hints = innerHints[id].data();
            probeHint = foldedHint(probe.folded.data(), from);
        }
        int32_t lo = 1;
        int32_t hi = count;
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            int c;
            if (hints && hints[mid] != probeHint)
                c = hints[mid] < probeHint ? -1 : 1;
            else
                c = compareSeparator(id, mid, probe);
            if (upper ? c <= 0 : c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo - 1;
    }
    // The leaf and index of a position in [0, total).
    Place select(int32_t position) const {
        int32_t rest = position;
        uint32_t id = root;
        for (int32_t level = height; level > 0; --level) {
            const Inner& n = inners[id];
            int32_t j = 0;
            while (j < n.count - 1 && rest >= n.weight[j]) rest -= n.weight[j++];
            id = n.child[j];
        }
        return {id, rest, position};
    }
    int32_t positionOf(int32_t slot) const {
        if (slot < 0 || static_cast<size_t>(slot) >= leafOf.size()) return -1;
        uint32_t leaf = leafOf[static_cast<size_t>(slot)];
        if (leaf == kNoTreeNode) return -1;
        const Leaf& l = leaves[leaf];
        const int32_t* at = std::find(l.slots, l.slots + l.count, slot);
        if (at == l.slots + l.count) return -1;
        int32_t position = static_cast<int32_t>(at - l.slots);
        uint32_t child = leaf;
        uint32_t p = l.parent;
        while (p != kNoTreeNode) {
            const Inner& n = inners[p];
            const int32_t j = indexOfChild(n, child);
            for (int32_t k = 0; k < j; ++k) position += n.weight[k];
            child = p;
            p = n.parent;
        }
        return position;
    }
    void remember(const Place& place) const {
        cursorVersion = version;
        cursorPosition = place.position;
        cursorLeaf = place.leaf;
        cursorIndex = place.index;
    }
    int32_t slotAt(int32_t position) const {
        if (position < 0 || position >= total) return -1;
        Place place;
        if (cursorVersion == version && position == cursorPosition) {
            place = {cursorLeaf, cursorIndex, position};
        } else if (cursorVersion == version && position == cursorPosition + 1) {
            place = {cursorLeaf, cursorIndex + 1, position};
        } else {
            place = select(position);
        }
        while (place.index >= leaves[place.leaf].count) {
            place.leaf = leaves[place.leaf].next;
            place.index = 0;
        }
        remember(place);
        return leaves[place.leaf].slots[place.index];
    }
    // The slot of the first entry equal to the key, -1 when none.
    int32_t firstEqual(const uint8_t* records, const uint8_t* key) const {
        Probe probe;
        probeOfKey(key, probe);
        bool hintsUsable = false;
        Place at = descend(records, probe, false, nullptr, &hintsUsable, false);
        if (at.index >= leaves[at.leaf].count) {
            at.leaf = leaves[at.leaf].next;
            at.index = 0;
            hintsUsable = false;
            if (at.leaf == kNoTreeNode) return -1;
        }
        if (hintsUsable && leafHints[at.leaf].hint[at.index] != foldedHint(probe.folded.data(), leafHints[at.leaf].from)) return -1;
        return compareEntry(records, at.leaf, at.index, probe) == 0 ? leaves[at.leaf].slots[at.index] : -1;
    }
    std::pair<int32_t, int32_t> equalRange(const uint8_t* records, const uint8_t* key) const {
        Probe probe;
        probeOfKey(key, probe);
        bool hintsUsable = false;
        const Place first = descend(records, probe, false, nullptr, &hintsUsable);
        const uint32_t probeHint = hintsUsable ? foldedHint(probe.folded.data(), leafHints[first.leaf].from) : 0;
        // Most keys are unique or nearly so: step over the few equal entries instead of descending again.
        uint32_t leaf = first.leaf;
        int32_t index = first.index;
        int32_t equal = 0;
        while (equal < kEqualRunSteps) {
            if (index >= leaves[leaf].count) {
                leaf = leaves[leaf].next;
                index = 0;
                hintsUsable = false;
                if (leaf == kNoTreeNode) break;
                continue;
            }
            if (hintsUsable && leafHints[leaf].hint[index] != probeHint) break;
            if (compareEntry(records, leaf, index, probe) != 0) break;
            ++equal;
            ++index;
        }
        if (equal == kEqualRunSteps) equal = descend(records, probe, true).position - first.position;
        if (equal > 0) remember(first);
        return {first.position, first.position + equal};
    }

    // ---- insert ----

    // Hangs `added` into the parent of `left`, right after it, with `separator` (in separator form)
    // between them; splits the parent first when it is full.
    void attachRight(uint32_t left, uint32_t added, bool leafLevel, const uint8_t* separator) {
        uint32_t p = parentOf(left, leafLevel);
        if (p == kNoTreeNode) {
            const uint32_t top = newInner();
            Inner& n = inners[top];
            n.leafChildren = leafLevel;
            n.count = 2;
            n.child[0] = left;
            n.child[1] = added;
            n.weight[0] = weightOf(left, leafLevel);
            n.weight[1] = weightOf(added, leafLevel);
            std::memcpy(separatorAt(top, 1), separator, static_cast<size_t>(separatorBytes));
            rehintInner(top);
            setParent(left, leafLevel, top);
            setParent(added, leafLevel, top);
            root = top;
            ++height;
            return;
        }
        if (inners[p].count == kTreeInnerChildren) {
            const uint32_t right = splitInner(p);
            if (parentOf(left, leafLevel) == right) p = right;
        }
        Inner& n = inners[p];
        const int32_t j = indexOfChild(n, left);
        const int32_t moved = n.count - (j + 1);
        std::memmove(&n.child[j + 2], &n.child[j + 1], static_cast<size_t>(moved) * sizeof(uint32_t));
        std::memmove(&n.weight[j + 2], &n.weight[j + 1], static_cast<size_t>(moved) * sizeof(int32_t));
        std::memmove(separatorAt(p, j + 2), separatorAt(p, j + 1), static_cast<size_t>(moved) * separatorBytes);
        n.child[j + 1] = added;
        n.weight[j] = weightOf(left, leafLevel);
        n.weight[j + 1] = weightOf(added, leafLevel);
        std::memcpy(separatorAt(p, j + 1), separator, static_cast<size_t>(separatorBytes));
        ++n.count;
        if (hinted) {
            uint32_t* hints = innerHints[p].data();
            std::memmove(&hints[j + 2], &hints[j + 1], static_cast<size_t>(moved) * sizeof(uint32_t));
            hintNewSeparator(p, j + 1);
        }
        setParent(added, leafLevel, p);
    }
    // Moves the upper half of a full inner node into a new one hung right after it.
    uint32_t splitInner(uint32_t full) {
        const uint32_t right = newInner();
        Inner& n = inners[full];
        Inner& r = inners[right];
        const int32_t half = n.count / 2;
        r.count = n.count - half;
        r.leafChildren = n.leafChildren;
        std::memcpy(r.child, &n.child[half], static_cast<size_t>(r.count) * sizeof(uint32_t));
        std::memcpy(r.weight, &n.weight[half], static_cast<size_t>(r.count) * sizeof(int32_t));
        std::memcpy(separatorAt(right, 0), separatorAt(full, half), static_cast<size_t>(r.count) * separatorBytes);
        n.count = half;
        // Each half's separators may share a longer prefix now.
        rehintInner(full);
        rehintInner(right);
        for (int32_t j = 0; j < r.count; ++j) setParent(r.child[j], r.leafChildren, right);
        r.parent = n.parent;
        std::array<uint8_t, kRepoMaxKeyBytes> separator;
        std::memcpy(separator.data(), separatorAt(right, 0), static_cast<size_t>(separatorBytes));
        attachRight(full, right, false, separator.data());
        return right;
    }
    uint32_t splitLeaf(const uint8_t* records, uint32_t full) {
        const uint32_t right = newLeaf();
        Leaf& l = leaves[full];
        Leaf& r = leaves[right];
        const int32_t half = l.count / 2;
        r.count = l.count - half;
        moveEntries(right, 0, full, half, r.count);
        padKeys(full, half, l.count);
        l.count = half;
        for (int32_t i = 0; i < r.count; ++i) leafOf[static_cast<size_t>(r.slots[i])] = right;
        r.prev = full;
        r.next = l.next;
        if (l.next != kNoTreeNode) leaves[l.next].prev = right;
        l.next = right;
        r.parent = l.parent;
        std::array<uint8_t, kRepoMaxKeyBytes> separator;
        storeKey(separator.data(), keyOf(records, r.slots[0]));
        attachRight(full, right, true, separator.data());
        return right;
    }
    void insert(const uint8_t* records, int32_t slot) {
        Probe probe;
        probeOfKey(keyOf(records, slot), probe);
        Bounds bounds;
        Place at = descend(records, probe, true, &bounds, nullptr, false);
        // A leaf whose bounds have widened since its hints were taken takes them again.
        if (hinted && !hintsHold(at.leaf, bounds.prefix)) rehint(records, at.leaf, bounds.prefix);
        if (leaves[at.leaf].count == kTreeLeafSlots) {
            // The bounds point into the separators, which the split may move: keep copies.
            std::array<uint8_t, kRepoMaxKeyBytes> low;
            std::array<uint8_t, kRepoMaxKeyBytes> high;
            const bool hasLow = hinted && bounds.low;
            const bool hasHigh = hinted && bounds.high;
            if (hasLow) std::memcpy(low.data(), bounds.low, static_cast<size_t>(width));
            if (hasHigh) std::memcpy(high.data(), bounds.high, static_cast<size_t>(width));
            const uint32_t right = splitLeaf(records, at.leaf);
            const int32_t kept = leaves[at.leaf].count;
            if (hinted) {
                // Each half lies in narrower bounds now: its hints start further into the key.
                std::array<uint8_t, kRepoMaxKeyBytes> middle;
                storeKey(middle.data(), keyOf(records, leaves[right].slots[0]));
                rehint(records, at.leaf, sharedPrefix(hasLow ? low.data() : nullptr, middle.data()));
                rehint(records, right, sharedPrefix(middle.data(), hasHigh ? high.data() : nullptr));
            }
            if (at.index > kept) {
                at.leaf = right;
                at.index -= kept;
            }
        }
        Leaf& leaf = leaves[at.leaf];
        moveEntries(at.leaf, at.index + 1, at.leaf, at.index, leaf.count - at.index);
        setEntry(records, at.leaf, at.index, slot);
        ++leaf.count;
        leafOf[static_cast<size_t>(slot)] = at.leaf;
        addWeight(at.leaf, 1);
        ++total;
        ++version;
    }

    // ---- removal ----

    void freeLeaf(uint32_t id) {
        Leaf& l = leaves[id];
        if (l.prev != kNoTreeNode) leaves[l.prev].next = l.next;
        if (l.next != kNoTreeNode) leaves[l.next].prev = l.prev;
        if (firstLeaf == id) firstLeaf = l.next;
        l.count = 0;
        freeLeaves.push_back(id);
    }
    void freeInner(uint32_t id) {
        inners[id].count = 0;
        freeInners.push_back(id);
    }
    // Takes child j (already emptied or merged into a neighbour) out of an inner node.
    void removeChild(uint32_t p, int32_t j) {
        Inner& n = inners[p];
        const int32_t moved = n.count - (j + 1);
        std::memmove(&n.child[j], &n.child[j + 1], static_cast<size_t>(moved) * sizeof(uint32_t));
        std::memmove(&n.weight[j], &n.weight[j + 1], static_cast<size_t>(moved) * sizeof(int32_t));
        std::memmove(separatorAt(p, j), separatorAt(p, j + 1), static_cast<size_t>(moved) * separatorBytes);
        if (hinted) {
            // Fewer separators share at least the prefix they shared.
            uint32_t* hints = innerHints[p].data();
            std::memmove(&hints[j], &hints[j + 1], static_cast<size_t>(moved) * sizeof(uint32_t));
        }
        --n.count;
        if (p == root) {
            // A root with one child gives way to that child.
            while (height > 0 && inners[root].count == 1) {
                const uint32_t old = root;
                const bool leafChild = inners[old].leafChildren;
                root = inners[old].child[0];
                setParent(root, leafChild, kNoTreeNode);
                --height;
                freeInner(old);
            }
            return;
        }
        if (n.count == 0) {
            const uint32_t g = n.parent;
            const int32_t jg = indexOfChild(inners[g], p);
            freeInner(p);
            removeChild(g, jg);
            return;
        }
        if (n.count < kInnerUnderfull) rebalanceInner(p);
    }
    // Appends inner node b (child jb of g) to its left neighbour a.
    void mergeInners(uint32_t a, uint32_t b, uint32_t g, int32_t jb) {
        Inner& l = inners[a];
        Inner& r = inners[b];
        const int32_t at = l.count;
        std::memcpy(&l.child[at], r.child, static_cast<size_t>(r.count) * sizeof(uint32_t));
        std::memcpy(&l.weight[at], r.weight, static_cast<size_t>(r.count) * sizeof(int32_t));
        std::memcpy(separatorAt(a, at), separatorAt(g, jb), static_cast<size_t>(separatorBytes));
        if (r.count > 1)
            std::memcpy(separatorAt(a, at + 1), separatorAt(b, 1), static_cast<size_t>(r.count - 1) * separatorBytes);
        for (int32_t j = 0; j < r.count; ++j) setParent(r.child[j], r.leafChildren, a);
        l.count += r.count;
        rehintInner(a);
        Inner& up = inners[g];
        up.weight[jb - 1] += up.weight[jb];
        freeInner(b);
        removeChild(g, jb);
    }
    void rebalanceInner(uint32_t p) {
        const uint32_t g = inners[p].parent;
        const Inner& up = inners[g];
        const int32_t j = indexOfChild(up, p);
        if (j > 0 && inners[up.child[j - 1]].count + inners[p].count <= kInnerMergeRoom) {
            mergeInners(up.child[j - 1], p, g, j);
        } else if (j + 1 < up.count && inners[p].count + inners[up.child[j + 1]].count <= kInnerMergeRoom) {
            mergeInners(p, up.child[j + 1], g, j + 1);
        }
    }
    // Appends leaf b (child jb of p) to its left neighbour a.
    void mergeLeaves(uint32_t a, uint32_t b, uint32_t p, int32_t jb) {
        Leaf& l = leaves[a];
        const Leaf& r = leaves[b];
        moveEntries(a, l.count, b, 0, r.count);
        for (int32_t i = 0; i < r.count; ++i) leafOf[static_cast<size_t>(r.slots[i])] = a;
        l.count += r.count;
        // The two halves' hints were taken at different offsets, under bounds not known here.
        if (hinted) leafHints[a].from = kNoHints;
        Inner& up = inners[p];
        up.weight[jb - 1] += up.weight[jb];
        freeLeaf(b);
        removeChild(p, jb);
    }
    void rebalanceLeaf(uint32_t leaf) {
        const Leaf& l = leaves[leaf];
        if (l.parent == kNoTreeNode || l.count >= kLeafUnderfull) return;
        const uint32_t p = l.parent;
        const Inner& up = inners[p];
        const int32_t j = indexOfChild(up, leaf);
        if (l.count == 0) {
            freeLeaf(leaf);
            removeChild(p, j);
        } else if (j > 0 && leaves[up.child[j - 1]].count + l.count <= kLeafMergeRoom) {
            mergeLeaves(up.child[j - 1], leaf, p, j);
        } else if (j + 1 < up.count && l.count + leaves[up.child[j + 1]].count <= kLeafMergeRoom) {
            mergeLeaves(leaf, up.child[j + 1], p, j + 1);
        }
    }
    bool remove(int32_t slot) {
        if (slot < 0 || static_cast<size_t>(slot) >= leafOf.size()) return false;
        const uint32_t leaf = leafOf[static_cast<size_t>(slot)];
        if (leaf == kNoTreeNode) return false;
        Leaf& l = leaves[leaf];
        int32_t* at = std::find(l.slots, l.slots + l.count, slot);
        if (at == l.slots + l.count) return false;
        const int32_t index = static_cast<int32_t>(at - l.slots);
        moveEntries(leaf, index, leaf, index + 1, l.count - (index + 1));
        padKeys(leaf, l.count - 1, l.count);
        --l.count;
        leafOf[static_cast<size_t>(slot)] = kNoTreeNode;
        addWeight(leaf, -1);
        --total;
        ++version;
        rebalanceLeaf(leaf);
        return true;
    }

    // ---- bulk build ----

    // Orders live slots (given in slot order, which is their entry order) by key, equal keys in that order.
    void sortByKey(std::vector<int32_t>& slots, const uint8_t* records) const {
        const size_t n = slots.size();
        if (n < 2) return;
        if (intKeys) {
            // Key and slot in one unsigned number: the sign bit flipped makes signed order unsigned.
            std::vector<uint64_t> keyed(n);
            for (size_t i = 0; i < n; ++i) {
                uint32_t biased = bytes::load_u32(keyOf(records, slots[i]), 0) ^ 0x80000000u;
                keyed[i] = (static_cast<uint64_t>(biased) << 32) | static_cast<uint32_t>(slots[i]);
            }
            std::sort(keyed.begin(), keyed.end());
            for (size_t i = 0; i < n; ++i) slots[i] = static_cast<int32_t>(keyed[i] & 0xFFFFFFFFu);
            return;
        }
        // Sort on eight folded bytes past the prefix that every key shares, then settle equal runs
        // on the rest of the key; the slot breaks ties, which keeps the entry order.
        int32_t common = width;
        const uint8_t* firstKey = keyOf(records, slots[0]);
        for (size_t i = 1; i < n && common > 0; ++i) {
            const uint8_t* key = keyOf(records, slots[i]);
            int32_t b = 0;
            while (b < common && FoldKeyByte(key[b]) == FoldKeyByte(firstKey[b])) ++b;
            common = b;
        }
        if (common == width) return;
        const int32_t prefixEnd = std::min(width, common + 8);
        struct Keyed {
            uint64_t prefix;
            int32_t slot;
        };
        std::vector<Keyed> keyed(n);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* key = keyOf(records, slots[i]);
            uint64_t prefix = 0;
            for (int32_t b = common; b < common + 8; ++b) prefix = (prefix << 8) | (b < prefixEnd ? FoldKeyByte(key[b]) : 0u);
            keyed[i] = {prefix, slots[i]};
        }
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.prefix != b.prefix ? a.prefix < b.prefix : a.slot < b.slot;
        });
        for (size_t i = 0; i < n; ++i) slots[i] = keyed[i].slot;
        if (prefixEnd == width) return;
        auto restLess = [&](int32_t a, int32_t b) {
            const uint8_t* x = keyOf(records, a);
            const uint8_t* y = keyOf(records, b);
            for (int32_t i = prefixEnd; i < width; ++i) {
                int d = FoldKeyByte(x[i]) - FoldKeyByte(y[i]);
                if (d != 0) return d < 0;
            }
            return false;
        };
        for (size_t i = 0; i < n;) {
            size_t end = i + 1;
            while (end < n && keyed[end].prefix == keyed[i].prefix) ++end;
            if (end - i > 1) std::stable_sort(slots.begin() + static_cast<ptrdiff_t>(i), slots.begin() + static_cast<ptrdiff_t>(end), restLess);
            i = end;
        }
    }
    // Builds the tree over slots already in key order. Throws std::bad_alloc.
    void buildFrom(const uint8_t* records, const std::vector<int32_t>& sorted, int32_t slotCount) {
        clear();
        leafOf.assign(static_cast<size_t>(std::max(slotCount, 0)), kNoTreeNode);
        const size_t n = sorted.size();
        if (n == 0) return;
        for (int32_t s : sorted)
            if (static_cast<size_t>(s) >= leafOf.size()) leafOf.resize(static_cast<size_t>(s) + 1, kNoTreeNode);
        // Nodes of one level share the entries evenly, so no node at the end is nearly empty.
        auto nodesFor = [](size_t items, int32_t fill) { return std::max<size_t>(1, (items + static_cast<size_t>(fill) - 1) / static_cast<size_t>(fill)); };
        const size_t leafCount = nodesFor(n, kBuildLeafFill);
        leaves.reserve(leafCount);
        if (intKeys) leafKeys.reserve(leafCount);
        if (hinted) leafHints.reserve(leafCount);
        // Room for exactly the inner nodes the levels below will need, rather than the doubling that
        // growing one node at a time would leave.
        size_t innerCount = 0;
        for (size_t below = leafCount; below > 1;) {
            below = nodesFor(below, kBuildInnerFill);
            innerCount += below;
        }
        inners.reserve(innerCount);
        separators.reserve(innerCount * kTreeInnerChildren * static_cast<size_t>(separatorBytes));
        if (hinted) innerHints.reserve(innerCount);
        std::array<uint8_t, kRepoMaxKeyBytes> lowKey;
        std::array<uint8_t, kRepoMaxKeyBytes> highKey;
        std::vector<uint32_t> level;
        std::vector<int32_t> levelFirstSlot;  // the first slot under each node of the level
        level.reserve(leafCount);
        levelFirstSlot.reserve(leafCount);
        size_t next = 0;
        for (size_t i = 0; i < leafCount; ++i) {
            const size_t take = n / leafCount + (i < n % leafCount ? 1 : 0);
            const uint32_t id = i == 0 ? root : newLeaf();
            Leaf& leaf = leaves[id];
            leaf.count = static_cast<int32_t>(take);
            if (hinted) {
                // Between the separators the leaf will have: its own first key and the next leaf's.
                int32_t from = 0;
                if (i > 0 && i + 1 < leafCount) {
                    storeKey(lowKey.data(), keyOf(records, sorted[next]));
                    storeKey(highKey.data(), keyOf(records, sorted[next + take]));
                    from = sharedPrefix(lowKey.data(), highKey.data());
                }
                leafHints[id].from = static_cast<uint16_t>(from);
            }
            for (size_t k = 0; k < take; ++k) {
                setEntry(records, id, static_cast<int32_t>(k), sorted[next + k]);
                leafOf[static_cast<size_t>(sorted[next + k])] = id;
            }
            if (!level.empty()) {
                leaf.prev = level.back();
                leaves[level.back()].next = id;
            }
            level.push_back(id);
            levelFirstSlot.push_back(sorted[next]);
            next += take;
        }
        total = static_cast<int32_t>(n);
        bool leafLevel = true;
        while (level.size() > 1) {
            const size_t parents = nodesFor(level.size(), kBuildInnerFill);
            std::vector<uint32_t> up;
            std::vector<int32_t> upFirstSlot;
            up.reserve(parents);
            upFirstSlot.reserve(parents);
            size_t at = 0;
            for (size_t i = 0; i < parents; ++i) {
                const size_t take = level.size() / parents + (i < level.size() % parents ? 1 : 0);
                const uint32_t id = newInner();
                Inner& node = inners[id];
                node.leafChildren = leafLevel;
                node.count = static_cast<int32_t>(take);
                for (size_t k = 0; k < take; ++k) {
                    const uint32_t c = level[at + k];
                    node.child[k] = c;
                    node.weight[k] = weightOf(c, leafLevel);
                    setParent(c, leafLevel, id);
                    if (k > 0) storeKey(separatorAt(id, static_cast<int32_t>(k)), keyOf(records, levelFirstSlot[at + k]));
                }
                rehintInner(id);
                up.push_back(id);
                upFirstSlot.push_back(levelFirstSlot[at]);
                at += take;
            }
            level = std::move(up);
            levelFirstSlot = std::move(upFirstSlot);
            leafLevel = false;
            ++height;
        }
        root = level[0];
        ++version;
    }

    // Writes up to `room` slots in key order; the number written.
    int32_t writeSlots(int32_t* out, int32_t room) const {
        int32_t written = 0;
        for (uint32_t leaf = firstLeaf; leaf != kNoTreeNode && written < room; leaf = leaves[leaf].next) {
            const Leaf& l = leaves[leaf];
            const int32_t take = std::min(l.count, room - written);
            std::memcpy(out + written, l.slots, static_cast<size_t>(take) * sizeof(int32_t));
            written += take;
        }
        return written;
    }

    size_t memoryBytes() const {
        return leaves.capacity() * sizeof(Leaf) + leafKeys.capacity() * sizeof(leafKeys[0]) +
               leafHints.capacity() * sizeof(LeafHints) +
               inners.capacity() * sizeof(Inner) + innerHints.capacity() * sizeof(innerHints[0]) + separators.capacity() +
               leafOf.capacity() * sizeof(uint32_t) + (freeLeaves.capacity() + freeInners.capacity()) * sizeof(uint32_t);
    }

    bool check(const uint8_t* records, int32_t expected) const;
};

bool RepoIndex::Tree::check(const uint8_t* records, int32_t expected) const {
    if (total != expected) return false;
    // Leaves left to right: links, slot places, key order.
    int32_t seen = 0;
    int32_t previousSlot = -1;
    uint32_t previousLeaf = kNoTreeNode;
    for (uint32_t leaf = firstLeaf; leaf != kNoTreeNode; leaf = leaves[leaf].next) {
        const Leaf& l = leaves[leaf];
        if (l.prev != previousLeaf || l.count < 0 || l.count > kTreeLeafSlots) return false;
        if (l.count == 0 && !(height == 0 && leaf == root)) return false;
        if (intKeys)
            for (int32_t i = l.count; i < kTreeLeafSlots; ++i)
                if (leafKeys[leaf][static_cast<size_t>(i)] != kKeyPad) return false;
        for (int32_t i = 0; i < l.count; ++i) {
            const int32_t s = l.slots[i];
            if (s < 0 || static_cast<size_t>(s) >= leafOf.size() || leafOf[static_cast<size_t>(s)] != leaf) return false;
            if (intKeys && records && leafKeys[leaf][static_cast<size_t>(i)] != bytes::load_i32(keyOf(records, s), 0)) return false;
            if (hinted && records && leafHints[leaf].from != kNoHints &&
                leafHints[leaf].hint[i] != recordHint(records, s, leafHints[leaf].from))
                return false;
            if (previousSlot >= 0 && records) {
                Probe probe;
                probeOfKey(keyOf(records, s), probe);
                if (compareRecord(records, previousSlot, probe) > 0) return false;
            }
            previousSlot = s;
            ++seen;
        }
        previousLeaf = leaf;
    }
    if (seen != total) return false;
    size_t placed = 0;
    for (uint32_t leaf : leafOf) placed += leaf != kNoTreeNode;
    if (placed != static_cast<size_t>(total)) return false;
    // Inner nodes from the root: parents, counts, depth.
    struct Visit {
        uint32_t node;
        int32_t level;
    };
    std::vector<Visit> stack{{root, height}};
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        if (v.level == 0) continue;
        const Inner& n = inners[v.node];
        if (n.count < 1 || n.count > kTreeInnerChildren || n.leafChildren != (v.level == 1)) return false;
        if (v.node == root && (n.parent != kNoTreeNode || n.count < 2)) return false;
        if (hinted) {
            const int32_t from = n.hintFrom;
            for (int32_t j = 1; j < n.count; ++j) {
                if (std::memcmp(separatorAt(v.node, j), separatorAt(v.node, 1), static_cast<size_t>(from)) != 0) return false;
                if (innerHints[v.node][static_cast<size_t>(j)] != foldedHint(separatorAt(v.node, j), from)) return false;
            }
        }
        for (int32_t j = 0; j < n.count; ++j) {
            if (parentOf(n.child[j], n.leafChildren) != v.node) return false;
            if (weightOf(n.child[j], n.leafChildren) != n.weight[j]) return false;
            stack.push_back({n.child[j], v.level - 1});
        }
    }
    return true;
}

bool RepoIndex::FieldFits(const RepoFieldDesc& field, int32_t recordSize) {
    if (field.offset < 0 || field.length < 0 || field.length > kRepoMaxKeyBytes || recordSize <= 0) return false;
    int64_t end = static_cast<int64_t>(field.offset) + field.length;
    return end <= recordSize;
}

RepoIndex::RepoIndex(int32_t table, const RepoFieldDesc& field, RepoIndexKind kind, int32_t recordSize)
    : table_(table), offset_(field.offset), length_(field.length), type_(field.type), kind_(kind),
      recordSize_(recordSize), tree_(std::make_unique<Tree>(field.offset, field.length, field.type, recordSize)) {}

RepoIndex::~RepoIndex() {
    if (array_) GlobalFree(array_);
}

size_t RepoIndex::memoryBytes() const {
    return static_cast<size_t>(capacity_) * sizeof(int32_t) + tree_->memoryBytes() + image_.capacity();
}

int RepoIndex::compareKeys(const uint8_t* a, const uint8_t* b) const {
    if (type_ == 1 && length_ >= 4) {
        int32_t x = bytes::load_i32(a, 0);
        int32_t y = bytes::load_i32(b, 0);
        return (x > y) - (x < y);
    }
    for (int32_t i = 0; i < length_; ++i) {
        int d = FoldKeyByte(a[i]) - FoldKeyByte(b[i]);
        if (d != 0) return d;
    }
    return 0;
}

void RepoIndex::FillSortedArray(void* owner, void* data, SIZE_T bytes) {
    auto* index = static_cast<RepoIndex*>(owner);
    if (!index->arrayStale_) return;
    const int32_t room = static_cast<int32_t>(std::min<SIZE_T>(bytes / sizeof(int32_t), std::numeric_limits<int32_t>::max()));
    auto* out = static_cast<int32_t*>(data);
    const int32_t written = index->tree_->writeSlots(out, room);
    std::memset(out + written, 0, static_cast<size_t>(room - written) * sizeof(int32_t));
    index->arrayStale_ = false;
}

void RepoIndex::changed() {
    arrayStale_ = true;
    // A holder of the lock reads the block without locking it again, so it gets the change now.
    if (array_ && (GlobalFlags(array_) & GMEM_LOCKCOUNT) != 0) {
        GlobalLock(array_);
        GlobalUnlock(array_);
    }
}

int RepoIndex::build(const uint8_t* records, int32_t slotCount, const std::vector<bool>& isFree, int32_t liveCount) {
    std::vector<int32_t> slots;
    try {
        slots.reserve(static_cast<size_t>(std::max(liveCount, 0)));
        for (int32_t s = 0; s < slotCount; ++s)
            if (static_cast<size_t>(s) >= isFree.size() || !isFree[static_cast<size_t>(s)]) slots.push_back(s);
        tree_->sortByKey(slots, records);
        tree_->buildFrom(records, slots, slotCount);
    } catch (const std::bad_alloc&) {
        tree_->clear();
        count_ = 0;
        return 13;
    }
    count_ = static_cast<int32_t>(slots.size());

    int64_t room = std::max<int64_t>(static_cast<int64_t>(liveCount) + 2, static_cast<int64_t>(slots.size()));
    if (room > std::numeric_limits<int32_t>::max() / 4) return 13;
    HGLOBAL array = array_ ? GlobalReAlloc(array_, static_cast<SIZE_T>(room) * 4, kSortedArrayFlags)
                           : GlobalAlloc(kSortedArrayFlags, static_cast<SIZE_T>(room) * 4);
    if (!array) return 13;
    if (!array_) GlobalSetFillOnLock(array, FillSortedArray, this);
    array_ = array;
    capacity_ = static_cast<int32_t>(room);
    // The slots are at hand in order: write the array now rather than walk the leaves later.
    arrayStale_ = false;
    auto* out = static_cast<int32_t*>(GlobalLock(array_));
    if (!out) return 13;
    std::memset(out, 0, static_cast<size_t>(room) * sizeof(int32_t));
    if (!slots.empty()) std::memcpy(out, slots.data(), slots.size() * sizeof(int32_t));
    GlobalUnlock(array_);
    return 0;
}

bool RepoIndex::growArray() {
    // Grows to capacity x 1.25 + 1 entries, cut to a whole number.
    int64_t room = static_cast<int64_t>(static_cast<double>(capacity_) * 1.25 + 1.0);
    if (room > std::numeric_limits<int32_t>::max() / 4) return false;
    HGLOBAL array = array_ ? GlobalReAlloc(array_, static_cast<SIZE_T>(room) * 4, kSortedArrayFlags)
                           : GlobalAlloc(kSortedArrayFlags, static_cast<SIZE_T>(room) * 4);
    if (!array) return false;
    if (!array_) GlobalSetFillOnLock(array, FillSortedArray, this);
    array_ = array;
    capacity_ = static_cast<int32_t>(room);
    return true;
}

int RepoIndex::insert(const uint8_t* records, int32_t slot) {
    if (slot < 0) return 13;
    if (contains(slot)) remove(records, slot);
    if (capacity_ <= count_ && !growArray()) return 13;
    try {
        tree_->reserveForInsert(slot);
    } catch (const std::bad_alloc&) {
        return 13;
    }
    tree_->insert(records, slot);
    ++count_;
    // A slot that sorts last (a new record with the next key) is appended to an array that is up
    // to date, instead of the whole array being written again on its next lock: adding rows one by
    // one stays linear.
    if (!arrayStale_ && array_ && count_ <= capacity_ && tree_->positionOf(slot) == count_ - 1) {
        if (auto* out = static_cast<int32_t*>(GlobalLock(array_))) {
            out[count_ - 1] = slot;
            GlobalUnlock(array_);
            return 0;
        }
    }
    changed();
    return 0;
}

bool RepoIndex::contains(int32_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < tree_->leafOf.size() &&
           tree_->leafOf[static_cast<size_t>(slot)] != kNoTreeNode;
}

int32_t RepoIndex::positionOf(const uint8_t*, int32_t slot) const { return tree_->positionOf(slot); }

bool RepoIndex::remove(const uint8_t*, int32_t slot) {
    if (!tree_->remove(slot)) return false;
    --count_;
    changed();
    return true;
}

std::pair<int32_t, int32_t> RepoIndex::equalRange(const uint8_t* records, const uint8_t* key) const {
    return tree_->equalRange(records, key);
}

int32_t RepoIndex::slotAt(int32_t position) const { return tree_->slotAt(position); }

int32_t RepoIndex::firstEqual(const uint8_t* records, const uint8_t* key) const { return tree_->firstEqual(records, key); }

bool RepoIndex::checkStructure(const uint8_t* records) const { return tree_->check(records, count_); }
