// Movable global memory over the handle table. A block never moves while locked; the lock count
// lives in the block, and every call checks the handle first, so a freed or foreign handle gives
// the documented failure value instead of touching freed memory.
#include "platform/win32/memory.h"

#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <cstring>
#include <sstream>
#include <unordered_map>

namespace {

struct Block {
    void* data = nullptr;
    size_t size = 0;
    size_t room = 0;      // bytes allocated; more than size after a growth, see GlobalReAlloc
    UINT flags = 0;
    uint32_t locks = 0;
    uint64_t serial = 0;
    GlobalFillFn fill = nullptr;
    void* fillOwner = nullptr;

    ~Block() { std::free(data); }
};

struct GlobalMemoryState {
    win32::HandleTable<Block> blocks{win32::HandleKind::Global};
    std::unordered_map<const void*, HGLOBAL> byAddress;
    uint64_t nextSerial = 1;
    int failingAllocations = 0;  // tests: allocations still to refuse
};

// Never destroyed: statics of the program made before the first block (the record server's
// indexes) free their blocks while the program exits, after a destroyed state would have gone.
GlobalMemoryState& memoryState() {
    static GlobalMemoryState* const s = new GlobalMemoryState;
    return *s;
}

const win32::ResetRegistration kResetMemory([] { memoryState() = GlobalMemoryState{}; }, win32::ResetOrder::Memory);

// malloc(0) may return null; keep every block addressable so GlobalLock of an empty block works.
void* allocateBytes(size_t bytes, bool zero) {
    size_t n = bytes ? bytes : 1;
    return zero ? std::calloc(1, n) : std::malloc(n);
}

Block* findBlock(HGLOBAL mem) {
    Block* b = memoryState().blocks.get(mem);
    if (!b) SetLastError(ERROR_INVALID_HANDLE);
    return b;
}

// Whether a test has asked this allocation to fail.
bool refuseAllocation() {
    if (memoryState().failingAllocations <= 0) return false;
    --memoryState().failingAllocations;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return true;
}

}  // namespace

void FailNextGlobalAllocationsForTests(int count) { memoryState().failingAllocations = count; }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (refuseAllocation()) return 0;
    auto block = std::make_unique<Block>();
    block->data = allocateBytes(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block->data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    block->size = bytes;
    block->room = bytes;
    block->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE);
    block->serial = memoryState().nextSerial++;
    void* address = block->data;
    HGLOBAL h = memoryState().blocks.add(std::move(block));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    memoryState().byAddress[address] = h;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    Block* b = findBlock(mem);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
        if (flags & GMEM_DISCARDABLE)
            b->flags |= GMEM_DISCARDABLE;
        else
            b->flags &= ~GMEM_DISCARDABLE;
        return mem;
    }
    if (bytes == b->size) return mem;
    if (refuseAllocation()) return 0;
    // A locked block may only move when the caller allows it: a shrink keeps its place, a growth fails.
    if (b->locks > 0 && !(flags & GMEM_MOVEABLE)) {
        if (bytes > b->size) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        b->size = bytes;
        return mem;
    }
    // A growth takes a quarter more room than asked for, so a block grown a little at a time (a
    // table gaining one record per add) is copied only now and then, not at every step.
    if (bytes > b->size && bytes <= b->room) {
        if (flags & GMEM_ZEROINIT) std::memset(static_cast<char*>(b->data) + b->size, 0, bytes - b->size);
        b->size = bytes;
        return mem;
    }
    const size_t room = bytes > b->size ? std::max(bytes, b->size + b->size / 4) : bytes;
    void* moved = std::realloc(b->data, room ? room : 1);
    if (!moved) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > b->size)
        std::memset(static_cast<char*>(moved) + b->size, 0, bytes - b->size);
    if (moved != b->data) {
        memoryState().byAddress.erase(b->data);
        memoryState().byAddress[moved] = mem;
        b->data = moved;
    }
    b->size = bytes;
    b->room = room;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Block* b = findBlock(mem);
    if (!b) return mem;
    memoryState().byAddress.erase(b->data);
    memoryState().blocks.remove(mem);
    return 0;
}

LPVOID GlobalLock(HGLOBAL mem) {
    Block* b = findBlock(mem);
    if (!b) return nullptr;
    if (b->fill) b->fill(b->fillOwner, b->data, b->size);
    if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Block* b = findBlock(mem);
    if (!b) return FALSE;
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

BOOL GlobalSetFillOnLock(HGLOBAL mem, GlobalFillFn fill, void* owner) {
    Block* b = findBlock(mem);
    if (!b) return FALSE;
    b->fill = fill;
    b->fillOwner = fill ? owner : nullptr;
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    Block* b = findBlock(mem);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
    Block* b = findBlock(mem);
    if (!b) return GMEM_INVALID_HANDLE;
    return (b->locks & GMEM_LOCKCOUNT) | (b->flags & GMEM_DISCARDABLE);
}

HGLOBAL GlobalHandle(LPCVOID address) {
    auto& map = memoryState().byAddress;
    auto it = map.find(address);
    if (it == map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return GlobalSize(mem); }

size_t GlobalLiveCount() { return memoryState().blocks.live(); }

namespace win32 {

std::atomic<long>& LiveHandleCounter(uint32_t kind) {
    static std::atomic<long> counters[16];
    return counters[kind & 15];
}

}  // namespace win32

LiveHandleCounts CountLiveHandles() {
    using win32::HandleKind;
    auto live = [](HandleKind kind) { return win32::LiveHandleCounter(static_cast<uint32_t>(kind)).load(); };
    LiveHandleCounts c;
    c.windows = live(HandleKind::Window);
    c.menus = live(HandleKind::Menu);
    c.gdiObjects = live(HandleKind::Gdi);
    c.deviceContexts = live(HandleKind::Dc);
    c.globalBlocks = live(HandleKind::Global);
    c.addressTokens = live(HandleKind::Token);
    c.icons = live(HandleKind::Icon);
    c.imageLists = live(HandleKind::ImageList);
    for (HandleKind kind : {HandleKind::Accel, HandleKind::Instance, HandleKind::Hook, HandleKind::Key,
                            HandleKind::Process, HandleKind::Find, HandleKind::Misc})
        c.others += live(kind);
    return c;
}

std::string GlobalLeakReport() {
    std::ostringstream out;
    memoryState().blocks.forEach([&](uint32_t h, const Block& b) {
        out << "block 0x" << std::hex << h << std::dec << ": " << b.size << " bytes, " << b.locks
            << " locks, allocation #" << b.serial << "\n";
    });
    return out.str();
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    *status = MEMORYSTATUS{};
    // /proc/meminfo gives kB; the figures a program may use are the available ones.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
    while (meminfo >> key >> kb) {
        std::getline(meminfo, unit);
        if (key == "MemTotal:") total = kb * 1024;
        else if (key == "MemAvailable:") available = kb * 1024;
        else if (key == "SwapTotal:") swapTotal = kb * 1024;
        else if (key == "SwapFree:") swapFree = kb * 1024;
    }
    status->dwTotalPhys = static_cast<SIZE_T>(total);
    status->dwAvailPhys = static_cast<SIZE_T>(available);
    status->dwTotalPageFile = static_cast<SIZE_T>(total + swapTotal);
    status->dwAvailPageFile = static_cast<SIZE_T>(available + swapFree);
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    status->dwTotalVirtual = limited ? static_cast<SIZE_T>(limit.rlim_cur) : static_cast<SIZE_T>(uint64_t{1} << 47);
    status->dwAvailVirtual = status->dwTotalVirtual;
}
