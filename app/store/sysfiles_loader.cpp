// Start and stop of the repository server. The system data file is read through checked reads only:
// a header, dictionary or table that does not lie inside the file stops the start with a message
// instead of reading past the end. A failed start leaves the server as if it had never started.
#include "app/store/sysfiles_loader.h"

#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "app/store/repo_messages.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "shared/records/system_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Fixed here because CheckInstallation runs before the dictionary has supplied any record sizes.
// The version is read from bytes 115 to 118, which lie inside these 120.
constexpr int32_t kMessageRecordSize = 120;
constexpr int32_t kVersionRecordNumber = 9999;

using DictLine = SysFilesDictLine;

// Thrown by the steps that run once LoadSysFiles has begun to change the server's state.
// LoadSysFiles catches it, undoes the partial start and shows the detail through Damaged.
struct StartFailure {
    std::string detail;
};

// Reports a system data file that cannot be read as one and ends the start.
int Damaged(const std::string& path, const std::string& detail) {
    // The return value is the start's failure code, so a caller can report the damage and leave in
    // one statement.
    ShowRepoError(std::string(repo_text::kDamagedSysFiles) + "\n" + path + "\n" + detail);
    return 99;
}

std::string EntryName(int i) { return "Header entry " + std::to_string(i); }

// Every header entry must describe a space inside the file. Entry 0 is the dictionary.
std::string CheckHeader(const ContainerReader& file, const std::vector<ContainerDirEntry>& header) {
    // The result is the text of the first fault found, or no text when the header passes. The
    // header must hold all kSysFilesHeaderEntries entries, since they are indexed without a size
    // check.
    const ContainerDirEntry& dict = header[0];
    if (dict.recordSize != kSysFilesDictLineSize)
        return "The dictionary's record size is " + std::to_string(dict.recordSize) + ", not 52.";
    // The dictionary is measured by its record count alone: 10 lines of 52 bytes need 520 bytes
    // inside the file.
    int64_t dictBytes = RecordSpaceBytes(dict.count, kSysFilesDictLineSize);
    if (dictBytes < 0 || !file.fits(dict.offset, dictBytes))
        return "The dictionary's " + std::to_string(dict.count) + " records at offset " + std::to_string(dict.offset) +
               " do not lie inside the file of " + std::to_string(file.size()) + " bytes.";
    for (int i = 1; i < kSysFilesHeaderEntries; ++i) {
        const ContainerDirEntry& e = header[static_cast<size_t>(i)];
        // The larger of count and capacity must fit, so the unused room has to lie inside the file
        // too. With 10 records, room for 50 and 120 bytes each, 6000 bytes are required, not 1200.
        // A negative result is treated as a space that cannot be used.
        int64_t bytes = RecordSpaceBytes(std::max(e.count, e.capacity), e.recordSize);
        if (e.count < 0 || e.capacity < 0 || bytes < 0 || !file.fits(e.offset, bytes))
            return EntryName(i) + " (table " + std::to_string(e.table) + ") does not lie inside the file of " +
                   std::to_string(file.size()) + " bytes.";
        if (e.count > e.capacity)
            return EntryName(i) + " (table " + std::to_string(e.table) + ") holds more records than its room.";
    }
    return {};
}

// Turns a failed read into StartFailure, so it must be called inside the try block of
// LoadSysFiles.
std::vector<DictLine> ReadDictionary(ContainerReader& file, const ContainerDirEntry& dict) {
    std::vector<DictLine> lines;
    if (!ReadSysFilesDictionary(file, dict, lines)) throw StartFailure{"The dictionary cannot be read."};
    return lines;
}

std::string TableName(size_t n) { return "Table " + std::to_string(n); }

