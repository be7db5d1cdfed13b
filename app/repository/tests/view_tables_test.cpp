// The view tables: loaded from the view file the build generates, written back into it, closed;
// and a view file that is missing, cut short or not a view file of this program refused with its
// message, leaving no view table loaded, so the menus (and with them the program) do not start
// on it.
#include "app/frame/tests/frame_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/documents/predefined_views.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/documents/view_tables.h"
#include "app/frame/menu_state.h"
#include "app/store/repo_state.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "shared/records/view_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr char kCannotOpen[] = "Can't Open Views File";
constexpr char kInvalid[] = "Invalid Views File";
const int32_t kViewTables[] = {31, 32, 33, 34, 35, 36, 37, 38, 42, 43};

bool Loaded(int32_t table) { return FindRepoTable(table) && FindRepoTable(table)->loaded(); }

// Whether the table has an index on the field (request 311 answers 0).
bool Indexed(int32_t table, int32_t field) {
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, field, nullptr);
    return reply.status == repo_status::Ok;
}

class ViewTablesTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(std::filesystem::exists(BesideTestProgram("viewfils.dat")));
        good_ = FileBytes(BesideTestProgram("viewfils.dat"));
        useViewFile(good_);
    }
    // A view file of these bytes in the test's folder becomes the one the load opens.
    void useViewFile(const std::string& bytes) {
        const std::string path = data_.file("views" + std::to_string(++files_) + ".dat");
        WriteBytes(path, bytes);
        SetViewFilePath(path);
    }
    std::string good_;
    int files_ = 0;
};

TEST_F(ViewTablesTest, Load_GeneratedFile_LoadsAndIndexesTheViewTables) {
    ASSERT_EQ(LoadViewTables(), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    for (int32_t table : kViewTables) EXPECT_TRUE(Loaded(table)) << table;
    struct Index {
        int32_t table, field;
    } indexes[] = {{31, 2}, {32, 0}, {37, 0}, {33, 2}, {34, 2}, {35, 1}, {38, 3}, {42, 3}};
    for (const Index& i : indexes) EXPECT_TRUE(Indexed(i.table, i.field)) << i.table << " on " << i.field;
    EXPECT_EQ(ProcessSlots().currentKind, -1) << "no process kind is current after a fresh start";
}

// The option chunks live in the organisation file: without one open they stay out, as the closed
// organisation's invariant wants; with one open they are loaded and indexed with the view tables.
TEST_F(ViewTablesTest, Load_OptionChunksOnlyWithAnOrganisation) {
    ASSERT_EQ(LoadViewTables(), 0);
    EXPECT_FALSE(Loaded(53));
    CloseViewTables();

    createOrganisation();
    ASSERT_EQ(LoadViewTables(), 0);
    EXPECT_TRUE(Loaded(53));
    for (int32_t field : {1, 3, 5}) EXPECT_TRUE(Indexed(53, field)) << field;
    CloseViewTables();
    EXPECT_TRUE(Loaded(53)) << "the organisation's table is closed with the organisation";
    EXPECT_FALSE(Loaded(33));
}

TEST_F(ViewTablesTest, ViewRecord_WrittenBack_IsThereAfterCloseAndLoad) {
    namespace vd = records::view_definition;
    ASSERT_EQ(LoadViewTables(), 0);
    const size_t shipped = LiveRecords(33).size();  // the views the file comes with
    records::RecordBuffer view(vd::size);
    view.set(vd::view_number, "012");
    view.set(vd::name, "Employees");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 33, 1, 0, view.data()).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, 33, 0, 0, nullptr).status, 0);
    CloseViewTables();
    EXPECT_FALSE(Loaded(33));

    ASSERT_EQ(LoadViewTables(), 0);
    EXPECT_EQ(LiveRecords(33).size(), shipped + 1);
    EXPECT_THAT(LiveRecords(33), testing::Contains(std::string(reinterpret_cast<const char*>(view.data()), vd::size.bytes)));
    EXPECT_NE(FileBytes(ViewFilePath()), good_) << "the record went into the file";
}

TEST_F(ViewTablesTest, DefaultFile_TheUsersCopyIsReadAndWritten_TheInstalledOneStaysAsItIs) {
    namespace vd = records::view_definition;
    SetViewFilePath("");
    const std::string installed = BesideTestProgram("viewfils.dat");
    const std::string own = ViewFilePath();
    // Checked before anything is written, so a wrong path never reaches the installed file.
    ASSERT_EQ(own, SettingsFolder() + "/viewfils.dat");
    ASSERT_EQ(FileBytes(own), good_) << "the user's copy starts as the installed file";
    ASSERT_EQ(LoadViewTables(), 0);
    records::RecordBuffer view(vd::size);
    view.set(vd::view_number, "012");
    view.set(vd::name, "Employees");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 33, 1, 0, view.data()).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, 33, 0, 0, nullptr).status, 0);
    CloseViewTables();
    EXPECT_EQ(FileBytes(installed), good_);
    EXPECT_NE(FileBytes(own), good_);
    // The next start reads the user's copy again, with the view in it.
    EXPECT_EQ(ViewFilePath(), own);
    ASSERT_EQ(LoadViewTables(), 0);
    EXPECT_THAT(LiveRecords(33), testing::Contains(std::string(reinterpret_cast<const char*>(view.data()), vd::size.bytes)));
}

