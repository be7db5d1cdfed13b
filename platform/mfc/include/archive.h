// CArchive: the persistent-object byte format of the stored model and diagram files, read and written
// through a CFile with a buffer.
//
//   integers       little-endian, as wide as their type (BYTE 1, WORD and short 2, int and DWORD 4,
//                  long long 8, float 4, double 8); long is refused, since the stored form of a
//                  Windows LONG is 4 bytes while a Linux long has 8: cast to LONG or LONGLONG
//   CString        its length, then its bytes (no terminator): one byte below 0xFF; else 0xFF and a
//                  16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit length
//   count          16-bit below 0xFFFF; else 0xFFFF and a 32-bit count (WriteCount / ReadCount)
//   object         by reference: 0 for null; for the first object of a class 0xFFFF, the class's
//                  schema (16-bit), its name's length (16-bit) and the name, then the object's own
//                  Serialize; for a later object of a known class 0x8000 | the class's index, then
//                  the object; for an object already in the archive its index. Classes and objects
//                  are numbered together from 1 in the order they first appear. An index of 0x7FFF
//                  or more is written as 0x7FFF and a 32-bit value (with 0x80000000 for a class).
//
// Failures do not throw. The first one (end of the data, an unknown class, a schema other than the
// one filed, an index outside the archive, objects nested more than 1,000 deep, a write the file
// refused) is kept: GetError gives its cause, every later read gives zeros and null objects, every
// later write is dropped. Code that reads a stored count tests the archive in its loop, so damaged
// data ends the loop.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/file.h"
#include "platform/mfc/object.h"
#include "platform/win32/types.h"

#include <type_traits>
#include <unordered_map>
#include <vector>

class CArchiveException {
public:
    enum Cause {
        none = 0,
        generic = 1,    // the file could not be read or written, the archive was used after Close, or
                        // objects were nested too deep
        readOnly = 2,   // a write to a loading archive
        endOfFile = 3,  // the data ended inside an item
        writeOnly = 4,  // a read from a storing archive
        badIndex = 5,   // a class or object index that the archive has not given out
        badClass = 6,   // an unknown class name, or an object of another class than asked for
        badSchema = 7,  // a class stored with another schema than the one filed
    };
};

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return loading_; }
    BOOL IsStoring() const { return !loading_; }
    CFile* GetFile() const { return file_; }
    // Loading: no read-ahead bytes are left in the buffer.
    BOOL IsBufferEmpty() const;
    // Where the archive stands in its file: loading, the next byte it hands out (the file's position
    // less what the buffer read ahead); storing, the file's position plus what waits in the buffer.
    ULONGLONG GetPosition() const;

    // Writes the buffer to the file (storing).
    void Flush();
    // Flushes (storing) and lets go of the file; the archive is unusable afterwards.
    void Close();
    // Lets go of the file without flushing.
    void Abort();

    // The cause of the first failure (CArchiveException::Cause), 0 while none.
    int GetError() const { return error_; }
    BOOL HasFailed() const { return error_ != CArchiveException::none; }
    // Marks the archive failed (a Serialize that finds its data damaged); the first cause stays.
    void Fail(int cause);

    // The bytes read; a short read also fails the archive with endOfFile.
    UINT Read(void* buffer, UINT count);
    // Loading: copies up to `count` of the next bytes without taking them (for markers that may or
    // may not be there); how many there were. Never fails the archive.
    UINT Peek(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v) { return *this << static_cast<BYTE>(v); }
    CArchive& operator<<(WORD v);
    CArchive& operator<<(short v) { return *this << static_cast<WORD>(v); }
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(int v) { return *this << static_cast<DWORD>(v); }
    CArchive& operator<<(unsigned long long v);
    CArchive& operator<<(long long v) { return *this << static_cast<unsigned long long>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(bool) = delete;
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(long long& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;

    void WriteString(const CString& text);
    void ReadString(CString& text);
    void WriteCount(DWORD_PTR count);
    DWORD_PTR ReadCount();

    void WriteObject(const CObject* object);
    // The object read, created by its class's record when it is new; null for a null reference and
    // after a failure (an object that failed while reading itself is deleted, never handed out). With
    // `expected` given, an object of another class fails with badClass.
    CObject* ReadObject(const CRuntimeClass* expected);
    // Loading: how many classes and objects the archive has read so far. A ReadObject that leaves it
    // unchanged gave back an object read before (a reference, not a new object).
    size_t GetLoadedCount() const { return loaded_.size(); }

private:
    bool readExact(void* out, size_t count);
    bool fillBuffer();
    void writeBytes(const void* data, size_t count);
    bool writeClassTag(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* readNewClass();
    bool claimIndex(DWORD* index);
    bool usable(bool forWriting);

    CFile* file_;
    bool loading_;
    bool flushOnDelete_;
    int error_ = CArchiveException::none;
    std::vector<BYTE> buffer_;
    size_t bufferUsed_ = 0;  // storing: bytes waiting; loading: bytes held
    size_t bufferRead_ = 0;  // loading: bytes already taken

    // The numbering of classes and objects shared by the whole archive; index 0 is null.
    DWORD mapCount_ = 1;
    std::unordered_map<const CRuntimeClass*, DWORD> storedClasses_;
    std::unordered_map<const CObject*, DWORD> storedObjects_;
    struct LoadedEntry {
        const CRuntimeClass* runtimeClass;  // set for a class entry
        CObject* object;                     // set for an object entry
    };
    std::vector<LoadedEntry> loaded_;
    size_t nesting_ = 0;  // loading: objects being read inside one another now
};

CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);
CArchive& operator<<(CArchive& ar, const char* text);
CArchive& operator<<(CArchive& ar, const CObject* object);

template <class T>
    requires std::is_base_of_v<CObject, T>
CArchive& operator>>(CArchive& ar, T*& object) {
    object = static_cast<T*>(ar.ReadObject(RUNTIME_CLASS(T)));
    return ar;
}
