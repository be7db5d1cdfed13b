// The documentation files of a process: the mark record with its stamp, the process record, the
// notes file, and the refusals that keep a file from claiming what it does not hold.
#include "app/printing/documentation_sections.h"
#include "app/printing/documentation_run.h"
#include "app/printing/documentation_writer.h"
#include "app/printing/printing_services.h"

#include "app/base/disk_space.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the file in binary, so 0xF5 marks and zero bytes arrive unchanged. A file that cannot be
// opened gives an empty vector, which then fails the size check of the calling test instead of
// stopping the program.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the bytes from the offset up to the first zero byte, so a comparison also shows where a
// text field ends. The offset must lie inside the vector and a zero must follow it; the tests
// therefore assert the file's size before they look into it.
std::string TextAt(const std::vector<uint8_t>& b, size_t offset) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset));
}

// The date is padded with blanks to 11 characters and the time is right-aligned in 5. "2/8/2024"
// has 8 characters, so 3 blanks follow, and then " 9:05" brings its own leading blank.
// "12/15/2026" has 10 and leaves one blank. Both stamps are 16 characters long, and the time
// starts at 352 + 11 = 363.
TEST(DocumentationMarkTest, TheStampHoldsTheDateAndTheTimeFromByte363) {
    struct Case {
        int month, day, year, hour, minute;
        const char* stamp;  // bytes 352 up to the first zero
    };
    const Case cases[] = {
        {2, 8, 2024, 9, 5, "2/8/2024    9:05"},
        {12, 15, 2026, 16, 30, "12/15/2026 16:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        uint8_t record[372];
        // The record is filled with 0x11 first, so a byte that FillDocumentationMark leaves alone
        // cannot pass for the mark or for a closing zero. That gives the check of byte 371, the
        // record's last, its meaning.
        std::memset(record, 0x11, sizeof record);
        FillDocumentationMark(record, c.month, c.day, c.year, c.hour, c.minute);
        for (int i = 0; i < 352; ++i) ASSERT_EQ(record[i], 0xF5) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 352)), c.stamp);
        EXPECT_EQ(record[352 + std::strlen(c.stamp)], 0);
        EXPECT_EQ(record[371], 0);
    }
}

TEST(DocumentationMarkTest, OnlyAFileWithTheWholeMarkGivesItsStamp) {
    TempFolder folder;
    uint8_t record[372];
    FillDocumentationMark(record, 2, 8, 2024, 9, 5);
    folder.write("good", std::string(reinterpret_cast<const char*>(record), sizeof record));
    std::string broken(reinterpret_cast<const char*>(record), sizeof record);
    // Byte 351 is the last of the 352 mark bytes, so a reader that compared just the beginning of
    // the mark would still accept this file.
    broken[351] = 'x';
    folder.write("broken", broken);
    // One byte fewer than the mark: what is there matches, but the file ends too early.
    folder.write("short", std::string(351, '\xF5'));
    std::string stamp = "old";
    EXPECT_EQ(ReadDocumentationStamp(folder.file("good"), &stamp), 1);
    EXPECT_EQ(stamp, "2/8/2024    9:05");
    // The string still holds the good file's stamp when the loop begins, so a refusal has to empty
    // it as well as return 0. A caller can then not show a stamp left over from an earlier file.
    for (const char* name : {"broken", "short", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadDocumentationStamp(folder.file(name), &stamp), 0);
        EXPECT_EQ(stamp, "");
    }
}