TEST_F(ViewTablesTest, Close_FreesThePredefinedViews) {
    ASSERT_EQ(LoadViewTables(), 0);
    BuildPredefinedViewList();
    ASSERT_EQ(PredefinedViewCount(), 16);
    CloseViewTables();
    EXPECT_EQ(PredefinedViewCount(), 0);
    for (int32_t table : kViewTables) EXPECT_FALSE(Loaded(table)) << table;
}

// ---- Files that are not a usable view file ----

std::string WithEntry(std::string file, size_t entry, size_t offset, int32_t value) {
    bytes::store_i32(file.data(), entry * 20 + offset, value);
    return file;
}

TEST_F(ViewTablesTest, Load_BadViewFile_RefusedWithItsMessageAndNothingLoaded) {
    const size_t directory = std::size(kViewTables) * 20;
    std::string organisationFile;
    {
        TempFolder folder;
        ASSERT_EQ(CreateOrganization(folder.path() + "/", "O.ORG"), 0);
        organisationFile = FileBytes(folder.file("O.ORG"));
        ASSERT_EQ(CloseOrganization(), 0);
    }
    struct Case {
        const char* label;
        std::string bytes;
        const char* message;
        bool missing = false;
    } cases[] = {
        {"missing", "", kCannotOpen, true},
        {"empty", "", kInvalid},
        {"cut inside the directory", good_.substr(0, directory - 7), kInvalid},
        {"cut inside the rooms", good_.substr(0, directory + 100), kInvalid},
        {"the system data file", FileBytes(sysFilesPath()), kInvalid},
        {"an organisation file", organisationFile, kInvalid},
        {"another record size", WithEntry(good_, 2, 4, 262), kInvalid},
        {"a table listed twice", WithEntry(good_, 1, 0, 31), kInvalid},
        {"records beyond the end", WithEntry(good_, 9, 8, 1000), kInvalid},
        {"room for 0x7FFFFFFF records", WithEntry(good_, 2, 12, 0x7FFFFFFF), kInvalid},
        {"room for 6,710,886 records", WithEntry(good_, 4, 12, 6710886), kInvalid},
        {"room inside the directory", WithEntry(good_, 3, 16, 20), kInvalid},
        {"room shared with another table", WithEntry(good_, 3, 16, bytes::load_i32(good_.data(), 2 * 20 + 16)), kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        if (c.missing)
            SetViewFilePath(data_.file("absent.dat"));
        else
            useViewFile(c.bytes);
        const std::string before = c.missing ? std::string() : FileBytes(ViewFilePath());
        EXPECT_EQ(LoadViewTables(), 1);
        EXPECT_THAT(boxTexts(), testing::ElementsAre(c.message));
        for (int32_t table : kViewTables) EXPECT_FALSE(Loaded(table)) << table;
        EXPECT_FALSE(RepoServer().view.attached());
        if (!c.missing) {
            EXPECT_EQ(FileBytes(ViewFilePath()), before) << "the file is left as it was";
        }
    }
    useViewFile(good_);
    EXPECT_EQ(LoadViewTables(), 0) << "a good file still loads afterwards";
}

TEST_F(ViewTablesTest, MenuStartup_WithoutTheViewFile_FailsAndWithItBuildsTheMenus) {
    ASSERT_TRUE(makeFrame());
    InstallMenuStateUpdater();
    SetViewFilePath(data_.file("absent.dat"));
    EXPECT_EQ(UpdateMenuState(menu_code::Startup), 1);
    EXPECT_THAT(boxTexts(), testing::ElementsAre(kCannotOpen));
    EXPECT_EQ(MenuStateFlags(), 0) << "no menu was built";

    useViewFile(good_);
    EXPECT_EQ(UpdateMenuState(menu_code::Startup), 0);
    EXPECT_EQ(MenuStateFlags(), menu_flag::AfterStartup);
    EXPECT_TRUE(Loaded(33));
    EXPECT_EQ(UpdateMenuState(menu_code::Release), 0);
    EXPECT_FALSE(Loaded(33));
}

}  // namespace
