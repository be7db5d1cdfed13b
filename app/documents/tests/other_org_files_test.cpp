// Files of other organisations: a table read with its 64 KB padding slots, the trimmed and emptied
// process list of an organisation file, the copy of a process file under a new id, the user-form
// files, damaged files, names that would leave their folder, and the save used by the import.
#include "app/documents/container_files.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

namespace pr = records::process_record;

class OtherOrgFilesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // Table 45 of the open organisation, written to its file, holding the ids 1 to n.
    static void listProcesses(int32_t n) {
        for (int32_t id = 1; id <= n; ++id) {
            records::RecordBuffer r(pr::size);
            r.set(pr::id, id);
            r.set(pr::file_name, "P" + std::to_string(id) + ".BPD");
            ASSERT_EQ(AddProcessRecord(r.data()), 0);
        }
        ASSERT_EQ(SaveProcessList(), 0);
    }
    // The ids of the slots of table 45 read from the file, -1 for a padding slot.
    std::vector<int32_t> slotIds(const std::string& path) {
        int32_t count = -1;
        HGLOBAL block = ReadContainerTable(path, 45, &count);
        std::vector<int32_t> ids;
        if (!block) return ids;
        const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
        for (int32_t i = 0; i < count; ++i)
            ids.push_back(count * 734 > 65536 && IsPaddingSlot(i, 734) ? -1 : bytes::load_i32(p, static_cast<size_t>(i) * 734));
        GlobalUnlock(block);
        GlobalFree(block);
        return ids;
    }
    std::string orgPath() const { return orgFile("TEST.ORG"); }
};

TEST_F(OtherOrgFilesTest, ReadContainerTable_LaysOutRecordsAroundThe64KBoundaries) {
    listProcesses(100);
    const std::vector<int32_t> ids = slotIds(orgPath());
    ASSERT_EQ(ids.size(), 101u);
    for (int32_t i = 0; i <= 88; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1) << i;
    EXPECT_EQ(ids[89], -1);
    for (int32_t i = 90; i <= 100; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], i) << i;

    std::vector<std::vector<uint8_t>> records;
    EXPECT_EQ(ReadContainerRecords(orgPath(), 45, records), 734);
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(bytes::load_i32(records[99].data(), 0), 100);
}

TEST_F(OtherOrgFilesTest, ReadContainerTable_BelowOneBoundary_IsFlat) {
    listProcesses(89);
    const std::vector<int32_t> ids = slotIds(orgPath());
    ASSERT_EQ(ids.size(), 89u);
    EXPECT_EQ(ids[88], 89);
}

TEST_F(OtherOrgFilesTest, ReadContainerTable_RefusesWhatItCannotRead) {
    listProcesses(3);
    const std::string whole = FileBytes(orgPath());
    struct Case {
        const char* what;
        std::string bytes;
        int32_t table;
    } cases[] = {
        {"no such table", whole, 9999},
        {"truncated in the directory", whole.substr(0, 60), 45},
        {"truncated in the records", whole.substr(0, whole.size() / 2), 45},
        {"empty file", std::string(), 45},
    };
    for (const Case& c : cases) {
        const std::string path = orgFile("DAMAGED.ORG");
        WriteBytes(path, c.bytes);
        int32_t count = -1;
        HGLOBAL block = ReadContainerTable(path, c.table, &count);
        EXPECT_EQ(block, HGLOBAL{0}) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        if (block) GlobalFree(block);
    }
    int32_t count = -1;
    EXPECT_EQ(ReadContainerTable(orgFile("MISSING.ORG"), 45, &count), HGLOBAL{0});
}

TEST_F(OtherOrgFilesTest, ReadAllContainerRecords_GivesEveryTableAsReadAloneFromOneOpen) {
    listProcesses(100);  // table 45 past one 64 KB boundary
    std::map<int32_t, std::vector<std::vector<uint8_t>>> all;
    ASSERT_TRUE(ReadAllContainerRecords(orgPath(), all));
    ASSERT_EQ(all.count(45), 1u);
    ASSERT_EQ(all.at(45).size(), 100u);
    EXPECT_EQ(bytes::load_i32(all.at(45)[99].data(), 0), 100);
    for (int32_t table : {44, 51, 57}) EXPECT_EQ(all.count(table), 1u) << table;
    EXPECT_EQ(all.count(9999), 0u);
    for (const auto& [table, records] : all) {
        std::vector<std::vector<uint8_t>> alone;
        EXPECT_NE(ReadContainerRecords(orgPath(), table, alone), 0) << table;
        EXPECT_EQ(records, alone) << table;
    }

    const std::string whole = FileBytes(orgPath());
    const std::string damaged[] = {whole.substr(0, 60), whole.substr(0, whole.size() / 2), std::string()};
    for (const std::string& bytes : damaged) {
        WriteBytes(orgFile("DAMAGED.ORG"), bytes);
        EXPECT_FALSE(ReadAllContainerRecords(orgFile("DAMAGED.ORG"), all)) << bytes.size();
        EXPECT_TRUE(all.empty()) << bytes.size();
    }
    all[1] = {};
    EXPECT_FALSE(ReadAllContainerRecords(orgFile("MISSING.ORG"), all));
    EXPECT_TRUE(all.empty());
}

