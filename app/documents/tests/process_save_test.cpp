// Saving processes: the refusals, the first save of a new process, notes, Save As with its copy
// branch, the free-space check, and a save whose write fails leaving the old file whole.
#include "app/base/disk_space.h"
#include "app/base/number_input.h"
#include "app/documents/container_files.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace pr = records::process_record;

// Saves new and already opened processes and compares the status and message boxes with what
// reached the process record, the organisation file and the folder. SetUp gives each test an empty
// organisation, and processes come from newProcess or straight from AddProcessSlot. The name
// dialog and the free-space query are replaced through their setters by the small functions
// defined here. Two tests fork, because a file size limit and a kill must strike a program other
// than the test runner; the parent then judges the files left behind.
void EmptyName(HWND, char* name, int32_t* result, int32_t) {
    name[0] = 0;
    *result = 0;
}

// This is 5,368,709,220 bytes, more than a 32-bit count can hold.
int64_t FiveGigabytesAndABit(const std::string&) { return (5ll << 30) + 100; }
// A hundred bytes is too little for a process file, so the save has to refuse.
int64_t AlmostNothing(const std::string&) { return 100; }
// A negative answer stands for a query that failed; the save then goes ahead and does not treat
// the disk as full.
int64_t QueryFails(const std::string&) { return -1; }

// The helpers read the record that belongs to an open process, so the id given to them must be
// open at that moment.
class ProcessSaveTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. If the read
    // fails, the test is marked as failed and goes on with a buffer of zeros.
    std::vector<uint8_t> record(int32_t id) {
        std::vector<uint8_t> r(kProcessRecordSize);
        EXPECT_EQ(ReadOpenProcessRecord(id, r.data()), 0);
        return r;
    }
    // The temporary vector lives until the end of this return statement, so the view may be used
    // here but must not be kept.
    std::string fileOf(int32_t id) { return records::RecordView(record(id).data(), pr::size).get(pr::file_name); }
    int32_t notesKeyOf(int32_t id) { return records::RecordView(record(id).data(), pr::size).get(pr::notes); }
    // Gives an empty string when no block comes back for the key. Otherwise the text is copied up
    // to its terminating zero and the block is freed here.
    std::string textOf(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return {};
        std::string out(static_cast<const char*>(GlobalLock(text)));
        GlobalUnlock(text);
        GlobalFree(text);
        return out;
    }
};

TEST_F(ProcessSaveTest, ReadOnlyOrganisation_ShowsCannotSaveProcessAndAnswers100) {
    const int32_t id = newProcess("P");
    // The process is saved while the organisation is still writable, so that there is a file to
    // open again once it is read-only.
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    // The last argument false opens the organisation read-only, and the process is then opened the
    // same way.
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", false), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, false, false), 0);
    const std::vector<std::string> before = FolderNames(orgFolder_.path());
    presenter_->clear();
    EXPECT_EQ(SaveProcess(id, false), 100);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Cannot save process"}));
    EXPECT_EQ(FolderNames(orgFolder_.path()), before);
    // In a read-only organisation Save As answers 0 while the folder stays as it was, so the
    // listing has to be compared as well as the status.
    EXPECT_EQ(SaveProcessAsFile("COPY.BPD", "Copy"), 0);
    EXPECT_EQ(FolderNames(orgFolder_.path()), before);
}

TEST_F(ProcessSaveTest, NewProcessNameLeftEmpty_Answers1AndWritesNothing) {
    // The editor returns with an empty name and result 0, so it is the empty name that makes the
    // save answer 1.
    SetProcessNameEditor(EmptyName);
    const int32_t id = newProcess("Unnamed");
    const std::vector<std::string> before = FolderNames(orgFolder_.path());
    // Comparing the bytes of the organisation file shows that no process record was written, which
    // the folder listing alone could not show.
    const std::string orgBefore = FileBytes(orgFile("TEST.ORG"));
    EXPECT_EQ(SaveProcess(id, false), 1);
    EXPECT_EQ(FolderNames(orgFolder_.path()), before);
    EXPECT_EQ(FileBytes(orgFile("TEST.ORG")), orgBefore);
    // The slot still counts as new, so the process can be saved later, as the last step does.
    EXPECT_EQ(GetProcessSlotState(id), 'N');
    // Without dialogs the name is not asked for.
    EXPECT_EQ(SaveProcess(id, true), 0);
}

