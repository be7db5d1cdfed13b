// Norrow's application records as the collaboration applications dialog stores them (read back
// through the host window), the verbs it adds, and the library frame's repository walk and strings.
#include "libs/integration/objara_frame.h"

#include "fake_repository_host.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class NorrowApplicationsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // This starts a fresh repository, so it has to come before the tables are filled.
        host_ = MakeFakeRepositoryHost();
        auto& tables = Repository().tables;
        // Applications 5 and 6 are alike apart from key and name. The byte at 40 is the record's
        // kind, 3 for an application.
        for (int32_t key : {5, 6}) {
            std::vector<uint8_t> application = MakeRecord(218);
            PutInt(application, 0, key);
            PutText(application, 4, "App" + std::to_string(key));
            application[40] = 3;
            tables[3].push_back(application);
        }
        std::vector<uint8_t> attachment = MakeRecord(369);
        PutInt(attachment, 0, 1);
        PutText(attachment, 4, "a.exe");
        attachment[260] = 5;
        // Offset 344 holds the key of the long text stored below, and 356 the key of the
        // application that owns the attachment.
        PutInt(attachment, 344, 600);
        PutInt(attachment, 356, 5);
        tables[44].push_back(attachment);
        attachment[260] = 12;  // a linked file of application 6: no collaboration
        PutInt(attachment, 356, 6);
        // push_back copies the record, so changing it after the first push left application 5's
        // attachment as it was. This one still points at note 600, so what sets application 6
        // apart is the byte at 260 and not a missing note.
        tables[44].push_back(attachment);
        // The spaces around the values are deliberate input: the tests expect "Submit" and
        // "OrderCollab" without them.
        Repository().longTexts[600] = "verb= Submit ;collab= OrderCollab ";
    }
    HWND host_ = 0;
};

TEST_F(NorrowApplicationsTest, CollaborationAndVerb_FromTheApplicationsAttachmentNote) {
    char collaboration[100];
    char verb[100];
    EXPECT_EQ(GetCollabAndVerbFromApp(5, collaboration, verb, host_), 0);
    EXPECT_STREQ(collaboration, "OrderCollab");
    EXPECT_STREQ(verb, "Submit");
    // The return value is 0 when found and 1 when not. Both buffers still hold the names from the
    // call before, so the empty strings show that a failed call clears them.
    EXPECT_EQ(GetCollabAndVerbFromApp(6, collaboration, verb, host_), 1);
    EXPECT_STREQ(collaboration, "");
    EXPECT_STREQ(verb, "");
    EXPECT_EQ(GetCollabAndVerbFromApp(7, collaboration, verb, host_), 1);
    // Without a host window of its own or given, nothing is found.
    EXPECT_EQ(GetCollabAndVerbFromApp(5, collaboration, verb, 0), 1);

    // A verb only: no collaboration.
    Repository().longTexts[600] = "verb=Submit";
    // The result is 1, yet the verb is filled in, so a caller must not take 1 to mean that both
    // buffers are empty.
    EXPECT_EQ(GetCollabAndVerbFromApp(5, collaboration, verb, host_), 1);
    EXPECT_STREQ(verb, "Submit");
}

TEST_F(NorrowApplicationsTest, LongNames_AreCutTo99CharactersInsideTheCallersBuffer) {
    Repository().longTexts[600] = "verb=" + std::string(150, 'v') + ";collab=" + std::string(150, 'c');
    char collaboration[120];
    char verb[120];
    // The filler shows how far the function writes. Of the 120 bytes, 0 to 98 hold the name and 99
    // the closing null, so 100 to 119 must still be 'Z'. Callers therefore need at least 100 bytes
    // for each buffer.
    std::memset(collaboration, 'Z', sizeof collaboration);
    std::memset(verb, 'Z', sizeof verb);
    EXPECT_EQ(GetCollabAndVerbFromApp(5, collaboration, verb, host_), 0);
    EXPECT_EQ(std::string(collaboration), std::string(99, 'c'));
    EXPECT_EQ(std::string(verb), std::string(99, 'v'));
    EXPECT_TRUE(std::all_of(collaboration + 100, collaboration + 120, [](char c) { return c == 'Z'; }));
    EXPECT_TRUE(std::all_of(verb + 100, verb + 120, [](char c) { return c == 'Z'; }));
}