// The 734-byte process record is built by hand at fixed offsets and turned into a 372-byte
// documentation record. Several integers lie at odd offsets, such as 391, which is why they go
// through the bytes helpers and not through a cast pointer.
TEST(ProcessDocumentationRecordTest, FieldsComeFromTheProcessRecord) {
    std::vector<uint8_t> p(734, 0);
    std::memcpy(p.data() + 141, "Order Handling", 14);
    // The name field is 236 bytes wide and padded with blanks, not closed by a zero. The 14
    // characters of "Order Handling" leave 222 blanks, and the expected text shows that they are
    // dropped in the output.
    std::memset(p.data() + 155, ' ', 236 - 14);
    p[132] = 1;
    bytes::store_i32(p.data(), 416, 4);
    bytes::store_i32(p.data(), 420, 4);
    bytes::store_f32(p.data(), 484, 10.0f);
    bytes::store_i32(p.data(), 391, 7);
    p[395] = 2;
    bytes::store_i32(p.data(), 396, 8);
    p[400] = 3;
    std::memcpy(p.data() + 496, "1/2/2020", 8);
    uint8_t r[372];
    FillProcessDocumentationRecord(p.data(), r);
    EXPECT_EQ(bytes::load_i32(r, 0), 1);
    EXPECT_EQ(TextAt({r, r + 372}, 4), "Order Handling");
    EXPECT_EQ(TextAt({r, r + 372}, 240), "SPC Process");
    EXPECT_EQ(bytes::load_i32(r, 260), 4);
    // This value is worked out, not copied: the 10.0 stored at byte 484 divided by 4 gives 2.5.
    // The undivided 10.0 comes out at byte 316.
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 308), 2.5f);
    EXPECT_FLOAT_EQ(bytes::load_f32(r, 316), 10.0f);
    EXPECT_EQ(bytes::load_i32(r, 324), 7);
    EXPECT_EQ(r[328], 2);
    EXPECT_EQ(bytes::load_i32(r, 333), 8);
    EXPECT_EQ(r[337], 3);
    EXPECT_EQ(TextAt({r, r + 372}, 342), "1/2/2020");
    struct Kind {
        uint8_t kind;
        const char* text;
    };
    // Kind 3 is the standard process the user draws, 4 the design flow, 5 the scenario process.
    for (const Kind& k : {Kind{0, "Business Process"}, Kind{2, "Generated Process"}, Kind{3, "Standard Process"},
                          Kind{4, "Design Flow Process"}, Kind{5, "Scenario Process"}, Kind{10, ""}}) {
        // The same output record is filled again for each kind. For kind 10, which has no text,
        // the field must be emptied, or "Scenario Process" from the round before would still be
        // there.
        p[132] = k.kind;
        FillProcessDocumentationRecord(p.data(), r);
        EXPECT_EQ(TextAt({r, r + 372}, 240), k.text) << int{k.kind};
    }
}

// Stands in for the host routine: shows what it was given, the stored notes document and the kind.
int32_t BracketNotes(HGLOBAL* handle, int32_t, int32_t kind) {
    // The text is copied out of the block before the block is freed. The handle is then replaced
    // through the pointer, so the caller goes on with the new block and must not use the old one.
    // The number in brackets lets a test see which kind was passed for which notes.
    const std::string text = std::string("[") + std::to_string(kind) + "]" + static_cast<const char*>(GlobalLock(*handle));
    GlobalUnlock(*handle);
    GlobalFree(*handle);
    *handle = NewTextBlock(text);
    // The length returned leaves out the closing zero.
    return static_cast<int32_t>(text.size());
}

// Each test starts with a new organisation holding one open process without elements. The process
// record is given a known file name, from which the names of its two documentation files follow,
// so tests can look for them directly. Tests that add elements or links must first select the
// process as the current one.
class DocumentationWriterTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        id_ = newProcess("Empty Process", 3);
        ASSERT_NE(id_, 0);
        std::vector<uint8_t> p(734);
        ASSERT_EQ(ReadOpenProcessRecord(id_, p.data()), 0);
        // The file name goes to byte 4 of the process record with its closing zero, hence size() +
        // 1. The record is read, changed and written back whole, so its other fields stay as
        // newProcess left them.
        std::memcpy(p.data() + 4, file_.c_str(), file_.size() + 1);
        ASSERT_EQ(WriteOpenProcessRecord(id_, p.data()), 0);
    }
    // Puts the prefix in place of the first three letters: "BPDWFaa.aab" becomes "DOCWFaa.aab" for
    // the documentation and "NOTWFaa.aab" for the notes.
    std::string side(const char* prefix) const { return orgFile(prefix + file_.substr(3)); }
    // Stores the text as a long text and writes its key to byte 510 of the process record, where
    // the writer finds the notes. The texts table is loaded first. The length passed counts the
    // closing zero, and the block is still freed here after storing.
    void giveProcessNotes(const std::string& text) {
        ASSERT_EQ(LoadOrgTextsTable(), 0);
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size() + 1), 0);
        GlobalFree(block);
        ASSERT_NE(key, 0);
        std::vector<uint8_t> p(734);
        ASSERT_EQ(ReadOpenProcessRecord(id_, p.data()), 0);
        bytes::store_i32(p.data(), 510, key);
        ASSERT_EQ(WriteOpenProcessRecord(id_, p.data()), 0);
    }
    int32_t id_ = 0;
    std::string file_ = "BPDWFaa.aab";
};