TEST_F(ProcessSaveTest, FirstSave_WritesAKindNamedFileRegistersItAndRemovesTheBackups) {
    const int32_t id = newProcess("Standard", 3);
    ASSERT_EQ(addElement(1, "Task", 1), 0);
    EXPECT_EQ(SaveProcess(id, true), 0);
    EXPECT_EQ(GetProcessSlotState(id), 'O');
    EXPECT_EQ(fileOf(id), "DECWFaa.aaa");
    EXPECT_EQ(FindProcessIdByFile("DECWFaa.aaa"), id);
    // The complete listing is compared, so a leftover backup or temporary file would fail the
    // test.
    EXPECT_EQ(FolderNames(orgFolder_.path()), (std::vector<std::string>{"DECWFaa.aaa", "TEST.ORG"}));
    // A second save keeps the name and writes the same file again.
    ASSERT_EQ(addElement(2, "Another", 1), 0);
    EXPECT_EQ(SaveProcess(id, true), 0);
    EXPECT_EQ(FolderNames(orgFolder_.path()), (std::vector<std::string>{"DECWFaa.aaa", "TEST.ORG"}));
}

void NameItInvoices(HWND, char* name, int32_t* result, int32_t) {
    // Clearing the 236 bytes first removes the old name and supplies the terminating zero, since
    // the copy below brings just the eight letters.
    std::memset(name, 0, 236);
    std::memcpy(name, "Invoices", 8);
    *result = 0;
}

// The first save gives a process without an identifier one made from its name (the header's 36
// bytes at 356); an identifier the process has stays.
TEST_F(ProcessSaveTest, FirstSave_FillsAnEmptyIdentifierFromTheName) {
    struct Case {
        const char* name;
        const char* identifier;
        bool withDialog;
        const char* saved;
    };
    // In the second case the dialog turns Untitled into Invoices and the identifier follows, so it
    // is made from the name after the dialog. The last case shows that a single blank counts as
    // empty.
    const Case cases[] = {
        {"Orders", "", false, "Orders"},
        {"Untitled", "", true, "Invoices"},
        {"Orders", "Kept", false, "Kept"},
        {"Orders", " ", false, "Orders"},
    };
    SetProcessNameEditor(NameItInvoices);
    for (const Case& c : cases) {
        // The header is built by hand, not by newProcess, so that the identifier bytes can be set
        // before the slot exists.
        records::RecordBuffer header(records::process_header::size);
        header.set(records::process_header::name, c.name);
        std::memcpy(header.data() + 356, c.identifier, std::strlen(c.identifier));
        ASSERT_EQ(AddProcessSlot(header.data()), 0);
        // AddProcessSlot writes the id it gave into the header passed in.
        const int32_t id = header.get(records::process_header::id);
        // The second argument true means a save without dialogs, hence the negation.
        ASSERT_EQ(SaveProcess(id, !c.withDialog), 0) << c.name;
        std::vector<uint8_t> saved(421, 0);
        ASSERT_EQ(ReadProcessHeader(id, saved.data()), 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(saved.data() + 356), c.saved) << c.name << " / " << c.identifier;
        EXPECT_EQ(CloseProcess(id), 0);
    }
}

