// The record-file layer under fuzzing: every table of a file it reads takes one more record, then
// the organisation and process files are written and checked against the descriptors: the header,
// one directory entry per table in the descriptors' order, and rooms that follow one another.
#include "fuzz/table_file_inputs.h"
#include "fuzz/fuzz_base.h"

#include "platform/win32/bytes.h"
#include "shared/recordfiles/process_table_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Loads the input through CTableFile and ends with 1 if it is not taken. Otherwise the tables in
// memory are grown first, then written, and CheckContainer reads each written file back and
// compares it with the same descriptors. That order matters, since a table changed after its file
// was written would no longer match it. The process file comes from a ProcessTableFile built on
// the same CTableFile, so it is made after the appends too. A broken property prints its text to
// stderr and aborts.
void RequireTableFileProperty(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

// The container at `path` holds exactly these tables, in this order, with their counts and rooms.
void CheckContainer(const std::string& path, const std::vector<const TableFileDesc*>& tables) {
    const std::string file = FuzzFileBytes(path);
    const size_t n = tables.size();
    // This has to hold before the fixed offsets below are read: 36 bytes of header and 20 for each
    // table, so 96 for three tables.
    RequireTableFileProperty(file.size() >= 36 + 20 * n, "a written container holds its header and directory");
    RequireTableFileProperty(std::memcmp(file.data(), "V32\0", 4) == 0 && bytes::load_i32(file.data(), 4) == 48 &&
                                 bytes::load_i32(file.data(), 8) == static_cast<int32_t>(n) && file[12] == 1,
                             "a written container has the V32 header of data version 48");
    // Where the next room must start. With three tables the first is at 96, and if its GetDataSize
    // is 200 the second must be at 296. With no tables the file must end right after its header,
    // at 36.
    int64_t offset = 36 + 20 * static_cast<int64_t>(n);
    for (size_t i = 0; i < n; ++i) {
        const char* e = file.data() + 36 + 20 * i;
        const TableFileDesc& t = *tables[i];
        RequireTableFileProperty(bytes::load_i32(e, 0) == static_cast<int32_t>(t.tableNumber()) &&
                                     bytes::load_i32(e, 4) == t.recordSize() &&
                                     bytes::load_i32(e, 8) == static_cast<int32_t>(t.recordCount()) &&
                                     bytes::load_i32(e, 12) == static_cast<int32_t>(t.capacity()),
                                 "each directory entry is its table's");
        // The count may be below the capacity, so a room can be larger than its records; the
        // offset therefore moves on by GetDataSize and not by the count.
        RequireTableFileProperty(t.recordCount() <= t.capacity(), "no table holds more records than its room");
        RequireTableFileProperty(bytes::load_i32(e, 16) == offset, "rooms follow one another");
        offset += t.GetDataSize();
    }
    RequireTableFileProperty(static_cast<int64_t>(file.size()) == offset, "the file ends with the last room");
}

}  // namespace

int RunTableFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string sysFiles = folder + "sysfiles.dat";
    {
        // The inner block closes the stream, which flushes it, before CTableFile opens the same
        // path.
        std::ofstream out(sysFiles, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TableFileOptions options;
    options.sysFilesPath = sysFiles;
    CTableFile tables(1252, options);
    if (!tables.loaded()) {
        RequireTableFileProperty(tables.tables().Count() == 0, "a file that is not taken leaves no tables");
        return 1;
    }
    std::vector<const TableFileDesc*> organisation;
    for (size_t i = 0; i < tables.tables().Count(); ++i) {
        TableFileDesc* t = tables.tables().At(i);
        const uint32_t before = t->recordCount();
        // The buffer takes its length from the table's own record size, so the append is given one
        // whole record. An append may be refused, and then nothing is required of the count.
        std::vector<uint8_t> record(static_cast<size_t>(t->recordSize()), 0x5A);
        if (t->AppendRecord(record.data()) == 0)
            RequireTableFileProperty(t->recordCount() == before + 1, "an append adds one record");
        // The pointers still belong to `tables`, which must outlive the check. They are gathered
        // in table order, the order CheckContainer expects in the directory.
        if (t->kind() == 'c') organisation.push_back(t);
    }
    // The folder must exist before the organisation file is written into it.
    std::filesystem::create_directories(folder + "org");
    tables.SetOrganizationPath(folder + "org/NEW.ORG");
    RequireTableFileProperty(tables.WriteOrganizationFile() == 0, "the tables read make an organisation file");
    CheckContainer(folder + "org/NEW.ORG", organisation);

    ProcessTableFile process(tables);
    std::string name;
    RequireTableFileProperty(NewProcessFileName(process, 2, name) == 0, "an empty folder has a process file name");
    RequireTableFileProperty(process.WriteProcessFile() == 0, "the process tables make a process file");
    std::vector<const TableFileDesc*> processTables;
    for (size_t i = 0; i < process.tables().Count(); ++i) processTables.push_back(process.tables().At(i));
    CheckContainer(process.path(), processTables);
    std::error_code ignored;
    // Clears what this input wrote, so that the next one starts without an organisation folder; a
    // failed removal is ignored.
    std::filesystem::remove_all(folder + "org", ignored);
    return 0;
}

int RunTableFileFuzzInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    return RunTableFileInput(FuzzWorkFolder("tablefiles"), data, size);
}
