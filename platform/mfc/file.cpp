// CFile over the system's file descriptors (Windows paths mapped by the platform layer) and CMemFile
// over a block of memory that grows as it is written.
#include "platform/mfc/file.h"

#include "platform/win32/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fileCauseOfErrno(int error) {
    switch (error) {
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return CFileException::accessDenied;  // a link at the name of a file being made
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case ENOSPC: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    default: return CFileException::generic;
    }
}

void reportFileError(CFileException* error, int cause, int osError, const char* path) {
    if (!error) return;
    error->m_cause = cause;
    error->m_lOsError = osError;
    error->m_strFileName = path ? path : "";
}

}  // namespace

// ---- CFile -----------------------------------------------------------------------------------------

CFile::~CFile() {
    if (m_hFile != hFileNull) ::close(m_hFile);
}

BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error) {
    if (m_hFile != hFileNull) Close();
    if (!path || !*path) {
        reportFileError(error, CFileException::badPath, 0, path);
        return FALSE;
    }
    int flags = O_CLOEXEC;
    switch (openFlags & 3u) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    if (openFlags & modeCreate) {
        // What is made is the entry at the name: a link planted there is refused, never followed.
        flags |= O_CREAT | O_NOFOLLOW;
        if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    std::string mapped = MapWindowsPath(path);
    // Only plain files: a pipe or a device named where a file is wanted would hold the program in
    // the open (a pipe until someone writes to it) or give bytes without end. What the name shows
    // is looked at before it is opened, and what was opened again, in case the name changed between.
    struct stat info {};
    if (::stat(mapped.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        reportFileError(error, CFileException::accessDenied, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
        return FALSE;
    }
    int fd = ::open(mapped.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        reportFileError(error, fileCauseOfErrno(errno), errno, path);
        return FALSE;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reportFileError(error, CFileException::accessDenied, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
        return FALSE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_hFile = fd;
    path_ = path;
    reportFileError(error, CFileException::none, 0, path);
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_hFile == hFileNull) return 0;
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(m_hFile, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

BOOL CFile::Write(const void* buffer, UINT count) {
    if (m_hFile == hFileNull) return FALSE;
    const char* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_hFile, in + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FALSE;
        done += static_cast<size_t>(n);
    }
    return TRUE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (m_hFile == hFileNull) return static_cast<ULONGLONG>(-1);
    int whence = from == end ? SEEK_END : (from == current ? SEEK_CUR : SEEK_SET);
    off_t at = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
    return at < 0 ? static_cast<ULONGLONG>(-1) : static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetPosition() const {
    if (m_hFile == hFileNull) return 0;
    off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
    struct stat info {};
    if (m_hFile == hFileNull || ::fstat(m_hFile, &info) != 0) return 0;
    return static_cast<ULONGLONG>(info.st_size);
}

BOOL CFile::SetLength(ULONGLONG length) {
    return m_hFile != hFileNull && ::ftruncate(m_hFile, static_cast<off_t>(length)) == 0;
}

BOOL CFile::Flush() { return m_hFile != hFileNull && ::fsync(m_hFile) == 0; }

void CFile::Close() {
    if (m_hFile != hFileNull) ::close(m_hFile);
    m_hFile = hFileNull;
}

void CFile::Abort() { Close(); }

CString CFile::GetFileName() const {
    int cut = std::max(path_.ReverseFind('\\'), path_.ReverseFind('/'));
    return path_.Mid(cut + 1);
}

BOOL CFile::GetStatus(CFileStatus& status) const {
    if (m_hFile == hFileNull) return FALSE;
    return GetStatus(path_, status);
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
    status = CFileStatus{};
    if (!path || !*path) return FALSE;
    std::string mapped = MapWindowsPath(path);
    struct stat info {};
    if (::stat(mapped.c_str(), &info) != 0) return FALSE;
    status.m_ctime = info.st_ctime;
    status.m_mtime = info.st_mtime;
    status.m_atime = info.st_atime;
    status.m_size = static_cast<ULONGLONG>(info.st_size);
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_READONLY) status.m_attribute |= readOnly;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) status.m_attribute |= directory;
        if (attributes & FILE_ATTRIBUTE_HIDDEN) status.m_attribute |= hidden;
    }
    if (GetFullPathNameA(path, MAX_PATH, status.m_szFullName, nullptr) >= MAX_PATH) status.m_szFullName[0] = '\0';
    return TRUE;
}

// ---- CMemFile --------------------------------------------------------------------------------------

CMemFile::CMemFile(UINT growBytes) : growBytes_(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes) { Attach(buffer, size, growBytes); }

CMemFile::~CMemFile() { Close(); }

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes) {
    Close();
    buffer_ = buffer;
    capacity_ = size;
    // A block handed in to be read holds its data; one handed in to grow starts empty.
    length_ = growBytes == 0 ? size : 0;
    position_ = 0;
    growBytes_ = growBytes;
    owned_ = false;
}

BYTE* CMemFile::Detach() {
    BYTE* block = buffer_;
    buffer_ = nullptr;
    capacity_ = length_ = position_ = 0;
    owned_ = true;
    return block;
}

BOOL CMemFile::Open(const char*, UINT, CFileException* error) {
    reportFileError(error, CFileException::generic, 0, nullptr);
    return FALSE;
}

bool CMemFile::grow(size_t needed) {
    if (needed <= capacity_) return true;
    if (growBytes_ == 0) return false;
    // At least doubled, in whole steps: a file written piece by piece is copied a few times in all,
    // not once per step (a model of some hundred kilobytes took seconds).
    const size_t step = growBytes_;
    const size_t wanted = std::max(needed, capacity_ * 2);
    const size_t capacity = ((wanted + step - 1) / step) * step;
    BYTE* block = nullptr;
    if (owned_) {
        block = static_cast<BYTE*>(std::realloc(buffer_, capacity));
    } else {
        // An attached block that may grow is copied into one of our own.
        block = static_cast<BYTE*>(std::malloc(capacity));
        if (block && buffer_) std::memcpy(block, buffer_, length_);
    }
    if (!block) return false;
    buffer_ = block;
    capacity_ = capacity;
    owned_ = true;
    return true;
}

UINT CMemFile::Read(void* buffer, UINT count) {
    if (position_ >= length_) return 0;
    size_t n = std::min(static_cast<size_t>(count), length_ - position_);
    std::memcpy(buffer, buffer_ + position_, n);
    position_ += n;
    return static_cast<UINT>(n);
}

BOOL CMemFile::Write(const void* buffer, UINT count) {
    if (count == 0) return TRUE;
    size_t end = position_ + count;
    if (!grow(end)) return FALSE;
    if (position_ > length_) std::memset(buffer_ + length_, 0, position_ - length_);
    std::memcpy(buffer_ + position_, buffer, count);
    position_ = end;
    length_ = std::max(length_, end);
    return TRUE;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG base = from == end ? static_cast<LONGLONG>(length_) : (from == current ? static_cast<LONGLONG>(position_) : 0);
    LONGLONG at = base + offset;
    if (at < 0) return static_cast<ULONGLONG>(-1);
    position_ = static_cast<size_t>(at);
    return static_cast<ULONGLONG>(at);
}

BOOL CMemFile::SetLength(ULONGLONG length) {
    if (!grow(static_cast<size_t>(length))) return FALSE;
    if (length > length_) std::memset(buffer_ + length_, 0, static_cast<size_t>(length) - length_);
    length_ = static_cast<size_t>(length);
    position_ = std::min(position_, length_);
    return TRUE;
}

void CMemFile::Close() {
    if (owned_) std::free(buffer_);
    buffer_ = nullptr;
    capacity_ = length_ = position_ = 0;
    owned_ = true;
}