TEST_F(ProcessSaveTest, EmptyNotesWithoutKey_StoreNoText) {
    const int32_t id = newProcess("No notes");
    // The count of stored texts shows whether the save added an empty one, even if the record did
    // not point to it.
    const int32_t textsBefore = FindRepoTable(kOrgTextsTable)->liveCount;
    ASSERT_EQ(SaveProcess(id, true), 0);
    EXPECT_EQ(notesKeyOf(id), 0);
    EXPECT_EQ(FindRepoTable(kOrgTextsTable)->liveCount, textsBefore);
}

TEST_F(ProcessSaveTest, SaveAsOfAnOpenedProcess_CopyGetsANewIdAndItsOwnNotes) {
    using SaveAs = int32_t (*)(const std::string&, const std::string&);
    // Both entry points must behave alike, so the same steps run through each.
    for (SaveAs saveAs : {SaveProcessAsFile, SaveProcessAs}) {
        const int32_t id = newProcess("Source");
        setNotes(id, "Shared notes");
        // This first save turns the new process into an opened one, and that leads Save As to make
        // a copy; a process still new would keep its id.
        ASSERT_EQ(SaveProcess(id, true), 0);
        const int32_t sourceKey = notesKeyOf(id);
        ASSERT_NE(sourceKey, 0);
        // The source id is part of the name, so the two rounds do not collide on one file.
        const std::string copyFile = "COPY" + std::to_string(id) + ".BPD";

        ASSERT_EQ(saveAs(copyFile, "The copy"), 0);
        // After a successful Save As the copy is the current process.
        const int32_t copy = CurrentProcessId();
        EXPECT_NE(copy, id);
        EXPECT_EQ(fileOf(copy), copyFile);
        EXPECT_EQ(FindProcessIdByFile(copyFile), copy);
        const int32_t copyKey = notesKeyOf(copy);
        EXPECT_NE(copyKey, 0);
        // A shared key would tie both processes to one stored text, so the copy needs a text of
        // its own with equal contents.
        EXPECT_NE(copyKey, sourceKey);
        EXPECT_EQ(textOf(copyKey), textOf(sourceKey));
        EXPECT_NE(textOf(copyKey).find("Shared notes"), std::string::npos);
        std::vector<uint8_t> header(kProcessHeaderSize);
        ASSERT_EQ(ReadCurrentProcessHeader(header.data()), 0);
        // The header in memory has to carry the new id too, not just the record.
        EXPECT_EQ(records::RecordView(header.data(), records::process_header::size).get(records::process_header::id), copy);
        ASSERT_EQ(CloseProcess(copy), 0);
    }
}

TEST_F(ProcessSaveTest, SaveAsOfANewProcess_KeepsItsIdAndRegistersIt) {
    const int32_t id = newProcess("Fresh");
    ASSERT_EQ(addElement(1, "Task", 1), 0);
    setNotes(id, "Fresh notes");
    ASSERT_EQ(SaveProcessAsFile("FRESH.BPD", "Named fresh"), 0);
    EXPECT_EQ(CurrentProcessId(), id);
    EXPECT_EQ(GetProcessSlotState(id), 'O');
    EXPECT_EQ(FindProcessIdByFile("FRESH.BPD"), id);
    EXPECT_NE(textOf(notesKeyOf(id)).find("Fresh notes"), std::string::npos);
    std::vector<uint8_t> header(kProcessHeaderSize);
    // Reads the header back from the file, so the id and the new name are checked on disk and not
    // only in memory.
    ASSERT_TRUE(ReadProcessFileHeader(orgFile("FRESH.BPD"), header.data()));
    records::RecordView h(header.data(), records::process_header::size);
    EXPECT_EQ(h.get(records::process_header::id), id);
    EXPECT_EQ(h.get(records::process_header::name), "Named fresh");
}

