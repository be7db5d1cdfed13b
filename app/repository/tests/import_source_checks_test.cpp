// The import's entry checks: the source's folder, its data version, its locale against the
// system's, and a damaged source, each refused with its message before anything is imported.
#include "app/documents/tests/file_bytes.h"
#include "app/repository/import_source_checks.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs CheckImportSource on a copy of a newly created organisation and changes the copy's bytes to
// provoke one refusal at a time. SetUp creates the organisation first, because its file is what
// gets copied into a separate folder. A result of 1 must come with no message box, and 0 with
// exactly one. The presenter keeps its boxes between calls, so tests clear it before checking
// again.
class ImportSourceChecksTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        std::filesystem::copy_file(orgFile("TEST.ORG"), source_.file("SRC.org"));
    }
    void TearDown() override {
        // Tests change the active code page, so it is set back here to keep one test's locale from
        // reaching the next.
        SetActiveCodePage(1252);
        OrganisationFixture::TearDown();
    }
    std::string sourcePath() const { return source_.file("SRC.org"); }
    // Writes a 32-bit value at `offset` of the source's settings record (the second table).
    void setSettingsValue(size_t offset, int32_t value) {
        std::string bytes = FileBytes(sourcePath());
        // Reads two directory entries starting at byte 36 and takes the second; its offset is the
        // table's position in the file, to which the field's own offset is added.
        const ContainerDirEntry settings = EntriesAt(bytes, 36, 2)[1];
        bytes::store_i32(bytes.data(), static_cast<size_t>(settings.offset) + offset, value);
        WriteBytes(sourcePath(), bytes);
    }
    TempFolder source_;
};

TEST_F(ImportSourceChecksTest, LocaleOfTheSourceAgainstTheSystem) {
    const std::string refusal = "The Locale of the Imported Processes is ";
    struct Case {
        int32_t source;
        UINT system;
        int32_t accepted;
        // Different code pages are not always refused: a source of 1252 passes on 932, and so does
        // 5555, while 936 on 932 does not.
        std::string text;
    } cases[] = {
        {1252, 932, 1, ""},
        {936, 936, 1, ""},
        {5555, 932, 1, ""},
        {936, 932, 0,
         refusal + "Chinese - PRC, Singapore - And Your Current Oraganization Locale is Japanese,  Cannot import process."},
        {1255, 874, 0, refusal + "Hebrew And Your Current Oraganization Locale is ,  Cannot import process."},
    };
    for (const Case& c : cases) {
        // Rewrites the same field in the same file, so nothing carries over from the previous
        // case.
        setSettingsValue(184, c.source);
        SetActiveCodePage(c.system);
        presenter_->clear();
        EXPECT_EQ(CheckImportSource(0, sourcePath()), c.accepted) << c.source << " on " << c.system;
        if (c.accepted) {
            EXPECT_TRUE(boxTexts().empty()) << c.source;
        } else {
            // Stops the test here if there is no box, since the next lines index the first one.
            ASSERT_EQ(boxTexts().size(), 1u);
            EXPECT_EQ(boxTexts()[0], c.text);
            EXPECT_EQ(presenter_->boxes()[0].caption, "Error");
        }
    }
}

TEST_F(ImportSourceChecksTest, SameFolderOtherVersionAndDamagedSourcesAreRefused) {
    // The organisation's own file lies in its own folder, which is enough for the refusal.
    EXPECT_EQ(CheckImportSource(0, orgFile("TEST.ORG")), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(79)}));

    const std::string whole = FileBytes(sourcePath());
    std::string older = whole;
    bytes::store_i32(older.data(), 4, 46);
    WriteBytes(sourcePath(), older);
    presenter_->clear();
    EXPECT_EQ(CheckImportSource(0, sourcePath()), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(304)}));

    // The first 60 bytes still include the unchanged version at byte 4, so the refusal comes from
    // the missing rest and has a different message.
    WriteBytes(sourcePath(), whole.substr(0, 60));
    presenter_->clear();
    EXPECT_EQ(CheckImportSource(0, sourcePath()), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(482)}));

    // With the full bytes back the source is accepted, so the refusals above came from the edits
    // alone.
    WriteBytes(sourcePath(), whole);
    presenter_->clear();
    EXPECT_EQ(CheckImportSource(0, sourcePath()), 1);
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
