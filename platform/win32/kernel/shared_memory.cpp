// Named shared memory over shm_open: each Windows block name becomes one POSIX name private to the
// user ("/procyra.<uid>.<name>"), created with O_EXCL and mode 0600. Handles come from a table of
// their own; CloseHandle reaches it through CloseMappingHandle when the handle is no process.
#include "platform/win32/shared_memory.h"

#include "kernel/handle_table.h"
#include "kernel/shared_memory_internal.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates, opens, maps and closes named memory blocks that processes of one user can share. A
// create or open call builds a Mapping around a descriptor and moves it into the handle table;
// MapViewOfFile looks it up there and records each view, so that UnmapViewOfFile can release it by
// address alone. The table and the view list share one mutex. Destroying a Mapping closes its
// descriptor, and the creator's also removes the POSIX name, after which the block can't be opened
// by name, though existing views and descriptors keep working.
struct Mapping {
    int fd = -1;
    size_t size = 0;
    std::string posixName;
    bool creator = false;
    ~Mapping() {
        if (fd >= 0) close(fd);
        if (creator) shm_unlink(posixName.c_str());
    }
};

struct MappingState {
    std::mutex mutex;
    win32::HandleTable<Mapping> handles{win32::HandleKind::Misc};
    // View address to mapped length, kept because munmap needs a length and UnmapViewOfFile
    // receives only the address.
    std::map<const void*, size_t> views;
};

MappingState& state() {
    // Never deleted, so the mutex and tables stay usable while other static objects are being
    // destroyed at exit.
    static MappingState* s = new MappingState;
    return *s;
}

std::string PosixName(LPCSTR name) {
    std::string out = "/procyra." + std::to_string(geteuid()) + ".";
    // Both slash kinds become '_', since a portable POSIX name has only its leading slash:
    // "Local\Feed" ends in "Local_Feed". "a/b" and "a\b" therefore name the same block.
    for (const char* p = name; *p; ++p) out += (*p == '/' || *p == '\\') ? '_' : *p;
    return out;
}

void resetMappings() {
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& [view, size] : s.views) munmap(const_cast<void*>(view), size);
    s.views.clear();
    s.handles.clear();
}

const win32::ResetRegistration kResetMappings(resetMappings, win32::ResetOrder::Resources);

}  // namespace

namespace win32 {
bool CloseMappingHandle(HANDLE handle) {
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    return s.handles.remove(handle) != nullptr;
}
}  // namespace win32

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCSTR name) {
    // The two halves form one 64-bit size: high 1 and low 0 give 4 GiB.
    const size_t size = (static_cast<size_t>(sizeHigh) << 32) | sizeLow;
    if (file != INVALID_HANDLE_VALUE || !name || !*name || size == 0 || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto mapping = std::make_unique<Mapping>();
    mapping->posixName = PosixName(name);
    mapping->fd = shm_open(mapping->posixName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (mapping->fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
        return 0;
    }
    // Set only once shm_open has succeeded. Set earlier, a name collision would make the
    // destructor unlink a block that belongs to someone else; set after ftruncate, a failure there
    // would leave the name behind.
    mapping->creator = true;
    mapping->size = size;
    if (ftruncate(mapping->fd, static_cast<off_t>(size)) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    HANDLE handle = s.handles.add(std::move(mapping));
    if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto mapping = std::make_unique<Mapping>();
    mapping->posixName = PosixName(name);
    mapping->fd = shm_open(mapping->posixName.c_str(), O_RDWR, 0);
    if (mapping->fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return 0;
    }
    struct stat info {};
    // Accepts only blocks owned by this user with no group or other permission bits: 0600 & 077 is
    // 0, while 0640 & 077 leaves 040 and is refused.
    if (fstat(mapping->fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    mapping->size = static_cast<size_t>(info.st_size);
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    HANDLE handle = s.handles.add(std::move(mapping));
    if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

void* MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    Mapping* mapping = s.handles.get(handle);
    const size_t offset = (static_cast<size_t>(offsetHigh) << 32) | offsetLow;
    // mmap needs a page-aligned offset. Testing offset against the size first keeps the
    // subtraction from wrapping, and comparing bytes with the remainder avoids an overflowing
    // offset + bytes.
    if (!mapping || offset % static_cast<size_t>(sysconf(_SC_PAGESIZE)) != 0 || offset >= mapping->size ||
        bytes > mapping->size - offset) {
        SetLastError(mapping ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Zero bytes means the rest of the block: size 10000 at offset 8192 maps 1808 bytes.
    const size_t length = bytes == 0 ? mapping->size - offset : bytes;
    const int protection = (access & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
    void* view = mmap(nullptr, length, protection, MAP_SHARED, mapping->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    s.views[view] = length;
    return view;
}

BOOL UnmapViewOfFile(const void* view) {
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    // Only the exact address MapViewOfFile returned is found; a pointer into the middle of a view
    // fails.
    auto it = s.views.find(view);
    if (it == s.views.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    munmap(const_cast<void*>(view), it->second);
    s.views.erase(it);
    return TRUE;
}

SIZE_T FileMappingSize(HANDLE handle) {
    MappingState& s = state();
    std::lock_guard lock(s.mutex);
    Mapping* mapping = s.handles.get(handle);
    return mapping ? mapping->size : 0;
}