// The smallest document: the mark record and the process record, 2 * 372 = 744 bytes. The process
// record's eleven section counts start at its byte 264 and are all zero here.
TEST_F(DocumentationWriterTest, AProcessWithoutElementsGivesTwoRecordsAndItsNotes) {
    // The formatter must be set before the run, because a process with notes is refused without
    // one.
    SetNotesPrintFormatter(BracketNotes);
    giveProcessNotes("the notes");
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    const std::vector<uint8_t> doc = FileBytes(side("DOC"));
    ASSERT_EQ(doc.size(), 744u);
    for (int i = 0; i < 352; ++i) ASSERT_EQ(doc[i], 0xF5) << i;
    const std::string stamp = TextAt(doc, 352);
    EXPECT_EQ(stamp.size(), 16u) << stamp;
    // The time takes 5 characters from position 11 of the stamp, so the colon stands at 11 + 2 =
    // 13, whatever the date's length.
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(doc[371], 0);
    EXPECT_EQ(bytes::load_i32(doc.data(), 372), 1);
    EXPECT_EQ(TextAt(doc, 376), "Empty Process");
    for (int n = 0; n < 11; ++n) EXPECT_EQ(bytes::load_i32(doc.data(), 372 + 264 + 4 * n), 0) << n;
    const std::vector<uint8_t> notes = FileBytes(side("NOT"));
    // The plain text reaches the formatter wrapped as a notes document, with kind 4 for the notes
    // of a process. The end mark is added after the formatted text.
    EXPECT_EQ(std::string(notes.begin(), notes.end()), std::string("[4]<Notes><Note-1>the notes</Note-1></Notes>\xF5"));
    std::string read;
    // Reading the stamp back works on the finished file too, where the process record follows the
    // mark.
    EXPECT_EQ(ReadDocumentationStamp(side("DOC"), &read), 1);
    EXPECT_EQ(read, stamp);
}

// A table-15 record of the current process with the fields the sections read.
void AddElementRecord(int32_t key, const std::string& name, uint8_t kind, const char* number = "00",
                      const char* label = "", int32_t related = 0, uint8_t follow = 0, int32_t process = 0,
                      int32_t textKey = 0) {
    // The record goes to whichever process is current, so SelectCurrentProcess must have run
    // before. The buffer starts as zeros, which leaves a zero behind the short number and label
    // texts.
    std::vector<uint8_t> e(667, 0);
    // For a sub-process this is the id of the process it stands for, and the documentation shows
    // that process's name and not the element's own.
    bytes::store_i32(e.data(), 273, process);
    bytes::store_i32(e.data(), 454, textKey);
    bytes::store_i32(e.data(), 4, key);
    // Blanks first, then the name over them: the field is 236 bytes wide and blank-padded, so a
    // name must not be longer than that.
    std::memset(e.data() + 12, ' ', 236);
    std::memcpy(e.data() + 12, name.data(), name.size());
    // The number is shown behind the name after a backslash, as in "Approve\02". With "00" the
    // name stands alone, as "Yes" does.
    std::memcpy(e.data() + 248, number, std::strlen(number));
    bytes::store_i32(e.data(), 259, 2);
    bytes::store_f32(e.data(), 263, 60.0f);
    bytes::store_f32(e.data(), 360, 40.0f);
    std::memcpy(e.data() + 277, label, std::strlen(label));
    // The kinds used by these tests: 1 task, 3 external process, 4 sub-process, 5 external entity,
    // 8 decision, 10 go-to, 12 choice, 13 annotation.
    e[350] = kind;
    e[353] = follow;
    // For a choice this is the key of the decision it belongs to; the choice's record names that
    // decision.
    bytes::store_i32(e.data(), 384, related);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
}

// A link goes from the element key at byte 12 to the one at byte 20. In the documentation it is
// written under both of its ends, as an output of the first and an input of the second.
void AddLink(int32_t key, int32_t from, int32_t to) {
    std::vector<uint8_t> l(137, 0);
    bytes::store_i32(l.data(), 0, key);
    bytes::store_i32(l.data(), 12, from);
    bytes::store_i32(l.data(), 20, to);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 1, l.data()).status, 0);
}

