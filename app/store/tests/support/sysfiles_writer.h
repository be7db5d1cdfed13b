// Writes small system data files for tests and benchmarks in the layout the server reads: a header
// of 7 entries of 20 bytes, a dictionary of 52-byte table and field lines, then each entry's
// records. Also writes small organisation containers ("V32" header, directory, table spaces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FixtureField {
    std::string name;     // up to 3 characters; must sort before "HHH"
    int32_t offset = 0;
    int32_t length = 0;
    int8_t type = 0;      // 0 text, 1 int32
};

struct FixtureTable {
    int32_t number = 0;
    char kind = 'p';
    int32_t recordSize = 8;
    int32_t initialCapacity = 1;
    std::vector<FixtureField> fields;
};

struct FixtureEntry {
    int32_t table = 0;
    int32_t recordSize = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    std::string records;  // the records in use; the room up to capacity is zero-filled
};

// A record image built field by field.
class RecordImage {
public:
    explicit RecordImage(size_t size) : bytes_(size, '\0') {}
    RecordImage& i32(size_t offset, int32_t value);
    RecordImage& u8(size_t offset, uint8_t value);
    RecordImage& text(size_t offset, const std::string& text);
    const std::string& bytes() const { return bytes_; }
    const void* data() const { return bytes_.data(); }
    char* raw() { return bytes_.data(); }

private:
    std::string bytes_;
};

// Records of a table: `images` joined.
std::string JoinRecords(const std::vector<RecordImage>& images);

class SysFilesWriter {
public:
    // A dictionary of tables 0 .. 52 (fillers of kind 'p', 8-byte records, no fields) and the
    // message table 52 (kind 's', 120-byte records, field "A00" the number) with the version record.
    static SysFilesWriter Standard(int32_t version = 48, uint8_t versionType = 1);

    // Adds or replaces the table line and field lines of a table.
    SysFilesWriter& table(const FixtureTable& table);
    // Adds a header entry (at most six; entry 0 is the dictionary).
    SysFilesWriter& entry(const FixtureEntry& entry);
    // Removes the header entry of a table.
    SysFilesWriter& dropEntry(int32_t table);
    // The message table's records: message 1 and the version record 9999 of `versionType`.
    static std::string MessageRecords(int32_t version, uint8_t versionType);

    std::string bytes() const;
    // The byte offset at which entry i's records are written by bytes().
    int32_t entryOffset(size_t i) const;

private:
    std::vector<FixtureTable> tables_;
    std::vector<FixtureEntry> entries_;
};

struct OrgTableSpace {
    int32_t table = 0;
    int32_t recordSize = 0;
    int32_t capacity = 0;
    std::string records;  // live records
};

// An organisation file: "V32" header with version 48, directory at 36, then each table's space.
std::string OrgFileBytes(const std::vector<OrgTableSpace>& tables);