// The sorted dictionary must describe exactly the catalogue's tables: for each, its field lines in
// index order (named "000", "001", ...) and then its table line with the record size and kind.
std::string CompareWithCatalogue(const std::vector<DictLine>& lines, std::span<const records::TableDef> tables) {
    // Works through the lines one table at a time, a group being a run of lines with the same
    // number, and returns the text of the first difference. Lines of one table must be adjacent,
    // otherwise a table would be counted as several groups.
    std::vector<bool> described(tables.size(), false);
    size_t groups = 0;
    for (size_t first = 0; first < lines.size();) {
        size_t end = first;
        while (end < lines.size() && lines[end].number == lines[first].number) ++end;
        ++groups;
        const int32_t n = ParseDictTableNumber(lines[first].number);
        const records::TableDef* t = n >= 0 && static_cast<size_t>(n) < tables.size() ? &tables[static_cast<size_t>(n)] : nullptr;
        // The number must print back to exactly the text in the file, so "07" is not accepted for
        // table 7.
        if (!t || std::to_string(n) != lines[first].number)
            return "The dictionary names table \"" + lines[first].number + "\", which this program does not have.";
        described[static_cast<size_t>(n)] = true;
        // A group has at least one line, so end - 1 is a valid index. The table line is expected
        // last, after the field lines.
        const DictLine& tableLine = lines[end - 1];
        // A table with 3 fields must have 4 lines. The loop over the fields relies on this check,
        // because it indexes lines[first + i] for every catalogue field.
        if (end - first != t->fields.size() + 1 || tableLine.name != kSysFilesTableLineName)
            return TableName(static_cast<size_t>(n)) + " has " + std::to_string(end - first - 1) + " field lines; this program's has " +
                   std::to_string(t->fields.size()) + ".";
        if (tableLine.size != static_cast<int32_t>(t->record_size))
            return TableName(static_cast<size_t>(n)) + " has records of " + std::to_string(tableLine.size) +
                   " bytes; this program's have " + std::to_string(t->record_size) + ".";
        if (tableLine.kind != static_cast<int8_t>(t->kind))
            return TableName(static_cast<size_t>(n)) + " is of another kind than this program's.";
        for (size_t i = 0; i < t->fields.size(); ++i) {
            const DictLine& f = lines[first + i];
            const records::FieldLine& want = t->fields[i];
            // In a field line, size holds the field's offset and room its length. In a table line
            // the same members hold the record size and the initial room.
            if (f.name != records::field_line_name(static_cast<int>(i)) || f.size != static_cast<int32_t>(want.offset) ||
                f.room != static_cast<int32_t>(want.length) || f.kind != static_cast<int8_t>(want.type))
                return TableName(static_cast<size_t>(n)) + "'s field " + std::to_string(i) + " differs from this program's.";
        }
        first = end;
    }
    // Each group has matched a catalogue table by now, so with sorted lines a smaller number of
    // groups means that the dictionary leaves tables out.
    if (groups != tables.size())
        return "The dictionary describes " + std::to_string(groups) + " tables; this program has " +
               std::to_string(tables.size()) + ".";
    return {};
}

// Builds the table directory and the field lists from the sorted dictionary. Each table's field
// lines come before its table line; a table's field numbers count from 0 in that order.
void BuildDirectory(const std::vector<DictLine>& lines) {
    auto& s = RepoServer();
    // There is one directory entry per table line, and the table number is the index into it.
    // Lines for tables 0 and 2 alone would make entries 0 and 1: table 2 finds no entry and entry
    // 1 is never filled, which CheckDirectory has to catch.
    size_t tableCount = static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [](const DictLine& l) { return l.name == kSysFilesTableLineName; }));
    // The old entries are overwritten without freeing what they hold, so the server must be
    // stopped before this runs.
    s.tables.assign(tableCount, RepoTableEntry{});
    s.indexes = std::vector<RepoIndexPlaces>(tableCount);
    s.fields.clear();
    s.fields.reserve(lines.size() - std::min(lines.size(), tableCount));
    if (lines.empty()) return;

    int32_t current = ParseDictTableNumber(lines[0].number);
    if (RepoTableEntry* t = FindRepoTable(current)) t->firstField = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const DictLine& line = lines[i];
        if (line.name != kSysFilesTableLineName) {
            // The order is offset, length, type, taken from the field line's size, room and kind.
            s.fields.push_back(RepoFieldDesc{line.size, line.room, line.kind});
            continue;
        }
        if (RepoTableEntry* t = FindRepoTable(current)) {
            t->recordSize = line.size;
            t->initialCapacity = line.room;
            t->kind = static_cast<char>(line.kind);
            t->records = 0;
            t->freeHead = 0;
            t->liveCount = 0;
            // All tables share one field list, and each owns a stretch of it. If table 0 has 3
            // fields and table 1 has 2, table 1 starts at 3 and, with 5 fields stored at its table
            // line, gets 5 - 3 = 2.
            t->fieldCount = static_cast<int32_t>(s.fields.size()) - t->firstField;
        }
        // A table line ends its table, so the next line belongs to the next one, whose fields
        // begin at the current end of the shared list.
        if (i + 1 < lines.size()) {
            current = ParseDictTableNumber(lines[i + 1].number);
            if (RepoTableEntry* t = FindRepoTable(current)) t->firstField = static_cast<int32_t>(s.fields.size());
        }
    }
    // The counters are added to rather than set, so they must be zero on entry; StopRepoServer
    // resets them. Kinds 'p' and 'd' share one counter, and 's' tables are not counted.
    for (const RepoTableEntry& t : s.tables) {
        if (t.kind == 'c') ++s.orgTableCount;
        if (t.kind == 'v') ++s.viewTableCount;
        if (t.kind == 'p' || t.kind == 'd') ++s.processTableCount;
    }
}

