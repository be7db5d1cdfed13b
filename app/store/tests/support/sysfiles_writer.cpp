// The fixture writer of system data files and organisation containers.
#include "app/store/tests/support/sysfiles_writer.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

// `offset` + 4 must stay within the image; the version record's 115 + 4 = 119 just fits its 120
// bytes. Returning the image lets calls be chained.
RecordImage& RecordImage::i32(size_t offset, int32_t value) {
    bytes::store_i32(bytes_.data(), offset, value);
    return *this;
}

RecordImage& RecordImage::u8(size_t offset, uint8_t value) {
    bytes::store_u8(bytes_.data(), offset, value);
    return *this;
}

// Text that reaches the end of the image is cut there. No terminator is written: the zero fill of
// the image ends shorter text. `offset` must not exceed the image size, because the subtraction is
// unsigned.
RecordImage& RecordImage::text(size_t offset, const std::string& text) {
    std::memcpy(bytes_.data() + offset, text.data(), std::min(text.size(), bytes_.size() - offset));
    return *this;
}

std::string JoinRecords(const std::vector<RecordImage>& images) {
    std::string out;
    for (const auto& image : images) out += image.bytes();
    return out;
}

// Both records keep the number at 0 and the type at 4. The version sits unaligned at bytes 115 to
// 118, and the records are in ascending number order, 1 before 9999.
std::string SysFilesWriter::MessageRecords(int32_t version, uint8_t versionType) {
    RecordImage hello(120);
    hello.i32(0, 1).u8(4, 1).text(5, "A first message");
    RecordImage versionRecord(120);
    versionRecord.i32(0, 9999).u8(4, versionType).i32(115, version);
    return hello.bytes() + versionRecord.bytes();
}

// The fillers give tables 0 to 51 a line each, so the numbering up to 52 has no gap. A test can
// then replace a filler, such as table 3, without disturbing the rest.
SysFilesWriter SysFilesWriter::Standard(int32_t version, uint8_t versionType) {
    SysFilesWriter w;
    for (int32_t n = 0; n < 52; ++n) w.table(FixtureTable{n, 'p', 8, 1, {}});
    w.table(FixtureTable{52, 's', 120, 10, {{"A00", 0, 4, 1}}});
    w.entry(FixtureEntry{52, 120, 2, 2, MessageRecords(version, versionType)});
    return w;
}

// A table number keeps a single definition: a second call overwrites the first in its old
// position, fields included.
SysFilesWriter& SysFilesWriter::table(const FixtureTable& table) {
    auto it = std::find_if(tables_.begin(), tables_.end(), [&](const FixtureTable& t) { return t.number == table.number; });
    if (it != tables_.end())
        *it = table;
    else
        tables_.push_back(table);
    return *this;
}

// Entries keep the order of the calls, and the first one added becomes header entry 1. A repeated
// table number is not merged.
SysFilesWriter& SysFilesWriter::entry(const FixtureEntry& entry) {
    entries_.push_back(entry);
    return *this;
}

// Later entries move up one header position. The dictionary lines of the table stay, so the table
// is still described but has no records in the file.
SysFilesWriter& SysFilesWriter::dropEntry(int32_t table) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const FixtureEntry& e) { return e.table == table; }),
                   entries_.end());
    return *this;
}

namespace {

// Table and field lines share this form: number text at 0, name at 4, two int32 values at 8 and
// 12, kind at 16. Number and name are cut to three characters, which leaves a zero after each. `a`
// and `b` are record size and initial capacity for a table, offset and length for a field.
std::string DictLine(int32_t number, const std::string& name, int32_t a, int32_t b, int8_t kind) {
    std::string line(52, '\0');
    std::string digits = std::to_string(number);
    std::memcpy(line.data(), digits.data(), std::min<size_t>(digits.size(), 3));
    std::memcpy(line.data() + 4, name.data(), std::min<size_t>(name.size(), 3));
    bytes::store_i32(line.data(), 8, a);
    bytes::store_i32(line.data(), 12, b);
    bytes::store_i8(line.data(), 16, kind);
    return line;
}

}  // namespace