TEST_F(ProcessSaveTest, SaveAsCopyWriteFails_Shows491AddsNoRecordAndLeavesTheProcess) {
    const int32_t id = newProcess("Source");
    setNotes(id, "Notes");
    ASSERT_EQ(SaveProcess(id, true), 0);
    // The record and the number of stored texts are noted first, to show that the failed copy
    // leaves neither a changed source nor a stray notes text.
    const auto recordBefore = record(id);
    const int32_t textsBefore = FindRepoTable(kOrgTextsTable)->liveCount;
    // A folder of the new name: the file cannot be written there.
    std::filesystem::create_directory(orgFile("BLOCKED.BPD"));
    presenter_->clear();

    EXPECT_EQ(SaveProcessAsFile("BLOCKED.BPD", "Copy"), 2);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(491)}));
    EXPECT_EQ(CurrentProcessId(), id);
    EXPECT_EQ(record(id), recordBefore);
    EXPECT_EQ(FindProcessIdByFile("BLOCKED.BPD"), 0);
    EXPECT_EQ(FindRepoTable(kOrgTextsTable)->liveCount, textsBefore);
    // Clearing up after the failure must not remove the folder that was already there.
    EXPECT_TRUE(std::filesystem::is_directory(orgFile("BLOCKED.BPD")));
    EXPECT_EQ(FolderNames(orgFolder_.path()), (std::vector<std::string>{"BLOCKED.BPD", "DECWFaa.aaa", "TEST.ORG"}));
}

// The organisation's default start time is that of calendar 1: 08:00 here, written to the file and
// the calendars closed again, as a freshly opened organisation has them.
void StartCalendarAt8() {
    namespace cal = records::calendar_table;
    const int32_t lock = LockRepoTable(8, 0);
    // A failed ASSERT ends this helper alone; the calling test is marked as failed but continues.
    ASSERT_NE(lock, repo_lock::Failed);
    int32_t key = 1;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 8, 0, 0, &key);
    ASSERT_EQ(found.status, 0);
    std::vector<uint8_t> calendar(cal::size.bytes);
    std::memcpy(calendar.data(), GlobalLock(found.block), calendar.size());
    GlobalUnlock(found.block);
    GlobalFree(found.block);
    // The hour is kept in the upper 16 bits and the minutes in the lower: 8 << 16 is 524288, which
    // is 08:00.
    bytes::store_i32(calendar.data(), 272, (8 << 16) | 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 8, 0, 0, calendar.data()).status, 0);
    // The update changes the table and the write-back then puts it into the organisation file.
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, 8, 0, 0, nullptr).status, 0);
    ReleaseRepoTable(lock, 8, 0);
}

std::string TodayStamp() {
    // Eight digits and the terminating zero. With the six digits of the time they make the 14 of a
    // full stamp.
    char today[9] = {};
    GetTodayDateStamp(today);
    return today;
}

TEST_F(ProcessSaveTest, CreationStamp_TodayAndTheDefaultStartTime_All14DigitsInHeaderAndRecord) {
    // The calendar has to be set before newProcess, because the stamp is taken when the process is
    // made.
    StartCalendarAt8();
    const std::string expected = TodayStamp() + "080000";
    const int32_t id = newProcess("Stamped");
    std::vector<uint8_t> header(kProcessHeaderSize);
    ASSERT_EQ(ReadCurrentProcessHeader(header.data()), 0);
    EXPECT_EQ(bytes::load_text(header.data(), 292, 14), expected);
    // The record holds the stamp in two fields, at 496 and 511, each 15 bytes wide: 14 digits and
    // a spare byte. The third copy, at 605, is checked after the save.
    EXPECT_EQ(bytes::load_text(record(id).data(), 496, 15), expected);
    EXPECT_EQ(bytes::load_text(record(id).data(), 511, 15), expected);
    // The save copies the header's stamp into the record's copy whole.
    ASSERT_EQ(SaveProcess(id, true), 0);
    EXPECT_EQ(bytes::load_text(record(id).data(), 605, 14), expected);
    std::vector<uint8_t> stored(kProcessRecordSize);
    // This reads the record from the organisation's list, whereas the check above reads the one
    // held with the open process.
    ASSERT_EQ(ReadProcessRecord(id, stored.data()), 0);
    EXPECT_EQ(bytes::load_text(stored.data(), 605, 14), expected);
}

