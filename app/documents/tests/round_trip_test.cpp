// A whole round trip: create an organisation, fill organisation tables, create two processes with
// elements and notes, save, close, reopen; every record and text comes back byte for byte, and the
// files' headers and directories have the container layout.
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace pr = records::process_record;

using TableImages = std::map<int32_t, std::vector<std::string>>;

// Loads each table of kind 'c' before copying its records, so it works with the organisation just
// filled and again after reopening. The map is keyed by table number, so two images compare with
// one ==. The check inside is EXPECT because ASSERT needs a function returning void.
TableImages OrgTables() {
    TableImages out;
    for (size_t n = 0; n < RepoServer().tables.size(); ++n) {
        if (RepoServer().tables[n].kind != 'c') continue;
        EXPECT_EQ(RunRepoRequest(repo_op::LoadTable, static_cast<int32_t>(n), 0, 0, nullptr).status, 0) << n;
        out[static_cast<int32_t>(n)] = LiveRecords(static_cast<int32_t>(n));
    }
    return out;
}

// Takes no process id: it copies what the process tables hold at the moment, so the wanted process
// has to be selected or opened first.
TableImages ProcessTables() {
    TableImages out;
    for (int32_t table : ProcessTableNumbers()) out[table] = LiveRecords(table);
    return out;
}

// The string is built from the returned length, so a zero byte inside the text would not cut it.
// The block belongs to the caller and is freed here.
std::string Notes(int32_t id) {
    int32_t length = 0;
    HGLOBAL text = CopyProcessNotesText(id, &length);
    std::string out(static_cast<const char*>(GlobalLock(text)), static_cast<size_t>(length));
    GlobalUnlock(text);
    GlobalFree(text);
    return out;
}

// The header is 36 bytes: 4 of signature including its zero, two 32-bit numbers, one byte, then 23
// zero bytes (4 + 8 + 1 + 23). A file that is too short ends this helper only; the calling test
// goes on.
void ExpectContainerHeader(const std::string& file, int32_t entries) {
    ASSERT_GE(file.size(), 36u);
    EXPECT_EQ(file.substr(0, 4), std::string("V32\0", 4));
    EXPECT_EQ(bytes::load_i32(file.data(), 4), 48);
    EXPECT_EQ(bytes::load_i32(file.data(), 8), entries);
    EXPECT_EQ(file[12], 1);
    EXPECT_EQ(file.substr(13, 23), std::string(23, '\0'));
}

class RoundTripTest : public OrganisationFixture {};

