// Base fixture for tests of the main program that need the repository: a clean platform, the
// program's strings, a scripted presenter, and the server started on a copy of the system data
// file that the build generates (so tests may change it freely).
#pragma once

#include "app/store/repository.h"
#include "platform/testing/platform_test.h"

#include <cstdint>
#include <string>
#include <vector>

class RepositoryFixture : public PlatformTest {
protected:
    void SetUp() override;

    // The copy of the generated system data file the server runs on.
    std::string sysFilesPath() const { return data_.file("sysfiles.dat"); }

    RepoReply call(int32_t op, int32_t table, int32_t field = 0, const void* key = nullptr, int32_t argument = 0) {
        return RunRepoRequest(op, table, argument, field, key);
    }
    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> boxTexts() const;
    // The catalogue text of message n with argument a, as the boxes show it.
    static std::string catalogueText(int32_t n, int32_t a = 0);

    TempFolder data_;
};

// The path of the system data file the build generates.
std::string GeneratedSysFilesPath();