TEST_F(NorrowApplicationsTest, ServerApplications_AreApplicationsWithACollaborationAttachment) {
    EXPECT_EQ(IsLumbraneApp(5, host_), 1);
    EXPECT_EQ(IsLumbraneApp(6, host_), 0);
    EXPECT_EQ(IsLumbraneApp(9, host_), 0);
    // This is a copy, so changing its kind below leaves the table alone. The key in it stays 5,
    // whose attachment does name a collaboration, so the second answer is 0 because of the kind
    // byte alone.
    std::vector<uint8_t> record = Repository().tables[3][0];
    EXPECT_EQ(IsLumbraneAppRec(record.data(), host_), 1);
    record[40] = 2;  // a role
    EXPECT_EQ(IsLumbraneAppRec(record.data(), host_), 0);
}

TEST_F(NorrowApplicationsTest, InputAndOutputStructures_AreTheLinkedStructuresNames) {
    auto& tables = Repository().tables;
    for (auto [key, name] : {std::pair{10, "OrderIn"}, std::pair{11, "OrderOut"}}) {
        std::vector<uint8_t> field = MakeRecord(348);
        PutInt(field, 0, key);
        field[40] = 4;
        PutText(field, 166, name);
        tables[58].push_back(field);
    }
    // A link holds the application at 4, the structure at 8 and its role at 12, where 1 is input
    // and 2 output. The output link is stored first, so taking the links in order instead of by
    // role would swap the names.
    for (auto [structure, role] : {std::pair{11, 2}, std::pair{10, 1}}) {
        std::vector<uint8_t> link = MakeRecord(27);
        PutInt(link, 4, 5);
        PutInt(link, 8, structure);
        PutInt(link, 12, role);
        tables[60].push_back(link);
    }
    char input[100];
    char output[100];
    EXPECT_EQ(GetInOutStructuresFromApp(5, input, output, host_), 0);
    EXPECT_STREQ(input, "OrderIn");
    EXPECT_STREQ(output, "OrderOut");
    // Application 6 has no links. The input buffer held "OrderIn" until now and must come back
    // empty.
    EXPECT_EQ(GetInOutStructuresFromApp(6, input, output, host_), 1);
    EXPECT_STREQ(input, "");
}

TEST_F(NorrowApplicationsTest, CreateVerbAndSave_WritesTheVerbRecordAndItsNote) {
    EXPECT_EQ(CreateVerbAndSave(10, "Create", "Order;type=pcdata;", host_), 0);
    EXPECT_EQ(CreateVerbAndSave(10, "Delete", "", host_), 0);
    const auto& verbs = Repository().tables[117];
    ASSERT_EQ(verbs.size(), 2u);
    // Each save takes a new key, so the two verbs get 1 and 2 although they belong to the same
    // owner, 10.
    EXPECT_EQ(bytes::load_i32(verbs[0].data(), 0), 1);
    EXPECT_EQ(bytes::load_i32(verbs[1].data(), 0), 2);
    EXPECT_EQ(bytes::load_i32(verbs[0].data(), 4), 10);
    EXPECT_STREQ(reinterpret_cast<const char*>(verbs[0].data()) + 8, "Create");
    // The host hands out the note's key, so the test reads it from the record at 89 and looks the
    // text up with it. The second verb had an empty text: no note is made and the field stays 0.
    const int32_t note = bytes::load_i32(verbs[0].data(), 89);
    EXPECT_EQ(Repository().longTexts[note], "Order;type=pcdata;");
    EXPECT_EQ(bytes::load_i32(verbs[1].data(), 89), 0);
}