// Two elements named "Customer" become one entity entry, so three entity elements give a count of
// 2. "Bank" comes before "Customer" although its key is higher. The two links give four link
// records: two under the decision, one under the choice and one under the customer.
TEST_F(DocumentationWriterTest, DecisionsChoicesEntitiesAndGoTosWithTheirLinks) {
    ASSERT_EQ(SelectCurrentProcess(id_), 0);
    AddElementRecord(10, "Approve", 8, "02");
    AddElementRecord(11, "Yes", 12, "00", "", 10);
    AddElementRecord(12, "Customer", 5);
    AddElementRecord(13, "Customer", 5);
    AddElementRecord(14, "Bank", 5);
    AddElementRecord(15, "Jump", 10, "00", "A1");
    AddLink(40, 12, 10);  // customer -> decision
    AddLink(41, 10, 11);  // decision -> choice
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    const std::vector<uint8_t> doc = FileBytes(side("DOC"));
    // mark, process, decision + 2 links, choice + 1 link, Bank, Customer + 1 link, go-to
    ASSERT_EQ(doc.size(), 744u + 564 + 2 * 1212 + 516 + 1212 + 262 + 262 + 1212 + 271);
    const int32_t expectedCounts[11] = {0, 1, 1, 0, 0, 2, 1, 0, 0, 0, 0};
    for (int n = 0; n < 11; ++n) EXPECT_EQ(bytes::load_i32(doc.data(), 372 + 264 + 4 * n), expectedCounts[n]) << n;
    // From here the offset moves on by the size of each record passed, so a record that is out of
    // order shows up as wrong numbers and names. The first four bytes of a record hold its number:
    // 3 for this decision, 0 for a link.
    size_t at = 744;
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 3);
    EXPECT_EQ(TextAt(doc, at + 4), "Approve\\02");
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 254), 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(doc.data(), at + 258), 60.0f);
    EXPECT_EQ(TextAt(doc, at + 266), "Set");
    // The decision's record ends with its number of input links and its number of output links;
    // the link records follow in that order.
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 556), 1);
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 560), 1);
    at += 564;  // input link: from the customer
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 0);
    EXPECT_EQ(TextAt(doc, at + 4), "None");
    // A link record names the element at the other end at byte 254 and says at byte 740 what sort
    // of element that is.
    EXPECT_EQ(TextAt(doc, at + 254), "Customer");
    EXPECT_EQ(TextAt(doc, at + 740), "EXTERNAL ENTITY");
    at += 1212;  // output link: to the choice
    EXPECT_EQ(TextAt(doc, at + 254), "Yes");
    EXPECT_EQ(TextAt(doc, at + 740), "ANSWER");
    at += 1212;
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 4);
    EXPECT_EQ(TextAt(doc, at + 4), "Yes");
    EXPECT_EQ(TextAt(doc, at + 258), "Approve\\02");
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 508), 1);
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 512), 0);
    // Steps over the choice and its one input link, the same link that stood as an output under
    // the decision.
    at += 516 + 1212;
    EXPECT_EQ(TextAt(doc, at + 4), "Bank");
    at += 262;
    EXPECT_EQ(TextAt(doc, at + 4), "Customer");
    // An entity's record has a single link count, at byte 258. Bank, with no link, is followed
    // directly by the next entity.
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 258), 1);
    at += 262 + 1212;
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 9);
    // A go-to is shown as its label with the name in brackets; the label alone follows at byte
    // 254.
    EXPECT_EQ(TextAt(doc, at + 4), "A1 (Jump)");
    EXPECT_EQ(TextAt(doc, at + 254), "A1");
}

// Assigns a resource to a task. The own resource with a share of exactly 1.0 gets no line below
// the task, so a test that wants a line needs another role or another share.
void AddAssignment(int32_t key, int32_t element, int32_t role, float share) {
    std::vector<uint8_t> a(47, 0);
    bytes::store_i32(a.data(), 0, key);
    bytes::store_i32(a.data(), 4, element);
    bytes::store_i32(a.data(), 12, role);
    bytes::store_f32(a.data(), 17, share);
    bytes::store_f32(a.data(), 21, 1.5f);
    a[25] = 2;
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 1, 1, a.data()).status, 0);
}

