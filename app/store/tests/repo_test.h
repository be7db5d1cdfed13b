// Base fixture of the repository tests: a clean platform and server, a temporary folder for the
// system data file and containers, and short helpers for requests and for reading reply blocks.
#pragma once

#include "app/store/repository.h"
#include "app/store/tests/support/sysfiles_writer.h"
#include "platform/testing/platform_test.h"

#include <string>
#include <vector>

class RepoTest : public PlatformTest {
protected:
    // Writes `file` as the system data file, names it for the server and starts the server.
    int32_t startWith(const SysFilesWriter& file);
    void writeSysFiles(const std::string& bytes);
    std::string sysFilesPath() const { return folder_.file("sysfiles.dat"); }

    RepoReply call(int32_t op, int32_t table, int32_t field = 0, const void* key = nullptr, int32_t argument = 0) {
        return RunRepoRequest(op, table, argument, field, key);
    }
    // The first `count` slot numbers of a sorted array block.
    static std::vector<int32_t> sortedSlots(HGLOBAL block, int32_t count);
    // The bytes of one slot of a record block.
    static std::string slotBytes(HGLOBAL records, int32_t slot, int32_t recordSize);
    // The int32 at `offset` of a slot.
    static int32_t slotInt(HGLOBAL records, int32_t slot, int32_t recordSize, int32_t offset);
    // The texts of the message boxes shown so far.
    std::vector<std::string> boxTexts() const;

    TempFolder folder_;
};
