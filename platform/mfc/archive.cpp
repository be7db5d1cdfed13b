// CArchive: the buffered reader and writer of the archive format (archive.h gives the bytes), with
// its object tags. The first failure is kept and disarms the archive, so a damaged file ends a read
// with an error instead of a crash.
#include "platform/mfc/archive.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

// The WORD tag in front of an object has three special values: 0 is a null pointer, 0xFFFF
// introduces a class by name, and 0x7FFF says that a DWORD with a larger index follows. In the
// other tags the top bit marks a class and the low 15 bits are the index: 0x8003 starts a new
// object of class 3, while 0x0003 refers back to object 3.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
// The class mark of the DWORD form, in bit 31; the bits below it are the index.
constexpr DWORD kBigClassTag = 0x80000000u;
// Indexes are capped well below bit 31, so an index can never be mistaken for a class mark.
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;
// A class name longer than this is taken for damaged data.
constexpr WORD kMaxClassNameLength = 63;
// Objects read inside one another (each new object reads the next within its own data): deeper
// nesting is taken for damaged data, before it exhausts the stack.
constexpr size_t kMaxObjectNesting = 1000;

}  // namespace

// A null file does not stop construction: the archive starts out failed, so later reads and writes
// do nothing.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : file_(file), loading_((mode & load) != 0), flushOnDelete_((mode & bNoFlushOnDelete) == 0) {
    // The buffer must hold at least one byte, because the refill and write loops move forward by
    // its free space.
    buffer_.resize(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 4096);
    loaded_.push_back(LoadedEntry{nullptr, nullptr});  // index 0: null
    if (!file_) error_ = CArchiveException::generic;
}

// A write that fails here can no longer be noticed, so a caller who needs the result calls Close
// first and then checks for failure. After Close or Abort the file pointer is null and nothing is
// written.
CArchive::~CArchive() {
    if (file_ && !loading_ && flushOnDelete_) Flush();
}

BOOL CArchive::IsBufferEmpty() const { return !loading_ || bufferRead_ >= bufferUsed_; }

// The position as the user of the archive sees it, not that of the file. When loading, the bytes
// read ahead are subtracted: with the file at 4096, 4096 bytes buffered and 100 consumed, the
// result is 100. When storing, the bytes still waiting are added.
ULONGLONG CArchive::GetPosition() const {
    if (!file_) return 0;
    const ULONGLONG filePosition = file_->GetPosition();
    if (!loading_) return filePosition + bufferUsed_;
    const size_t ahead = bufferUsed_ > bufferRead_ ? bufferUsed_ - bufferRead_ : 0;
    return filePosition >= ahead ? filePosition - ahead : 0;
}

void CArchive::Fail(int cause) {
    if (error_ == CArchiveException::none && cause != CArchiveException::none) error_ = cause;
}

// The gate in front of reads and writes. Use in the wrong direction is itself recorded as the
// failure, so a single read from a storing archive also blocks its later writes.
bool CArchive::usable(bool forWriting) {
    if (error_ != CArchiveException::none) return false;
    if (!file_) {
        Fail(CArchiveException::generic);
        return false;
    }
    if (forWriting && loading_) {
        Fail(CArchiveException::readOnly);
        return false;
    }
    if (!forWriting && !loading_) {
        Fail(CArchiveException::writeOnly);
        return false;
    }
    return true;
}

void CArchive::Flush() {
    if (!file_ || loading_ || bufferUsed_ == 0) return;
    if (error_ == CArchiveException::none && !file_->Write(buffer_.data(), static_cast<UINT>(bufferUsed_))) {
        Fail(CArchiveException::generic);
    }
    // Emptied even when the write failed: those bytes are dropped, and the destructor does not try
    // them again.
    bufferUsed_ = 0;
}

// Ends use of the file without closing the CFile itself. The error stays readable afterwards, and
// further reads or writes fail because the file pointer is null.
void CArchive::Close() {
    if (!loading_) Flush();
    file_ = nullptr;
}