// Of the two assignments one is left out below the task, but the resource section at the end still
// lists both. That is why the task counts 1 resource line while the process record counts 2. The
// size adds up to 9088 bytes.
TEST_F(DocumentationWriterTest, ATaskIsFollowedByItsLinksAndResourceLines) {
    ASSERT_EQ(SelectCurrentProcess(id_), 0);
    AddElementRecord(20, "Check", 1, "01", "CHK");
    AddElementRecord(21, "Client", 5);
    AddElementRecord(22, "Supplier", 5);
    AddLink(50, 21, 20);
    AddLink(51, 22, 20);
    AddAssignment(60, 20, 0, 1.0f);   // the own resource (0 here) with 1.0: no line
    AddAssignment(61, 20, 9, 2.0f);
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    const std::vector<uint8_t> doc = FileBytes(side("DOC"));
    // task + 2 links + 1 resource line, two entities with a link each, the resource section (2)
    ASSERT_EQ(doc.size(), 744u + 1421 + 2 * 1212 + 517 + 2 * (262 + 1212) + 2 * 517);
    EXPECT_EQ(bytes::load_i32(doc.data(), 372 + 264), 1);
    EXPECT_EQ(bytes::load_i32(doc.data(), 372 + 264 + 4 * 8), 2);
    const size_t task = 744;
    EXPECT_EQ(bytes::load_i32(doc.data(), task), 2);
    EXPECT_EQ(TextAt(doc, task + 4), "Check\\01");
    EXPECT_EQ(TextAt(doc, task + 254), "CHK");
    // The last three integers of a task's record count what follows it: input links, output links,
    // then resource lines.
    EXPECT_EQ(bytes::load_i32(doc.data(), task + 1409), 2);
    EXPECT_EQ(bytes::load_i32(doc.data(), task + 1413), 0);
    EXPECT_EQ(bytes::load_i32(doc.data(), task + 1417), 1);
    EXPECT_EQ(TextAt(doc, task + 1421 + 254), "Client");
    EXPECT_EQ(TextAt(doc, task + 1421 + 1212 + 254), "Supplier");
    // The resource line comes after both link records, so 2 * 1212 bytes are stepped over after
    // the task's own 1421.
    const size_t line = task + 1421 + 2 * 1212;
    EXPECT_EQ(bytes::load_i32(doc.data(), line), 8);
    EXPECT_EQ(bytes::load_i32(doc.data(), line + 254), 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(doc.data(), line + 258), 1.5f);
    EXPECT_EQ(doc[line + 262], 2);
    // Skips the task's resource line and the two entities, each with its one link, to reach the
    // resource section. Its lines have the same 517 bytes and name the task at byte 267.
    const size_t resources = line + 517 + 2 * (262 + 1212);
    EXPECT_EQ(TextAt(doc, resources + 267), "Check\\01");
    // The process notes and the task's notes: two end marks.
    const std::vector<uint8_t> notes = FileBytes(side("NOT"));
    // The two entities add nothing to the notes file, not even an end mark.
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "\xF5\xF5");
}

// Eleven tables hold what the sections look up: each is read once a run, however many elements
// and links look names up in it.
TEST_F(DocumentationWriterTest, EachTableIsReadOnceARunWhateverTheLookUps) {
    ASSERT_EQ(SelectCurrentProcess(id_), 0);
    AddElementRecord(20, "Check", 1, "01", "CHK");
    for (int32_t i = 0; i < 12; ++i) {
        // The names must differ, because entities of the same name would be merged into one entry
        // and the size below would not come out.
        AddElementRecord(30 + i, ("Client " + std::to_string(i)).c_str(), 5);
        AddLink(50 + i, 30 + i, 20);
        // The first share is 1.0 but still gives a line, because role 9 is not the own resource.
        // All twelve lines therefore appear below the task.
        AddAssignment(70 + i, 20, 9, 1.0f + static_cast<float>(i));
    }
    // The counter runs on from one run to the next, so the test compares the difference over one
    // run and not the counter itself.
    const int32_t readsBefore = DocumentationTableReads();
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    EXPECT_LE(DocumentationTableReads() - readsBefore, 11);
    const std::vector<uint8_t> doc = FileBytes(side("DOC"));
    // task + 12 links + 12 resource lines, twelve entities with a link each, the resource section
    EXPECT_EQ(doc.size(), 744u + 1421 + 12 * 1212 + 12 * 517 + 12 * (262 + 1212) + 12 * 517);
}