// The index counts from 0 in `entries_`, so entry 0 here is header entry 1. For Standard() there
// are 53 table lines and 1 field line: 140 + 54 x 52 = 2948, and a second entry would follow the
// 240 message bytes at 3188. The size formula must match the padding in bytes().
int32_t SysFilesWriter::entryOffset(size_t i) const {
    size_t lines = 0;
    for (const auto& t : tables_) lines += 1 + t.fields.size();
    size_t offset = 140 + lines * 52;
    for (size_t k = 0; k < i && k < entries_.size(); ++k)
        offset += static_cast<size_t>(entries_[k].recordSize) * static_cast<size_t>(std::max(entries_[k].count, entries_[k].capacity));
    return static_cast<int32_t>(offset);
}

std::string SysFilesWriter::bytes() const {
    // Lines are written in reverse so the server's sort has work to do.
    std::string dict;
    int32_t lines = 0;
    for (auto t = tables_.rbegin(); t != tables_.rend(); ++t) {
        dict += DictLine(t->number, "HHH", t->recordSize, t->initialCapacity, static_cast<int8_t>(t->kind));
        for (auto f = t->fields.rbegin(); f != t->fields.rend(); ++f)
            dict += DictLine(t->number, f->name, f->offset, f->length, f->type);
        lines += 1 + static_cast<int32_t>(t->fields.size());
    }
    // Entry 0 of the header describes the dictionary itself. Its count and capacity are equal, as
    // the dictionary has no spare lines, and it starts right after the 140 header bytes.
    std::string header(140, '\0');
    bytes::store_i32(header.data(), 4, 52);
    bytes::store_i32(header.data(), 8, lines);
    bytes::store_i32(header.data(), 12, lines);
    bytes::store_i32(header.data(), 16, 140);
    std::string body;
    // Six entries fit behind the dictionary's own; further ones are left out of both header and
    // body.
    for (size_t i = 0; i < entries_.size() && i < 6; ++i) {
        const FixtureEntry& e = entries_[i];
        char* at = header.data() + (i + 1) * 20;
        bytes::store_i32(at, 0, e.table);
        bytes::store_i32(at, 4, e.recordSize);
        bytes::store_i32(at, 8, e.count);
        bytes::store_i32(at, 12, e.capacity);
        bytes::store_i32(at, 16, entryOffset(i));
        std::string space = e.records;
        // Using the larger of count and capacity gives every claimed record its bytes even when a
        // test sets the count too high. Four 8-byte records with capacity 10 grow from 32 to 80
        // bytes.
        space.resize(static_cast<size_t>(e.recordSize) * static_cast<size_t>(std::max(e.count, e.capacity)), '\0');
        body += space;
    }
    return header + dict + body;
}

std::string OrgFileBytes(const std::vector<OrgTableSpace>& tables) {
    std::string header(36, '\0');
    // The fourth byte copied is the literal's terminating zero.
    std::memcpy(header.data(), "V32", 4);
    bytes::store_i32(header.data(), 4, 48);
    bytes::store_i32(header.data(), 8, static_cast<int32_t>(tables.size()));
    header[12] = 1;
    std::string directory(tables.size() * 20, '\0');
    std::string body;
    int32_t offset = static_cast<int32_t>(36 + directory.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        const OrgTableSpace& t = tables[i];
        char* at = directory.data() + i * 20;
        // The count is taken from the length of the records, and a record size of 0 gives 0
        // instead of a division by zero.
        int32_t count = t.recordSize ? static_cast<int32_t>(t.records.size() / static_cast<size_t>(t.recordSize)) : 0;
        bytes::store_i32(at, 0, t.table);
        bytes::store_i32(at, 4, t.recordSize);
        bytes::store_i32(at, 8, count);
        bytes::store_i32(at, 12, t.capacity);
        bytes::store_i32(at, 16, offset);
        std::string space = t.records;
        // Capacity must cover the live records: the space is resized to capacity alone, so
        // anything beyond it would be cut while the count still included it.
        space.resize(static_cast<size_t>(t.recordSize) * static_cast<size_t>(t.capacity), '\0');
        body += space;
        // The next space starts after the padded room, not after the live records. With two tables
        // the first space is at 36 + 2 x 20 = 76.
        offset += static_cast<int32_t>(space.size());
    }
    return header + directory + body;
}