TEST_F(ProcessSaveTest, SaveOfAProcessWithoutStamp_StampsTheHeaderAndTheRecordAlike) {
    StartCalendarAt8();
    const int32_t id = newProcess("Unstamped");
    std::vector<uint8_t> header(kProcessHeaderSize);
    ASSERT_EQ(ReadCurrentProcessHeader(header.data()), 0);
    // Blanks the 14 stamp bytes and writes the header back, so the save finds a process without a
    // stamp.
    std::memset(header.data() + 292, 0, 14);
    ASSERT_EQ(WriteCurrentProcessHeader(header.data()), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(ReadCurrentProcessHeader(header.data()), 0);
    const std::string stamp = bytes::load_text(header.data(), 292, 14);
    EXPECT_EQ(stamp, TodayStamp() + "080000");
    EXPECT_EQ(bytes::load_text(record(id).data(), 605, 14), stamp);
}

TEST_F(ProcessSaveTest, FreeSpace_IsA64BitCount) {
    const int32_t id = newProcess("Space");
    struct Case {
        FreeDiskBytesQuery query;
        int32_t status;
    } cases[] = {{FiveGigabytesAndABit, 0}, {QueryFails, 0}, {AlmostNothing, 10}};
    for (const Case& c : cases) {
        // Cleared in every round, so the box checked after the loop belongs to the last case, the
        // one that refuses.
        presenter_->clear();
        SetFreeDiskBytesQuery(c.query);
        EXPECT_EQ(SaveProcess(id, true), c.status);
    }
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"There is insufficient space \n Can't Save"}));
    SetFreeDiskBytesQuery(AlmostNothing);
    presenter_->clear();
    // Save As makes the same free-space check and must refuse with the same 10.
    EXPECT_EQ(SaveProcessAsFile("OTHER.BPD", "Other"), 10);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Save Process Error");
}