TEST_F(OtherOrgFilesTest, KeepListedProcessRecords_KeepsListOrderAndDropsUnknownIds) {
    listProcesses(7);
    for (int32_t id : {1, 2, 4, 6}) ASSERT_EQ(RemoveProcessRecord(id), 0);
    ASSERT_EQ(SaveProcessList(), 0);
    ASSERT_EQ(slotIds(orgPath()), (std::vector<int32_t>{3, 5, 7}));
    KeepListedProcessRecords(orgPath(), {7, 0, 3});
    EXPECT_EQ(slotIds(orgPath()), (std::vector<int32_t>{7, 3}));

    EmptyProcessTableOfFile(orgPath());
    EXPECT_TRUE(slotIds(orgPath()).empty());
    // The emptied file is still an organisation file that opens.
    ASSERT_EQ(CloseOrganization(), 0);
    EXPECT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
}

TEST_F(OtherOrgFilesTest, KeepListedProcessRecords_LeavesADamagedFileAlone) {
    listProcesses(3);
    const std::string cut = FileBytes(orgPath()).substr(0, 100);
    WriteBytes(orgFile("CUT.ORG"), cut);
    KeepListedProcessRecords(orgFile("CUT.ORG"), {1});
    EmptyProcessTableOfFile(orgFile("CUT.ORG"));
    EXPECT_EQ(FileBytes(orgFile("CUT.ORG")), cut);
}

TEST_F(OtherOrgFilesTest, CopyProcessFileIntoOrganization_CopiesUnderANewNameAndId) {
    const int32_t id = newProcess("Source");
    ASSERT_EQ(SaveProcess(id, true), 0);
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadProcessRecord(id, record.data()), 0);
    const std::string sourceName = records::RecordView(record.data(), pr::size).get(pr::file_name);
    ASSERT_EQ(CloseProcess(id), 0);
    TempFolder source;
    std::filesystem::copy_file(orgFile(sourceName), source.file(sourceName));

    // A header naming another process copies nothing.
    std::vector<uint8_t> other = record;
    bytes::store_i32(other.data(), 0, id + 40);
    const std::vector<std::string> before = FolderNames(orgFolder_.path());
    EXPECT_EQ(CopyProcessFileIntoOrganization(source.file(sourceName), other.data(), 0), 0);
    EXPECT_EQ(FolderNames(orgFolder_.path()), before);

    presenter_->clear();
    EXPECT_EQ(CopyProcessFileIntoOrganization(source.file("NONE.BPD"), other.data(), 0), 0);
    EXPECT_EQ(boxTexts().size(), 1u);

    const int32_t copied = CopyProcessFileIntoOrganization(source.file(sourceName), record.data(), 0);
    ASSERT_NE(copied, 0);
    EXPECT_NE(copied, id);
    const std::string copyName = records::RecordView(record.data(), pr::size).get(pr::file_name);
    EXPECT_NE(copyName, sourceName);
    EXPECT_EQ(bytes::load_i32(record.data(), 0), copied);
    std::vector<uint8_t> header(421);
    ASSERT_TRUE(ReadProcessFileHeader(orgFile(copyName), header.data()));
    EXPECT_EQ(bytes::load_i32(header.data(), 0), copied);
    std::string fileName;
    ASSERT_EQ(GetProcessFileName(fileName, copied), 0);
    EXPECT_EQ(fileName, copyName);
    EXPECT_EQ(OpenProcess(copied, nullptr, false, false), 0);

    // A preset id is used as given.
    std::vector<uint8_t> again(734);
    ASSERT_EQ(ReadProcessRecord(id, again.data()), 0);
    EXPECT_EQ(CopyProcessFileIntoOrganization(source.file(sourceName), again.data(), 300), 300);
}

TEST_F(OtherOrgFilesTest, CopyAttachmentFiles_CopiesUserFormsAndNothingOutsideTheFolders) {
    namespace at = records::attachment_table;
    TempFolder source, target;
    source.write("form.rur", "FORM");
    source.write("other.doc", "DOC");
    const struct {
        int32_t key;
        const char* name;
        uint8_t kind;
    } attachments[] = {{1, "form.rur", 12}, {2, "other.doc", 3}, {3, "../escape.rur", 12}};
    std::filesystem::create_directories(source.path() + "/../escape_probe");
    for (const auto& a : attachments) {
        records::RecordBuffer r(at::size);
        r.set(at::key, a.key);
        r.set(at::text, a.name);
        r.set(at::kind, a.kind);
        ASSERT_EQ(addOrgRecord(44, r.bytes()), 0);
    }
    EXPECT_EQ(CopyAttachmentFiles(source.path() + "/", target.path() + "/"), 0);
    EXPECT_EQ(FolderNames(target.path()), (std::vector<std::string>{"form.rur"}));
    EXPECT_EQ(target.read("form.rur"), "FORM");
    EXPECT_FALSE(Exists(target.path() + "/../escape.rur"));
    std::filesystem::remove_all(source.path() + "/../escape_probe");
}

TEST_F(OtherOrgFilesTest, SaveOpenProcess_WritesTheFileOfAReadOnlyOrganisation) {
    const int32_t id = newProcess("P");
    ASSERT_EQ(SaveProcess(id, true), 0);
    std::string fileName;
    ASSERT_EQ(GetProcessFileName(fileName, id), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", false), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    ASSERT_EQ(addElement(5, "Added", 1), 0);
    const std::string orgBefore = FileBytes(orgPath());
    presenter_->clear();
    EXPECT_EQ(SaveProcess(id, true), 100);
    EXPECT_EQ(SaveOpenProcess(id, true), 0);
    EXPECT_TRUE(boxTexts().size() <= 1u);
    EXPECT_EQ(FileBytes(orgPath()), orgBefore);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, false, false), 0);
    RepoTableLock byKey(15, 1);
    std::vector<std::vector<uint8_t>> found;
    const int32_t key = 5;
    EXPECT_EQ(FindRecords(15, 1, &key, found), 0);
    EXPECT_EQ(found.size(), 1u);
}

}  // namespace