// Every table of the directory must have been described by a table line of a known kind, with
// records that an index can compare and a room within bounds; the header entries that a new
// organisation takes its tables from must have those tables' record size.
void CheckDirectory() {
    // Needs both the built directory and the stored file header. When the catalogue is empty
    // CompareWithCatalogue is skipped, and these checks are what still holds the dictionary to
    // usable values.
    const auto& s = RepoServer();
    for (size_t n = 0; n < s.tables.size(); ++n) {
        const RepoTableEntry& t = s.tables[n];
        if (t.kind != 's' && t.kind != 'c' && t.kind != 'v' && t.kind != 'p' && t.kind != 'd')
            throw StartFailure{TableName(n) + " has no table line of a known kind."};
        if (t.recordSize < 1 || t.recordSize > kMaxRecordSize)
            throw StartFailure{TableName(n) + " has records of " + std::to_string(t.recordSize) + " bytes."};
        // The product is taken in 64 bits, since two 32-bit factors could overflow before the
        // comparison with the limit.
        if (t.initialCapacity < 1 || static_cast<int64_t>(t.initialCapacity) * t.recordSize > kMaxInitialRoomBytes)
            throw StartFailure{TableName(n) + " has an initial room of " + std::to_string(t.initialCapacity) + " records."};
    }
    // For the pair {0, 25}, the header entry for table 25 must have the record size of table 0. A
    // pair whose entry or table is absent is passed over.
    for (const OrgDefaultEntry& d : kOrgDefaultEntries) {
        const int entry = FindSystemEntry(d.entry);
        const RepoTableEntry* t = FindRepoTable(d.table);
        if (entry < 0 || !t) continue;
        if (s.system.directory[static_cast<size_t>(entry)].recordSize != t->recordSize)
            throw StartFailure{EntryName(entry) + " has records of another size than table " + std::to_string(d.table) + "."};
    }
}

// Loads every system table that has a header entry from the file.
void LoadSystemTables(ContainerReader& file) {
    // Kinds other than 's' are left unloaded, and so is a system table without a header entry. The
    // first table that fails ends the start, and the caller's StopRepoServer releases the ones
    // already loaded.
    auto& s = RepoServer();
    for (size_t n = 0; n < s.tables.size(); ++n) {
        RepoTableEntry& t = s.tables[n];
        if (t.kind != 's') continue;
        int entry = FindSystemEntry(static_cast<int32_t>(n));
        if (entry < 0) continue;
        const ContainerDirEntry& e = s.system.directory[static_cast<size_t>(entry)];
        // The header and the dictionary each state a record size. Records read with one and
        // addressed with the other would be split at the wrong offsets, so they must agree.
        if (e.recordSize != t.recordSize)
            throw StartFailure{"Table " + std::to_string(n) + " has records of " + std::to_string(e.recordSize) +
                               " bytes in the header but " + std::to_string(t.recordSize) + " in the dictionary."};
        if (e.count > e.capacity)
            throw StartFailure{"Table " + std::to_string(n) + " holds more records than its room."};
        if (FillTableFromFile(t, file, e.count, e.capacity, e.offset) != 0)
            throw StartFailure{"Table " + std::to_string(n) + " cannot be loaded."};
    }
}

}  // namespace

std::string SysFilesPath() {
    const std::string& configured = RepoServer().sysFilesPath;
    // No separator is added between folder and name, so the text from ProgramFolder() has to end
    // with one.
    return configured.empty() ? ProgramFolder() + "sysfiles.dat" : configured;
}

int FindSystemEntry(int32_t table) {
    const auto& header = RepoServer().system.directory;
    // The search starts at 1 because entry 0 describes the dictionary. If two entries name the
    // same table, the first one is used.
    for (size_t i = 1; i < header.size(); ++i)
        if (header[i].table == table) return static_cast<int>(i);
    return -1;
}