// An empty note still gets its end mark, so a reader that counts marks stays in step with the
// objects.
TEST_F(DocumentationWriterTest, WithoutNotesTheNotesFileIsOneEndMark) {
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    const std::vector<uint8_t> notes = FileBytes(side("NOT"));
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "\xF5");
}

// Both refusals return -1 and leave the short-disk flag off, so a caller can tell them from a lack
// of space, which returns -2.
TEST_F(DocumentationWriterTest, RefusalsWriteNothing) {
    // Notes that cannot be converted without the host's formatter.
    giveProcessNotes("the notes");
    EXPECT_EQ(WriteProcessDocumentation(id_), -1);
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
    EXPECT_FALSE(std::filesystem::exists(side("NOT")));
    // A process that is not open.
    EXPECT_EQ(WriteProcessDocumentation(id_ + 77), -1);
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
    EXPECT_FALSE(DocumentationDiskShort());
}

// A link planted at either file's name in a received folder is refused; the file it points to
// keeps its bytes.
TEST_F(DocumentationWriterTest, ALinkAtEitherNameIsRefusedAndItsTargetKept) {
    // Both names are tried in turn, since the run has to refuse whichever of the two is a link.
    for (const char* prefix : {"DOC", "NOT"}) {
        SCOPED_TRACE(prefix);
        TempFolder elsewhere;
        elsewhere.write("mine.txt", "nineteen bytes here");
        ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), side(prefix).c_str()), 0);
        EXPECT_EQ(WriteProcessDocumentation(id_), -1);
        EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
        // The link itself must remain: it may be neither followed nor replaced by a new file.
        EXPECT_TRUE(std::filesystem::is_symlink(side(prefix)));
        // The link is taken away before the next round, so that NOT is tested with nothing at the
        // DOC name.
        std::filesystem::remove(side(prefix));
    }
    // After the second round this shows that a refusal over the notes file leaves no documentation
    // file behind on its own.
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
}

TEST_F(DocumentationWriterTest, AShortDiskStopsBeforeAnyFile) {
    // 102399 is one byte less than 100 * 1024.
    SetFreeDiskBytesQuery([](const std::string&) -> int64_t { return 102399; });
    EXPECT_EQ(WriteProcessDocumentation(id_), -2);
    EXPECT_TRUE(DocumentationDiskShort());
    SetFreeDiskBytesQuery(nullptr);
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
    // With the query removed the same process is written normally, and the successful run clears
    // the flag set by the one before.
    EXPECT_EQ(WriteProcessDocumentation(id_), 0);
    EXPECT_FALSE(DocumentationDiskShort());
}

// A phi use (table 16) of the current process.
void AddPhiUse(int32_t key, int32_t phi, const std::string& name, uint8_t state, int32_t type) {
    // The record names its phi by the key at byte 4, and the phi entries come out in the order of
    // these keys, not of the uses' own keys at byte 0.
    std::vector<uint8_t> u(126, 0);
    bytes::store_i32(u.data(), 0, key);
    bytes::store_i32(u.data(), 4, phi);
    std::memset(u.data() + 8, ' ', 36);
    std::memcpy(u.data() + 8, name.data(), name.size());
    std::memcpy(u.data() + 44, "00", 2);
    // The state is a digit character, not a number. '2' shows as "C2" behind the name, as in
    // "Invoice C2", while '0' adds nothing.
    u[47] = state;
    u[48] = 1;
    std::memcpy(u.data() + 49, "ACC", 3);
    bytes::store_i32(u.data(), 66, 3);
    bytes::store_i32(u.data(), 70, type);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 1, u.data()).status, 0);
}

