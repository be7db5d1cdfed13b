// CFile, the binary file of the libraries (Windows paths are mapped as the platform's file calls
// map them), and CMemFile, the same over a growable memory block. Failures come back as results,
// never as exceptions: Open fills a CFileException with the cause, Write answers FALSE, Read the
// bytes it got.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

#include <ctime>

// 64-bit sizes and positions (the Windows types).
using LONGLONG = long long;
using ULONGLONG = unsigned long long;

class CFileException {
public:
    enum Cause {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    int m_cause = none;
    LONG m_lOsError = 0;  // errno
    CString m_strFileName;
};

struct CFileStatus {
    std::time_t m_ctime = 0;
    std::time_t m_mtime = 0;
    std::time_t m_atime = 0;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;  // CFile::Attribute bits
    char m_szFullName[MAX_PATH] = {};
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,      // creates the file, emptying an existing one
        modeNoTruncate = 0x2000,  // with modeCreate: an existing file keeps its bytes
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Share flags are accepted and not enforced. FALSE, with the cause in *error, on failure.
    virtual BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    // TRUE when every byte was written.
    virtual BOOL Write(const void* buffer, UINT count);
    // The new position; (ULONGLONG)-1 when the seek fails (the position is then unchanged).
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual BOOL SetLength(ULONGLONG length);
    virtual BOOL Flush();
    virtual void Close();
    // Closes without reporting anything.
    virtual void Abort();

    CString GetFilePath() const { return path_; }
    CString GetFileName() const;
    BOOL GetStatus(CFileStatus& status) const;
    // FALSE when the path names nothing.
    static BOOL GetStatus(const char* path, CFileStatus& status);

    int m_hFile = hFileNull;

protected:
    CString path_;
};

// A file in memory. The block grows in steps of growBytes as it is written; a block given to the
// constructor or to Attach with growBytes 0 keeps its size, and writes past its end fail.
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands over the block (allocated with malloc when the file grew it; the caller frees it) and
    // leaves the file empty.
    BYTE* Detach();

    BOOL Open(const char*, UINT, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return position_; }
    ULONGLONG GetLength() const override { return length_; }
    BOOL SetLength(ULONGLONG length) override;
    BOOL Flush() override { return TRUE; }
    void Close() override;
    void Abort() override { Close(); }

private:
    bool grow(size_t needed);
    BYTE* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
    size_t position_ = 0;
    UINT growBytes_ = 1024;
    bool owned_ = true;
};