TEST_F(RoundTripTest, CreateFillSaveCloseReopen_EveryRecordAndTextComesBackByteForByte) {
    createOrganisation("ROUND.ORG");
    namespace unit = records::org_unit_table;
    namespace emp = records::employee_table;
    for (int32_t k = 1; k <= 25; ++k) {  // more than the table's first room: it grows
        records::RecordBuffer u(unit::size);
        u.set(unit::key, k);
        u.set(unit::name, "Unit " + std::to_string(k));
        // A different colour per unit, so records that trade places or repeat show up in the
        // comparison.
        u.set(unit::colour, 0x102030 + k);
        ASSERT_EQ(addOrgRecord(unit::table.number, u.bytes()), 0);
    }
    records::RecordBuffer e(emp::size);
    e.set(emp::key, 1);
    e.set(emp::first_name, "Ada");
    ASSERT_EQ(addOrgRecord(emp::table.number, e.bytes()), 0);
    ASSERT_EQ(call(repo_op::WriteBack, unit::table.number).status, 0);
    ASSERT_EQ(call(repo_op::WriteBack, emp::table.number).status, 0);

    const int32_t a = newProcess("Alpha");
    // Steps 3, 6, 9 and 12 get 7, the others 1, so the saved elements are not all alike.
    for (int32_t k = 1; k <= 12; ++k) ASSERT_EQ(addElement(k, "Step " + std::to_string(k), k % 3 ? 1 : 7), 0);
    setNotes(a, std::string(300, 'n') + " the end");  // several long-text pieces
    ASSERT_EQ(SaveProcess(a, true), 0);
    const int32_t b = newProcess("Beta", 4);
    ASSERT_EQ(addElement(1, "Only step", 1), 0);
    setNotes(b, "Short notes");
    ASSERT_EQ(SaveProcess(b, true), 0);

    std::map<int32_t, TableImages> processes;
    std::map<int32_t, std::string> notes;
    std::map<int32_t, std::string> files;
    for (int32_t id : {a, b}) {
        // Both processes are open here, and the table images are those of the current one.
        ASSERT_EQ(SelectCurrentProcess(id), 0);
        processes[id] = ProcessTables();
        // The file name is taken from the record while the process is open; it is needed after the
        // close to find the file on disk.
        std::vector<uint8_t> record(kProcessRecordSize);
        ReadOpenProcessRecord(id, record.data());
        files[id] = records::RecordView(record.data(), pr::size).get(pr::file_name);
        // The notes as stored: the long text under the record's key.
        int32_t length = 0;
        HGLOBAL stored = ReadLongText(records::RecordView(record.data(), pr::size).get(pr::notes), &length, 0);
        ASSERT_NE(stored, 0u);
        notes[id] = BlockText(stored);
        GlobalFree(stored);
        // Before the close the stored text need only contain the notes; after reopening, the notes
        // must equal the stored text exactly.
        EXPECT_NE(notes[id].find(Notes(id)), std::string::npos);
    }
    ASSERT_EQ(CloseProcess(a), 0);
    ASSERT_EQ(CloseProcess(b), 0);
    // Taken after both processes are closed, so it includes anything their closing leaves in the
    // organisation's tables.
    const TableImages org = OrgTables();
    ASSERT_EQ(CloseOrganization(), 0);

    // The files have the container layout.
    const std::string orgBytes = FileBytes(orgFile("ROUND.ORG"));
    const int32_t orgTables = RepoServer().orgTableCount;
    ExpectContainerHeader(orgBytes, orgTables);
    std::vector<ContainerDirEntry> d = EntriesAt(orgBytes, 36, static_cast<size_t>(orgTables));
    // The first table's records follow the 36-byte header and 20 bytes per directory entry: 3
    // tables would start them at 96.
    int64_t offset = 36 + 20 * orgTables;
    for (size_t i = 0; i < d.size(); ++i) {
        // Entries stand in strictly rising table number, so no table appears twice.
        if (i > 0) {
            EXPECT_GT(d[i].table, d[i - 1].table);
        }
        EXPECT_EQ(d[i].offset, offset) << d[i].table;
        EXPECT_LE(d[i].count, d[i].capacity);
        EXPECT_EQ(d[i].count, static_cast<int32_t>(org.at(d[i].table).size())) << d[i].table;
        // The next table starts after the reserved room, not after the used records: 25 records of
        // 100 bytes in a room for 30 move it by 3000.
        offset += static_cast<int64_t>(d[i].capacity) * d[i].recordSize;
    }
    EXPECT_EQ(static_cast<int64_t>(orgBytes.size()), offset);
    const int32_t processTables = static_cast<int32_t>(ProcessTableNumbers().size());
    for (int32_t id : {a, b}) {
        SCOPED_TRACE(files[id]);
        const std::string p = FileBytes(orgFile(files[id]));
        ExpectContainerHeader(p, processTables);
        std::vector<ContainerDirEntry> pd = EntriesAt(p, 36, static_cast<size_t>(processTables));
        int64_t at = 36 + 20 * processTables;
        for (const ContainerDirEntry& entry : pd) {
            // Process files keep no spare room, unlike the organisation file, so the offsets below
            // advance by the count.
            EXPECT_EQ(entry.capacity, entry.count);
            EXPECT_EQ(entry.offset, at);
            EXPECT_EQ(entry.count, static_cast<int32_t>(processes[id].at(entry.table).size())) << entry.table;
            at += static_cast<int64_t>(entry.count) * entry.recordSize;
        }
        // A process file is never shorter than the header and one directory entry more than it
        // has: with 12 bytes of records it still ends 20 bytes after the directory.
        EXPECT_EQ(static_cast<int64_t>(p.size()), std::max<int64_t>(at, 36 + 20 * (processTables + 1)));
    }

    ASSERT_EQ(OpenOrganization(orgFolder(), "ROUND.ORG", true), 0);
    // Reopening must succeed without showing a message.
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(OrgTables(), org);
    for (int32_t id : {a, b}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(OpenProcess(id, nullptr, true, true), 0);
        EXPECT_EQ(ProcessTables(), processes[id]);
        EXPECT_EQ(Notes(id), notes[id]);
    }
}

}  // namespace