// Collects what the command prints. If the pipe cannot be opened the result is an empty string,
// and the searches of the calling test then fail with a message.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Every object a user can draw is documented: a sub-process, an external process, phi uses and an
// annotation, and the organisation's repository media; the notes document made from the files
// reads back in an independent RTF reader with each name and note in order.
TEST_F(DocumentationWriterTest, SubProcessesExternalProcessesPhisAnnotationsAndMedia_ReadBackByAnRtfReader) {
    SetNotesPrintFormatter(BracketNotes);
    // The source adds to the values it is given and does not set them. The sums are then expected
    // in the process record at bytes 312 and 320.
    SetSubProcessTotalsSource([](float* cost, float* perTask) {
        *cost += 120.0f;
        *perTask += 30.0f;
    });
    giveProcessNotes("the process");
    const int32_t shipping = newProcess("Shipping", 3);
    ASSERT_NE(shipping, 0);
    // The phi "Invoice" with its notes, of the phi type "Letter" (an electronic document).
    HGLOBAL block = NewTextBlock("<Notes><Note-1>Sent monthly</Note-1></Notes>");
    const int32_t phiNotes = StoreNewLongText(&block, 46, 0);
    GlobalFree(block);
    ASSERT_NE(phiNotes, 0);
    std::vector<uint8_t> type(65, 0);
    bytes::store_i32(type.data(), 0, 7);
    std::memcpy(type.data() + 4, "Letter", 6);
    type[40] = '1';
    ASSERT_EQ(addOrgRecord(11, type), 0);
    std::vector<uint8_t> phi(122, 0);
    bytes::store_i32(phi.data(), 0, 1);
    std::memcpy(phi.data() + 4, "Invoice", 7);
    // The phi's notes hang on the organisation's phi record, not on its use in the process, so the
    // use reaches them through the phi key.
    bytes::store_i32(phi.data(), 102, phiNotes);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    std::vector<uint8_t> medium(69, 0);
    medium[0] = 3;
    bytes::store_i32(medium.data(), 1, 90);
    std::memcpy(medium.data() + 5, "Archive", 7);
    medium[49] = 2;
    ASSERT_EQ(addOrgRecord(6, medium), 0);

    // Everything added from here on belongs to the process to be documented, so it is made current
    // again after the second process has been created.
    ASSERT_EQ(SelectCurrentProcess(id_), 0);
    block = NewTextBlock("<Notes><Note-1>Check stock first</Note-1></Notes>");
    const int32_t annotation = StoreNewLongText(&block, 51, 1);
    GlobalFree(block);
    ASSERT_NE(annotation, 0);
    // The element is called "Ship" but points to the process "Shipping", so the expected name
    // "Shipping\01" shows which of the two is used.
    AddElementRecord(30, "Ship", 4, "01", "", 0, 0, shipping);
    AddElementRecord(31, "Bank Transfer", 3, "00", "BT");
    AddElementRecord(32, "Note", 13, "00", "", 0, 0, 0, annotation);
    // Added first but with the higher phi key, and with type 0, so it comes out second and its
    // type text stays empty.
    AddPhiUse(40, 2, "Order Form", '0', 0);
    AddPhiUse(41, 1, "Invoice", '2', 7);
    AddLink(50, 31, 30);  // the external process hands over to the sub-process
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    SetSubProcessTotalsSource(nullptr);

    const std::vector<uint8_t> doc = FileBytes(side("DOC"));
    // process object + its input link, external process + its output link, two phis, one medium
    ASSERT_EQ(doc.size(), 744u + 988 + 1212 + 516 + 1212 + 2 * 549 + 249);
    const int32_t expectedCounts[11] = {0, 0, 0, 1, 1, 0, 0, 2, 0, 1, 1};
    for (int n = 0; n < 11; ++n) EXPECT_EQ(bytes::load_i32(doc.data(), 372 + 264 + 4 * n), expectedCounts[n]) << n;
    EXPECT_FLOAT_EQ(bytes::load_f32(doc.data(), 372 + 312), 120.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(doc.data(), 372 + 320), 30.0f);
    size_t at = 744;
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 5);
    EXPECT_EQ(TextAt(doc, at + 4), "Shipping\\01");
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 980), 1);
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 984), 0);
    EXPECT_EQ(TextAt(doc, at + 988 + 254), "Bank Transfer");
    EXPECT_EQ(TextAt(doc, at + 988 + 740), "EXTERNAL");
    at += 988 + 1212;
    // An external process carries the record number 3, as a decision does, but its record has 516
    // bytes and not 564. A reader cannot go by the number alone and needs the section counts.
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 3);
    EXPECT_EQ(TextAt(doc, at + 4), "Bank Transfer");
    EXPECT_EQ(TextAt(doc, at + 254), "BT");
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 512), 1);
    EXPECT_EQ(TextAt(doc, at + 516 + 740), "PROCESS");
    at += 516 + 1212;  // the phis by their phi keys: Invoice (1) before Order Form (2)
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 6);
    EXPECT_EQ(TextAt(doc, at + 4), "Invoice C2");
    EXPECT_EQ(TextAt(doc, at + 254), "ACC");
    EXPECT_EQ(TextAt(doc, at + 263), "Multiple");
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 273), 3);
    EXPECT_EQ(TextAt(doc, at + 277), "Electronic Document");
    EXPECT_EQ(TextAt(doc, at + 513), "Letter");
    at += 549;
    EXPECT_EQ(TextAt(doc, at + 4), "Order Form");
    EXPECT_EQ(TextAt(doc, at + 277), "");
    at += 549;
    EXPECT_EQ(bytes::load_i32(doc.data(), at), 10);
    EXPECT_EQ(TextAt(doc, at + 4), "Archive");
    EXPECT_FLOAT_EQ(bytes::load_f32(doc.data(), at + 240), 2.0f);
    EXPECT_EQ(doc[at + 244], 2);
    EXPECT_EQ(bytes::load_i32(doc.data(), at + 245), 1);
    // The notes: the process, the sub-process's process and the external process (none), the two
    // phis, the annotation's general section.
    const std::vector<uint8_t> notes = FileBytes(side("NOT"));
    // The annotation's text has no bracketed kind, so it does not pass through the formatter; its
    // tags are gone as well. The literal is split before "Check" because C is a hex digit and
    // would otherwise be read as part of the escape \xF5.
    EXPECT_EQ(std::string(notes.begin(), notes.end()),
              "[4]<Notes><Note-1>the process</Note-1></Notes>\xF5\xF5\xF5[1]<Notes><Note-1>Sent monthly</Note-1></Notes>\xF5\xF5"
              "Check stock first\xF5");

    // The notes document, read by unrtf.
    TempFolder work;
    // The run puts Notes.rtf into the current folder, so the test moves into a temporary one and
    // remembers where it was.
    char here[4096] = {};
    const std::string previous = getcwd(here, sizeof here) ? here : "/tmp";
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    std::filesystem::create_directory(work.file("bin"));
    // A script that does nothing stands first on the PATH under the name xdg-open, so showing the
    // document starts no real program and reports success. It needs the execute permission set
    // below.
    work.write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(work.file("bin/xdg-open"), std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (work.file("bin") + ":" + path).c_str(), 1);
    const int32_t shown = RunDocumentation(0, 0, file_.c_str(), true, nullptr);
    // The PATH and the folder are put back before the result is asserted, since a failed assertion
    // leaves the test at once and later tests would run with the changed settings.
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(chdir(previous.c_str()), 0);
    ASSERT_EQ(shown, 0);
    const std::string text = RunCommand("unrtf --text '" + work.file("Notes.rtf") + "' 2>/dev/null");
    // Each search starts behind the previous find, so the texts must appear in this order and not
    // merely somewhere in the document.
    size_t from = 0;
    for (const char* expected : {"Process Objects", "Shipping", "External Processes", "Bank Transfer", "Phis", "Invoice C2",
                                 "Sent monthly", "Order Form", "Annotations", "Check stock first"}) {
        const size_t found = text.find(expected, from);
        ASSERT_NE(found, std::string::npos) << expected << " after " << from << " in:\n" << text;
        from = found + std::strlen(expected);
    }
}

// The two refused calls come first and the accepted one last. A single end mark in the file
// therefore shows both that kinds 5 and -1 wrote nothing and that kind 2 with no text wrote its
// empty note.
TEST(FormReportTextTest, AKindOutsideZeroToFourWritesNothing) {
    TempFolder folder;
    FILE* f = std::fopen(folder.file("n").c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(WriteFormReportText(f, 0, 5), -1);
    EXPECT_EQ(WriteFormReportText(f, 0, -1), -1);
    EXPECT_EQ(WriteFormReportText(f, 0, 2), 0);
    // Closing flushes the stream's buffer; the file is read back by name through another stream,
    // which would not see unflushed bytes.
    std::fclose(f);
    EXPECT_EQ(FileBytes(folder.file("n")), std::vector<uint8_t>{0xF5});
}

}  // namespace