int CheckInstallation(ContainerReader& file, const std::vector<ContainerDirEntry>& header) {
    // Works from the header passed in and reads the message records straight from the file, so it
    // can run before any server state is set.
    const ContainerDirEntry* messages = nullptr;
    for (size_t i = 1; i < header.size() && !messages; ++i)
        if (header[i].table == records::message_table::table.number) messages = &header[i];
    if (!messages) {
        ShowRepoError(repo_text::kInvalidInstallation);
        return 99;
    }
    // The size is checked against the file before the buffer is allocated, so a wrong count in the
    // header cannot ask for more memory than the file could fill.
    int64_t bytes = RecordSpaceBytes(messages->count, kMessageRecordSize);
    if (bytes < 0 || !file.fits(messages->offset, bytes))
        return Damaged(file.path(), "The message table's records do not lie inside the file.");
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (!file.read(messages->offset, raw.data(), bytes))
        return Damaged(file.path(), "The message table cannot be read.");
    for (int32_t i = 0; i < messages->count; ++i) {
        const uint8_t* r = raw.data() + static_cast<size_t>(i) * kMessageRecordSize;
        // The version record has number 9999 in bytes 0 to 3 and the value 1 in byte 4; other
        // records are skipped.
        if (bytes::load_i32(r, 0) != kVersionRecordNumber || bytes::load_u8(r, 4) != 1) continue;
        if (bytes::load_i32(r, 115) == kRepoDataVersion) return 0;
        // The first version record decides. If its version differs, the search ends and the file
        // is reported as not compatible, as it also is when there is no such record.
        break;
    }
    ShowRepoError(repo_text::kSysFilesNotCompatible);
    return 99;
}

int LoadSysFiles() {
    auto& s = RepoServer();
    // The running server is stopped before the new file is even opened, so a failed restart leaves
    // no server running rather than the old one.
    if (s.started) StopRepoServer();
    const std::string path = SysFilesPath();
    ContainerReader file;
    if (!file.open(path)) return 99;

    try {
        std::vector<ContainerDirEntry> header;
        // Up to and including CheckInstallation nothing in the server has changed, so these
        // failures return without calling StopRepoServer. CheckInstallation shows its own message,
        // hence the plain 99.
        if (!ReadSysFilesHeader(file, header))
            return Damaged(path, "The file is " + std::to_string(file.size()) + " bytes long, shorter than its header.");
        std::string wrong = CheckHeader(file, header);
        if (!wrong.empty()) return Damaged(path, wrong);
        if (CheckInstallation(file, header) != 0) return 99;

        // The header has to be stored before CheckDirectory and LoadSystemTables run, because both
        // look entries up through FindSystemEntry, which reads it from the server.
        s.system.path = path;
        s.system.directoryOffset = 0;
        s.system.directory = header;
        const std::vector<DictLine> lines = ReadDictionary(file, header[0]);
        // Without a catalogue there is nothing to compare with, and CheckDirectory alone judges
        // the dictionary.
        if (!s.catalogue.empty()) {
            std::string different = CompareWithCatalogue(lines, s.catalogue);
            if (!different.empty()) throw StartFailure{different};
        }
        BuildDirectory(lines);
        CheckDirectory();
        LoadSystemTables(file);
    } catch (const StartFailure& failure) {
        StopRepoServer();
        return Damaged(path, failure.detail);
    } catch (const std::bad_alloc&) {
        StopRepoServer();
        return 99;
    }
    // Set last, so the flag is never true for a start that has failed part of the way.
    s.started = true;
    return 0;
}

// Stores a view, not a copy, so the table definitions must outlive their use by the server. It
// affects the next LoadSysFiles, and StopRepoServer leaves it in place.
void SetRepoTableCatalogue(std::span<const records::TableDef> tables) { RepoServer().catalogue = tables; }

// Also used to undo a partial start, so it does not look at the started flag and copes with empty
// lists. The configured file path and the catalogue are kept for the next start.
void StopRepoServer() {
    auto& s = RepoServer();
    // Indexes and records are released by table number while the directory still exists; the lists
    // are cleared only after the loop.
    for (size_t n = 0; n < s.tables.size(); ++n) {
        DropAllIndexes(static_cast<int32_t>(n));
        CloseTable(static_cast<int32_t>(n));
    }
    s.indexes.clear();
    s.tables.clear();
    s.fields.clear();
    s.orgTableCount = 0;
    s.viewTableCount = 0;
    s.processTableCount = 0;
    s.system.clear();
    s.organisation.clear();
    s.view.clear();
    s.process.clear();
    s.started = false;
}