TEST_F(ProcessSaveTest, WriteFailsPartWay_LeavesThePreviousFileWhole) {
    const int32_t id = newProcess("Big");
    ASSERT_EQ(addElement(1, "Task", 1), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    const std::string path = orgFile(fileOf(id));
    const std::string before = FileBytes(path);
    // Adds 38 elements, keys 2 to 39, so that the new contents outgrow the saved file and run into
    // the limit set below.
    for (int32_t key = 2; key < 40; ++key) ASSERT_EQ(addElement(key, "More", 1), 0);

    // A child that may not write files larger than the saved one tries to save the larger process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would end the child at the limit. Ignored, it lets the write fail
        // with an error that the save can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(before.size()), static_cast<rlim_t>(before.size())};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int32_t status = SaveProcess(id, true);
        // The child's boxes are recorded in its own memory, which the parent cannot see, so the
        // finding has to travel in the exit status.
        const bool shown = !presenter_->boxes().empty() && presenter_->boxes().back().text == catalogueText(491);
        // Status 2 with message 491 shown gives 2 * 10 + 1 = 21. _exit skips destructors and exit
        // handlers, which in the child could disturb the folder the parent still uses.
        _exit(status * 10 + (shown ? 1 : 0));
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 21);
    // The old file must be unchanged to the last byte, so a failing save may not have begun to
    // write over it.
    EXPECT_EQ(FileBytes(path), before);
    for (const std::string& name : FolderNames(orgFolder_.path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}


void NameItOrders(HWND, char* name, int32_t* result, int32_t) {
    // The zeros clear the old name and end the new one, as only six letters are copied.
    std::memset(name, 0, 236);
    std::memcpy(name, "Orders", 6);
    *result = 0;
}

// The process list as the organisation file on disk holds it: (id, file name, name) per record.
std::vector<std::tuple<int32_t, std::string, std::string>> ProcessListOnDisk(const std::string& orgPath) {
    // Reads the file with a reader of its own and not through the loaded tables, so it sees just
    // what has been written. When a read fails it returns what it has so far, so callers should
    // check the size.
    std::vector<std::tuple<int32_t, std::string, std::string>> out;
    ContainerReader reader;
    if (!reader.open(orgPath)) return out;
    std::vector<ContainerDirEntry> directory;
    if (ReadContainerDirectory(reader, ContainerDirectoryOffset(reader), ContainerHeaderEntryCount(reader), directory) != 0)
        return out;
    for (const ContainerDirEntry& e : directory) {
        // Table 45 holds the process records of the organisation.
        if (e.table != 45) continue;
        std::vector<uint8_t> bytes(static_cast<size_t>(e.count) * static_cast<size_t>(e.recordSize));
        if (!reader.read(e.offset, bytes.data(), static_cast<int64_t>(bytes.size()))) return out;
        for (int32_t i = 0; i < e.count; ++i) {
            // Steps by the record size given in the directory entry, not by the size this code
            // knows.
            records::RecordView r(bytes.data() + static_cast<size_t>(i) * static_cast<size_t>(e.recordSize), pr::size);
            out.emplace_back(r.get(pr::id), r.get(pr::file_name), r.get(pr::name));
        }
    }
    return out;
}

// A process saved by an instance that is then killed, never closing the process or the
// organisation, is found by the next reader of the organisation file: its record and its file are
// on disk at the save.
TEST_F(ProcessSaveTest, ASavedProcessOutlivesTheKilledProgram_TheListOnDiskNamesItAtTheSave) {
    struct Route {
        const char* what;
        int32_t (*save)(int32_t id);
    };
    // In the first route the dialog function changes Untitled to Orders; in the second the name is
    // passed in. Both must therefore end with Orders in the list.
    const Route routes[] = {
        {"save with the name dialog", [](int32_t id) { return SaveProcess(id, false); }},
        {"save as a named file", [](int32_t) { return SaveProcessAsFile("DECWFaa.aab", "Orders"); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        // Each route starts with a new folder, so the single record expected below can only come
        // from its own save.
        ASSERT_EQ(CloseOrganization(), 0);
        std::filesystem::remove_all(orgFolder_.path());
        std::filesystem::create_directories(orgFolder_.path());
        createOrganisation();
        SetProcessNameEditor(NameItOrders);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int32_t id = newProcess("Untitled");
            const bool made = id > 0 && addElement(1, "Receive", 1) == 0;
            // Exit code 1 means that the process was not made or not saved; the parent tells this
            // from the kill by the way the child ended.
            if (!made || route.save(id) != 0) _exit(1);
            // SIGKILL cannot be caught, so no destructor or exit handler gets to write anything.
            // What the parent finds was written during the save.
            raise(SIGKILL);
            _exit(2);
        }
        int wstatus = 0;
        ASSERT_EQ(waitpid(child, &wstatus, 0), child);
        // A child that left through _exit was not ended by a signal, so this separates a failed
        // save from the intended kill.
        ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the child did not get as far as the save";
        ASSERT_EQ(WTERMSIG(wstatus), SIGKILL);

        const auto listed = ProcessListOnDisk(orgFile("TEST.ORG"));
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(std::get<2>(listed[0]), "Orders");
        const std::string file = std::get<1>(listed[0]);
        ASSERT_FALSE(file.empty());
        records::RecordBuffer header(records::process_header::size);
        ASSERT_TRUE(ReadProcessFileHeader(orgFile(file), header.data())) << file;
        EXPECT_EQ(header.get(records::process_header::name), "Orders");
        // The id in the file must equal the id in the list, since opening a process whose header
        // carries another id is refused.
        EXPECT_EQ(header.get(records::process_header::id), std::get<0>(listed[0]));
    }
}

}  // namespace