// Lets go of the file without flushing, so bytes still in the buffer are lost.
void CArchive::Abort() { file_ = nullptr; }

// ---- Bytes -----------------------------------------------------------------------------------------

bool CArchive::fillBuffer() {
    // Unread bytes move to the front and the file fills the space behind them. True means that at
    // least one byte arrived, perhaps fewer than wanted, so callers loop. A buffer full of unread
    // bytes leaves no room and gives false.
    size_t left = bufferUsed_ - bufferRead_;
    if (left > 0 && bufferRead_ > 0) std::memmove(buffer_.data(), buffer_.data() + bufferRead_, left);
    bufferUsed_ = left;
    bufferRead_ = 0;
    UINT got = file_->Read(buffer_.data() + bufferUsed_, static_cast<UINT>(buffer_.size() - bufferUsed_));
    bufferUsed_ += got;
    return got > 0;
}

// Delivers all the bytes or none: on failure the whole output is zeroed, including any part
// already copied. The number operators and ReadString build on this.
bool CArchive::readExact(void* out, size_t count) {
    BYTE* dst = static_cast<BYTE*>(out);
    if (!usable(false)) {
        std::memset(dst, 0, count);
        return false;
    }
    size_t done = 0;
    while (done < count) {
        if (bufferRead_ >= bufferUsed_ && !fillBuffer()) {
            std::memset(dst, 0, count);  // a value cut short reads as 0, like every later one
            Fail(CArchiveException::endOfFile);
            return false;
        }
        size_t n = std::min(count - done, bufferUsed_ - bufferRead_);
        std::memcpy(dst + done, buffer_.data() + bufferRead_, n);
        bufferRead_ += n;
        done += n;
    }
    return true;
}

// Copies the next bytes without consuming them. The count is cut to the buffer size, since the
// bytes must all be buffered at once. Reaching the end of the file just gives a smaller count and
// records no failure.
UINT CArchive::Peek(void* buffer, UINT count) {
    if (!loading_ || HasFailed() || !file_) return 0;
    if (count > buffer_.size()) count = static_cast<UINT>(buffer_.size());
    while (bufferUsed_ - bufferRead_ < count && fillBuffer()) {
    }
    const UINT available = static_cast<UINT>(std::min<size_t>(count, bufferUsed_ - bufferRead_));
    std::memcpy(buffer, buffer_.data() + bufferRead_, available);
    return available;
}

// A full buffer is written out when more bytes come, not when it fills. With a 10-byte buffer
// holding 8, writing 5 bytes copies 2, flushes, then copies the other 3, which wait for the next
// Flush.
void CArchive::writeBytes(const void* data, size_t count) {
    if (!usable(true)) return;
    const BYTE* src = static_cast<const BYTE*>(data);
    while (count > 0) {
        if (bufferUsed_ == buffer_.size()) {
            Flush();
            if (error_ != CArchiveException::none) return;
        }
        size_t n = std::min(count, buffer_.size() - bufferUsed_);
        std::memcpy(buffer_.data() + bufferUsed_, src, n);
        bufferUsed_ += n;
        src += n;
        count -= n;
    }
}

// Unlike readExact, a short read keeps the bytes it got and returns their number, but it still
// records endOfFile, which blocks later reads.
UINT CArchive::Read(void* buffer, UINT count) {
    if (!usable(false)) return 0;
    BYTE* dst = static_cast<BYTE*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (bufferRead_ >= bufferUsed_ && !fillBuffer()) {
            Fail(CArchiveException::endOfFile);
            break;
        }
        size_t n = std::min(static_cast<size_t>(count) - done, bufferUsed_ - bufferRead_);
        std::memcpy(dst + done, buffer_.data() + bufferRead_, n);
        bufferRead_ += n;
        done += n;
    }
    return static_cast<UINT>(done);
}

void CArchive::Write(const void* buffer, UINT count) { writeBytes(buffer, count); }

