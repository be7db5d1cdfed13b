// Container files as the record store and the record-file layer of the libraries see them: a
// directory of 20-byte entries {table, record size, record count, capacity, offset} at a known offset
// (after the 36-byte "V32" header of organisation and process files, at 0 in "sysfiles.dat" and the
// view file), followed by the tables' records. Reads are checked against the file's size; writes
// replace the whole file through a temporary file, so on disk a container is always the old version
// or the new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kContainerHeaderSize = 36;
constexpr int32_t kContainerDirEntrySize = 20;
constexpr int32_t kSysFilesHeaderEntries = 7;

struct ContainerDirEntry {
    int32_t table = 0;
    int32_t recordSize = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t offset = 0;
};

ContainerDirEntry LoadDirEntry(const uint8_t* at);
void StoreDirEntry(uint8_t* at, const ContainerDirEntry& entry);

constexpr const char kContainerTag[4] = {'V', '3', '2', '\0'};

// The 36-byte header of a tagged container: "V32" and its terminator, the data version, the number
// of directory entries, the byte 1, zeros.
std::vector<uint8_t> ContainerHeaderBytes(int32_t entries, int32_t dataVersion);

// One table of a tagged container being laid out: its directory values and the bytes of its room
// (capacity x record size; fewer bytes given leave the rest zero, none a zeroed room).
struct ContainerTableRoom {
    int32_t table = 0;
    int32_t recordSize = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    const uint8_t* records = nullptr;
    size_t recordBytes = 0;
};

// A whole tagged container: header, the directory at 36, then each table's room in the given order
// from 36 + 20 x tables. `directory` (when given) receives the entries. Empty when a room is negative
// or the file would pass 2 GB.
std::vector<uint8_t> BuildContainerFile(const std::vector<ContainerTableRoom>& tables, int32_t dataVersion,
                                        std::vector<ContainerDirEntry>* directory = nullptr);

// Where a container lives and its directory as last read or written. While the container is held
// (HoldContainerFile, HoldUnwrittenContainer), its bytes live in `heldFile`: reads and write-backs
// go there, and the file itself is written once, when the hold ends (WriteHeldContainerFile);
// clearing the place drops the hold and its changes with it.
struct ContainerPlace {
    std::string path;                 // empty while no file is attached
    int64_t directoryOffset = 0;
    std::vector<ContainerDirEntry> directory;
    bool readOnly = false;            // opened for reading only: every write-back is refused
    bool held = false;
    bool heldChanged = false;         // `heldFile` differs from the file: changed, or never written
    std::vector<uint8_t> heldFile;

    bool attached() const { return !path.empty(); }
    void clear() { *this = ContainerPlace{}; }
};

// Read access to one file, every read checked against the file's size.
class ContainerReader {
public:
    ContainerReader() = default;
    ~ContainerReader();
    ContainerReader(const ContainerReader&) = delete;
    ContainerReader& operator=(const ContainerReader&) = delete;

    // False when the file is missing or cannot be read.
    bool open(const std::string& path);
    // Reads from `bytes` as from a file of that content (kept by the caller while the reader is used).
    void openBytes(const std::vector<uint8_t>& bytes, const std::string& path);
    int64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    // Whether [offset, offset + bytes) lies inside the file (no overflow, nothing negative).
    bool fits(int64_t offset, int64_t bytes) const;
    // Reads exactly `bytes` from `offset`; false when the range is outside the file or short.
    bool read(int64_t offset, void* out, int64_t bytes);

private:
    int32_t file_ = -1;
    bool inMemory_ = false;
    const uint8_t* bytes_ = nullptr;
    int64_t size_ = 0;
    std::string path_;
};

// Opens the place's container: its held bytes while it is held, else its file. False when the file
// cannot be read.
bool OpenContainerOf(const ContainerPlace& place, ContainerReader& reader);
// Reads the attached container whole into the place and holds it there. 0, or 13 when it is not
// attached or cannot be read (nothing is held then).
int HoldContainerFile(ContainerPlace& place);
// Holds the bytes of a container whose file is not written yet (a copy built in memory), with room
// for its tables to grow; the hold's end writes the file.
void HoldUnwrittenContainer(ContainerPlace& place, std::vector<uint8_t> bytes);
// Ends the hold: the held bytes replace the file whole when a write-back changed them. 0, or 13 when
// that write failed (the file is then as it was before the hold). Nothing happens while not held.
int WriteHeldContainerFile(ContainerPlace& place);

// The size of a record space: count x record size, or -1 when negative or beyond 2^31.
int64_t RecordSpaceBytes(int64_t count, int64_t recordSize);

// Container header tag: the version of a tagged file, 0 for an untagged one, 9999 when the file
// has fewer than 36 bytes.
int32_t CheckContainerTag(const std::string& path);
// 36 for a file tagged "V32" or "Ver", 0 for an old untagged file.
int64_t ContainerDirectoryOffset(ContainerReader& reader);
// The data version in the header of a tagged file; 0 for an untagged file or one without a header.
int32_t ContainerDataVersion(ContainerReader& reader);
// The directory's entry count in the header of a tagged file (bytes 8-11); -1 for an untagged file or
// one without a header.
int32_t ContainerHeaderEntryCount(ContainerReader& reader);

// Reads `entries` directory entries from `offset`. 0, or 14 when the file is too short.
int ReadContainerDirectory(ContainerReader& reader, int64_t offset, int32_t entries,
                           std::vector<ContainerDirEntry>& out);

// One table's records to be written into its container.
struct TableWriteBack {
    int32_t entryIndex = -1;          // the table's entry in place.directory
    int32_t recordSize = 0;           // the table's record size, which sizes its space
    const uint8_t* records = nullptr; // the slots
    const std::vector<int32_t>* liveSlots = nullptr;  // written in this order, without gaps
};

struct WriteBackOutcome {
    bool grew = false;
    int32_t capacity = 0;             // the table's capacity after the write
};

// Writes the live records at the table's offset, first growing its space to (live + 1) x 1.2 records
// when they do not fit (later tables move up, the gap is zero-filled, later offsets grow), sets the
// entry's count and rewrites the directory; the file is replaced whole (a held container's bytes are
// changed in place, and only on success). place.directory changes only
// on success. 0, or 13 when the file cannot be read or written, is attached read-only, or its layout
// does not hold the table.
int WriteTableIntoContainer(ContainerPlace& place, const TableWriteBack& table, WriteBackOutcome& outcome);