TEST_F(NorrowApplicationsTest, SchemaFolder_FromTheSettingsWithoutATrailingSeparator) {
    char folder[256];
    GetJyXSDPath(folder, host_);
    // With no SchemaFolder set, the answer is the xsd folder under the settings path. A value in
    // norrow.ini replaces it, and its trailing slash is taken off.
    EXPECT_EQ(std::string(folder), settings_.path() + "/xsd");
    WritePrivateProfileStringA("System Manager", "SchemaFolder", "/srv/schemas/", "norrow.ini");
    GetJyXSDPath(folder, host_);
    EXPECT_STREQ(folder, "/srv/schemas");
}

TEST_F(NorrowApplicationsTest, RepositoryWalk_StopsAtTheFirstAnswerAndLeavesNoLock) {
    // ForEachRepoRecord takes no window, so the host has to be set here first.
    SetObjaraHostWindow(host_);
    RepoQuery query;
    query.table = 44;
    query.field = 16;
    query.operation = 301;
    int32_t owner = 5;
    // The query holds a pointer, not the value. Setting owner to 99 further down therefore changes
    // the search without touching the query.
    query.key = &owner;
    int visits = 0;
    // A callback answer other than 0 ends the walk and becomes its result, here 7; 0 asks for the
    // next record.
    EXPECT_EQ(ForEachRepoRecord(query, [&](RepoQuery&, const uint8_t* record, int32_t) {
                  ++visits;
                  return bytes::load_i32(record, 344) == 600 ? 7 : 0;
              }),
              7);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(query.count, 1);
    owner = 99;
    Repository().requests.clear();
    // No record has owner 99, so the callback is not reached and the walk gives -1, not the
    // callback's 1. The lock request 2061 must still be paired with 2062 after the failed search.
    EXPECT_EQ(ForEachRepoRecord(query, [&](RepoQuery&, const uint8_t*, int32_t) { return 1; }), -1);
    const auto& r = Repository().requests;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "2061 44 16");
    EXPECT_EQ(r[1], "301 44 16");
    EXPECT_EQ(r[2], "2062 44 16");
    query.operation = 302;
    EXPECT_EQ(ForEachRepoRecord(query, [](RepoQuery&, const uint8_t*, int32_t) { return 0; }), -1);
}

TEST_F(NorrowApplicationsTest, ModuleStrings_OneTo17AndEmptyOutside) {
    EXPECT_EQ(LoadModuleString(1), "Exception occurred");
    EXPECT_EQ(LoadModuleString(4), "Failed to connect to System Manager");
    EXPECT_EQ(LoadModuleString(17), "Invalid Collaboration Name");
    EXPECT_EQ(LoadModuleString(0), "");
    EXPECT_EQ(LoadModuleString(18), "");
    // An unknown number gives an empty text, and the box is still shown, with its usual caption.
    ShowObjaraError(0, LoadModuleString(18));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
}

TEST_F(NorrowApplicationsTest, FolderPicker_ChosenOrCancelled) {
    char folder[260] = "old";
    presenter_->answerFolder(settings_.path());
    EXPECT_EQ(BrowseForFolder(0, folder), 1);
    // The path is mapped before comparing, so the check does not depend on the form in which the
    // picker wrote it.
    EXPECT_EQ(MapWindowsPath(folder), settings_.path());
    ASSERT_EQ(presenter_->folderRequests().size(), 1u);
    EXPECT_EQ(presenter_->folderRequests()[0].title, "Select Folder");
    presenter_->cancelFolder();
    // Cancelling gives 0 and empties the buffer, which held the folder chosen before. A caller
    // that wants to keep its old folder must save it first.
    EXPECT_EQ(BrowseForFolder(0, folder), 0);
    EXPECT_STREQ(folder, "");
}

}  // namespace
