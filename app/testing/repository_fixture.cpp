/*
 * Starts the repository for each test on a private copy of the generated system data file. The
 * path of the copy is set before the Start request is sent.
 */
#include "app/testing/repository_fixture.h"

#include "app/base/message_boxes.h"
#include "app/base/string_resources.h"
#include "platform/testing/beside_program.h"

#include <filesystem>

std::string GeneratedSysFilesPath() { return BesideTestProgram("sysfiles.dat"); }

void RepositoryFixture::SetUp() {
    PlatformTest::SetUp();
    RegisterMainStrings();
    // Stops SetUp with the missing path as the message, where copy_file would throw.
    ASSERT_TRUE(std::filesystem::exists(GeneratedSysFilesPath())) << GeneratedSysFilesPath();
    std::filesystem::copy_file(GeneratedSysFilesPath(), sysFilesPath());
    SetRepoSysFilesPath(sysFilesPath());
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
}

std::vector<std::string> RepositoryFixture::boxTexts() const {
    std::vector<std::string> out;
    for (const auto& box : presenter_->boxes()) out.push_back(box.text);
    return out;
}

std::string RepositoryFixture::catalogueText(int32_t n, int32_t a) { return FormatCatalogMessage(n, a); }
