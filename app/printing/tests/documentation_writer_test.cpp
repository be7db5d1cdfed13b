// The documentation files of a process: the mark record with its stamp, the process record, the
// notes file, and the refusals that keep a file from claiming what it does not hold.
#include "app/printing/documentation_writer.h"
#include "app/printing/printing_services.h"

#include "app/base/disk_space.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TextAt(const std::vector<uint8_t>& b, size_t offset) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset));
}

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
    broken[351] = 'x';
    folder.write("broken", broken);
    folder.write("short", std::string(351, '\xF5'));
    std::string stamp = "old";
    EXPECT_EQ(ReadDocumentationStamp(folder.file("good"), &stamp), 1);
    EXPECT_EQ(stamp, "2/8/2024    9:05");
    for (const char* name : {"broken", "short", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadDocumentationStamp(folder.file(name), &stamp), 0);
        EXPECT_EQ(stamp, "");
    }
}

TEST(ProcessDocumentationRecordTest, FieldsComeFromTheProcessRecord) {
    std::vector<uint8_t> p(734, 0);
    std::memcpy(p.data() + 141, "Order Handling", 14);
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
    for (const Kind& k : {Kind{0, "Business Process"}, Kind{2, "Generated Process"}, Kind{3, "Decision Process"}, Kind{4, ""}}) {
        p[132] = k.kind;
        FillProcessDocumentationRecord(p.data(), r);
        EXPECT_EQ(TextAt({r, r + 372}, 240), k.text);
    }
}

// Stands in for the host routine: shows what it was given, the stored notes document and the kind.
int32_t BracketNotes(HGLOBAL* handle, int32_t, int32_t kind) {
    const std::string text = std::string("[") + std::to_string(kind) + "]" + static_cast<const char*>(GlobalLock(*handle));
    GlobalUnlock(*handle);
    GlobalFree(*handle);
    *handle = NewTextBlock(text);
    return static_cast<int32_t>(text.size());
}

class DocumentationWriterTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        id_ = newProcess("Empty Process", 3);
        ASSERT_NE(id_, 0);
        std::vector<uint8_t> p(734);
        ASSERT_EQ(ReadOpenProcessRecord(id_, p.data()), 0);
        std::memcpy(p.data() + 4, file_.c_str(), file_.size() + 1);
        ASSERT_EQ(WriteOpenProcessRecord(id_, p.data()), 0);
    }
    std::string side(const char* prefix) const { return orgFile(prefix + file_.substr(3)); }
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

TEST_F(DocumentationWriterTest, AProcessWithoutElementsGivesTwoRecordsAndItsNotes) {
    SetNotesPrintFormatter(BracketNotes);
    giveProcessNotes("the notes");
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    const std::vector<uint8_t> doc = FileBytes(side("DOC"));
    ASSERT_EQ(doc.size(), 744u);
    for (int i = 0; i < 352; ++i) ASSERT_EQ(doc[i], 0xF5) << i;
    const std::string stamp = TextAt(doc, 352);
    EXPECT_EQ(stamp.size(), 16u) << stamp;
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(doc[371], 0);
    EXPECT_EQ(bytes::load_i32(doc.data(), 372), 1);
    EXPECT_EQ(TextAt(doc, 376), "Empty Process");
    for (int n = 0; n < 11; ++n) EXPECT_EQ(bytes::load_i32(doc.data(), 372 + 264 + 4 * n), 0) << n;
    const std::vector<uint8_t> notes = FileBytes(side("NOT"));
    EXPECT_EQ(std::string(notes.begin(), notes.end()), std::string("[4]<Notes><Note-1>the notes</Note-1></Notes>\xF5"));
    std::string read;
    EXPECT_EQ(ReadDocumentationStamp(side("DOC"), &read), 1);
    EXPECT_EQ(read, stamp);
}

TEST_F(DocumentationWriterTest, WithoutNotesTheNotesFileIsOneEndMark) {
    ASSERT_EQ(WriteProcessDocumentation(id_), 0);
    const std::vector<uint8_t> notes = FileBytes(side("NOT"));
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "\xF5");
}

TEST_F(DocumentationWriterTest, RefusalsWriteNothing) {
    // Notes that cannot be converted without the host's formatter.
    giveProcessNotes("the notes");
    EXPECT_EQ(WriteProcessDocumentation(id_), -1);
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
    EXPECT_FALSE(std::filesystem::exists(side("NOT")));
    // A process that is not open.
    EXPECT_EQ(WriteProcessDocumentation(id_ + 77), -1);
    // A process with an element the writer does not describe yet.
    SetNotesPrintFormatter(BracketNotes);
    ASSERT_EQ(SelectCurrentProcess(id_), 0);
    ASSERT_EQ(addElement(5, "Start", 1), 0);
    EXPECT_EQ(WriteProcessDocumentation(id_), -1);
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
    EXPECT_FALSE(DocumentationDiskShort());
}

TEST_F(DocumentationWriterTest, AShortDiskStopsBeforeAnyFile) {
    SetFreeDiskBytesQuery([](const std::string&) -> int64_t { return 102399; });
    EXPECT_EQ(WriteProcessDocumentation(id_), -2);
    EXPECT_TRUE(DocumentationDiskShort());
    SetFreeDiskBytesQuery(nullptr);
    EXPECT_FALSE(std::filesystem::exists(side("DOC")));
    EXPECT_EQ(WriteProcessDocumentation(id_), 0);
    EXPECT_FALSE(DocumentationDiskShort());
}

TEST(FormReportTextTest, AKindOutsideZeroToFourWritesNothing) {
    TempFolder folder;
    FILE* f = std::fopen(folder.file("n").c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(WriteFormReportText(f, 0, 5), -1);
    EXPECT_EQ(WriteFormReportText(f, 0, -1), -1);
    EXPECT_EQ(WriteFormReportText(f, 0, 2), 0);
    std::fclose(f);
    EXPECT_EQ(FileBytes(folder.file("n")), std::vector<uint8_t>{0xF5});
}

}  // namespace