// ---- Numbers ---------------------------------------------------------------------------------------

CArchive& CArchive::operator<<(BYTE v) {
    writeBytes(&v, 1);
    return *this;
}
// Neither type nor width is written with a number, so a reader must take the values back in the
// same order and with the same sizes.
CArchive& CArchive::operator<<(WORD v) {
    BYTE b[2];
    bytes::store_u16(b, 0, v);
    writeBytes(b, 2);
    return *this;
}
CArchive& CArchive::operator<<(DWORD v) {
    BYTE b[4];
    bytes::store_u32(b, 0, v);
    writeBytes(b, 4);
    return *this;
}
CArchive& CArchive::operator<<(unsigned long long v) {
    BYTE b[8];
    bytes::store_u64(b, 0, v);
    writeBytes(b, 8);
    return *this;
}
CArchive& CArchive::operator<<(float v) {
    BYTE b[4];
    bytes::store_f32(b, 0, v);
    writeBytes(b, 4);
    return *this;
}
CArchive& CArchive::operator<<(double v) {
    BYTE b[8];
    bytes::store_f64(b, 0, v);
    writeBytes(b, 8);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& v) {
    readExact(&v, 1);
    return *this;
}
CArchive& CArchive::operator>>(char& v) {
    BYTE b = 0;
    readExact(&b, 1);
    v = static_cast<char>(b);
    return *this;
}
// On failure readExact fills the bytes with zeros, so the decoding below never sees unset memory
// and the value becomes 0. Callers tell this from a stored 0 by HasFailed.
CArchive& CArchive::operator>>(WORD& v) {
    BYTE b[2];
    readExact(b, 2);
    v = bytes::load_u16(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(short& v) {
    BYTE b[2];
    readExact(b, 2);
    v = bytes::load_i16(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& v) {
    BYTE b[4];
    readExact(b, 4);
    v = bytes::load_u32(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(int& v) {
    BYTE b[4];
    readExact(b, 4);
    v = bytes::load_i32(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(unsigned long long& v) {
    BYTE b[8];
    readExact(b, 8);
    v = bytes::load_u64(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(long long& v) {
    BYTE b[8];
    readExact(b, 8);
    v = bytes::load_i64(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(float& v) {
    BYTE b[4];
    readExact(b, 4);
    v = bytes::load_f32(b, 0);
    return *this;
}
CArchive& CArchive::operator>>(double& v) {
    BYTE b[8];
    readExact(b, 8);
    v = bytes::load_f64(b, 0);
    return *this;
}

// ---- Texts and counts ------------------------------------------------------------------------------

void CArchive::WriteString(const CString& text) {
    // The length takes the shortest of three forms. 254 is one BYTE; 255 is 0xFF and then the WORD
    // 255; from 0xFFFE on, 0xFF and the WORD 0xFFFF come before a DWORD. 0xFFFE itself needs the
    // long form because that WORD marks a wide-character text.
    size_t length = static_cast<size_t>(text.GetLength());
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
    writeBytes(static_cast<LPCSTR>(text), length);
}

// Emptied first and assigned only after all bytes have arrived, so a failed read leaves an empty
// text and never a partial one.
void CArchive::ReadString(CString& text) {
    text.Empty();
    BYTE shortLength = 0;
    *this >> shortLength;
    size_t length = shortLength;
    if (shortLength == 0xFF) {
        WORD wordLength = 0;
        *this >> wordLength;
        length = wordLength;
        if (wordLength == 0xFFFE) {
            // The marker of a wide-character text: no file of this system holds one.
            Fail(CArchiveException::generic);
            return;
        }
        if (wordLength == 0xFFFF) {
            DWORD longLength = 0;
            *this >> longLength;
            length = longLength;
        }
    }
    if (HasFailed()) return;
    // Read in pieces, so a damaged length costs no more memory than the data holds.
    std::string value;
    char piece[4096];
    while (value.size() < length && !HasFailed()) {
        size_t want = std::min(length - value.size(), sizeof piece);
        if (!readExact(piece, want)) break;
        value.append(piece, want);
    }
    if (!HasFailed()) text = CString(std::string_view(value));
}

// 65534 is the largest count that fits the WORD form; 65535 is written as the WORD 0xFFFF followed
// by a DWORD, because 0xFFFF is the marker.
void CArchive::WriteCount(DWORD_PTR count) {
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(count);
    }
}

// A failed read gives 0, so a loop over the count simply does not run.
DWORD_PTR CArchive::ReadCount() {
    WORD shortCount = 0;
    *this >> shortCount;
    if (shortCount != 0xFFFF) return shortCount;
    DWORD longCount = 0;
    *this >> longCount;
    return longCount;
}

CArchive& operator<<(CArchive& ar, const CString& text) {
    ar.WriteString(text);
    return ar;
}
CArchive& operator>>(CArchive& ar, CString& text) {
    ar.ReadString(text);
    return ar;
}
CArchive& operator<<(CArchive& ar, const char* text) {
    ar.WriteString(CString(text));
    return ar;
}
CArchive& operator<<(CArchive& ar, const CObject* object) {
    ar.WriteObject(object);
    return ar;
}

// ---- Objects ---------------------------------------------------------------------------------------

bool CArchive::claimIndex(DWORD* index) {
    // Classes and objects draw their indexes from this one counter, in the order they appear in
    // the data. Writer and reader must claim at the same points, or every later reference would
    // name the wrong entry.
    if (mapCount_ > kMaxMapCount) {
        Fail(CArchiveException::badIndex);
        return false;
    }
    *index = mapCount_++;
    return true;
}

// Writes what tells the reader which class to create: a short reference if the class was stored
// before, otherwise its schema and name.
bool CArchive::writeClassTag(const CRuntimeClass* runtimeClass) {
    if (runtimeClass->m_wSchema == 0xFFFF || !runtimeClass->m_lpszClassName) {
        Fail(CArchiveException::badClass);  // the class is not serialisable
        return false;
    }
    auto known = storedClasses_.find(runtimeClass);
    if (known != storedClasses_.end()) {
        // Index 0x7FFF and above must use the DWORD form: as a WORD, 0x7FFF would read as the
        // big-index marker and, with the class bit set, as the new-class tag 0xFFFF.
        if (known->second < kBigObjectTag) {
            *this << static_cast<WORD>(kClassTag | known->second);
        } else {
            *this << kBigObjectTag << static_cast<DWORD>(kBigClassTag | known->second);
        }
        return !HasFailed();
    }
    size_t nameLength = std::strlen(runtimeClass->m_lpszClassName);
    *this << kNewClassTag << static_cast<WORD>(runtimeClass->m_wSchema) << static_cast<WORD>(nameLength);
    writeBytes(runtimeClass->m_lpszClassName, nameLength);
    DWORD index = 0;
    if (!claimIndex(&index)) return false;
    storedClasses_[runtimeClass] = index;
    return !HasFailed();
}

// An object is written in full once; later occurrences become its index, so shared pointers and
// cycles survive. Objects are recognised by address, so they must stay alive while the archive is
// in use: a new object at a reused address would be stored as the old one.
void CArchive::WriteObject(const CObject* object) {
    if (!usable(true)) return;
    if (!object) {
        *this << kNullTag;
        return;
    }
    auto known = storedObjects_.find(object);
    if (known != storedObjects_.end()) {
        if (known->second < kBigObjectTag) {
            *this << static_cast<WORD>(known->second);
        } else {
            *this << kBigObjectTag << known->second;
        }
        return;
    }
    if (!writeClassTag(object->GetRuntimeClass())) return;
    DWORD index = 0;
    if (!claimIndex(&index)) return;
    // Entered before Serialize, so an object that reaches itself through its members writes a
    // reference instead of recursing without end.
    storedObjects_[object] = index;
    // Serialize is not const in the object model; the archive only reads the object when storing.
    const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::readNewClass() {
    WORD schema = 0;
    WORD nameLength = 0;
    *this >> schema >> nameLength;
    if (HasFailed()) return nullptr;
    if (nameLength > kMaxClassNameLength) {
        Fail(CArchiveException::badClass);
        return nullptr;
    }
    // One byte longer than the longest accepted name and filled with zeros, so the name is always
    // terminated.
    char name[kMaxClassNameLength + 1] = {};
    if (!readExact(name, nameLength)) return nullptr;
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
    if (!runtimeClass) {
        Fail(CArchiveException::badClass);
        return nullptr;
    }
    if (runtimeClass->m_wSchema != schema) {
        Fail(CArchiveException::badSchema);
        return nullptr;
    }
    DWORD index = 0;
    if (!claimIndex(&index)) return nullptr;
    // Each claimed index gets one entry here, which keeps positions in loaded_ equal to the
    // indexes in the data. A class entry has no object and an object entry has no class.
    loaded_.push_back(LoadedEntry{runtimeClass, nullptr});
    return runtimeClass;
}

// Null is returned both for a stored null and for a failure, so callers must check HasFailed to
// tell them apart. A class given as expected is checked for new objects and for references alike.
CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
    if (!usable(false)) return nullptr;
    WORD tag = 0;
    *this >> tag;
    if (HasFailed()) return nullptr;

    const CRuntimeClass* runtimeClass = nullptr;
    if (tag == kNewClassTag) {
        runtimeClass = readNewClass();
        if (!runtimeClass) return nullptr;
    } else {
        DWORD reference = 0;
        if (tag == kBigObjectTag) {
            *this >> reference;
            if (HasFailed()) return nullptr;
        } else {
            // Brings the WORD form into the DWORD layout: 0x8003 becomes 0x80000003, so the code
            // below handles one format.
            reference = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
        }
        DWORD index = reference & ~kBigClassTag;
        if (index >= loaded_.size()) {
            Fail(CArchiveException::badIndex);
            return nullptr;
        }
        const LoadedEntry& entry = loaded_[index];
        if ((reference & kBigClassTag) == 0) {
            // A reference to an object read before (or null).
            if (index == 0) return nullptr;
            // The index belongs to a class, not an object, so the data is damaged.
            if (!entry.object) {
                Fail(CArchiveException::badIndex);
                return nullptr;
            }
            if (expected && !entry.object->IsKindOf(expected)) {
                Fail(CArchiveException::badClass);
                return nullptr;
            }
            return entry.object;
        }
        if (!entry.runtimeClass) {
            Fail(CArchiveException::badIndex);
            return nullptr;
        }
        runtimeClass = entry.runtimeClass;
    }

    if (expected && !runtimeClass->IsDerivedFrom(expected)) {
        Fail(CArchiveException::badClass);
        return nullptr;
    }
    // Checked before the object is created, so a refusal leaves nothing to free.
    if (nesting_ >= kMaxObjectNesting) {
        Fail(CArchiveException::generic);
        return nullptr;
    }
    CObject* object = runtimeClass->CreateObject();
    if (!object) {
        Fail(CArchiveException::badClass);
        return nullptr;
    }
    DWORD index = 0;
    if (!claimIndex(&index)) {
        delete object;
        return nullptr;
    }
    // Entered before it reads itself, so references to it from inside its own data resolve.
    const size_t entry = loaded_.size();
    // Its place is remembered as a number, not a reference, because objects read inside Serialize
    // append to loaded_ and may move its entries.
    loaded_.push_back(LoadedEntry{nullptr, object});
    ++nesting_;
    object->Serialize(*this);
    --nesting_;
    if (HasFailed()) {
        // A partly read object is never handed out: its caller would take a half-filled one for whole.
        loaded_[entry].object = nullptr;
        delete object;
        return nullptr;
    }
    return object;
}
