/*
 * Puts a system data file in the fixture's folder, names its path to the server and sends Start;
 * the file and path have to be in place before that request. The block readers lock a global
 * block, copy out what they need and unlock it, so their results stay valid after the unlock.
 */
#include "app/store/tests/repo_test.h"

#include "app/store/sysfiles_loader.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

// The record server is tested without any window.
[[maybe_unused]] const bool kNoWindows = PlatformTest::ForbidWindows();

void RepoTest::writeSysFiles(const std::string& bytes) {
    folder_.write("sysfiles.dat", bytes);
    SetRepoSysFilesPath(sysFilesPath());
    SetRepoTableCatalogue({});  // the fixture dictionaries describe tables of their own
}

int32_t RepoTest::startWith(const SysFilesWriter& file) {
    writeSysFiles(file.bytes());
    return call(repo_op::Start, 0).status;
}

std::vector<int32_t> RepoTest::sortedSlots(HGLOBAL block, int32_t count) {
    std::vector<int32_t> out;
    auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (!p) return out;
    // The size check ends the loop at the end of the block, so a block shorter than `count`
    // numbers gives a shorter vector and the caller's comparison fails.
    for (int32_t i = 0; i < count && static_cast<size_t>(i + 1) * 4 <= GlobalSize(block); ++i)
        out.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
    GlobalUnlock(block);
    return out;
}

std::string RepoTest::slotBytes(HGLOBAL records, int32_t slot, int32_t recordSize) {
    auto* p = static_cast<const char*>(GlobalLock(records));
    if (!p) return {};
    size_t at = static_cast<size_t>(slot) * static_cast<size_t>(recordSize);
    std::string out;
    if (at + static_cast<size_t>(recordSize) <= GlobalSize(records)) out.assign(p + at, static_cast<size_t>(recordSize));
    GlobalUnlock(records);
    return out;
}

int32_t RepoTest::slotInt(HGLOBAL records, int32_t slot, int32_t recordSize, int32_t offset) {
    std::string s = slotBytes(records, slot, recordSize);
    // A slot outside the block comes back as an empty string, so it ends in the marker -9999 too.
    return s.size() >= static_cast<size_t>(offset) + 4 ? bytes::load_i32(s.data(), static_cast<size_t>(offset)) : -9999;
}

std::vector<std::string> RepoTest::boxTexts() const {
    std::vector<std::string> out;
    for (const auto& box : presenter_->boxes()) out.push_back(box.text);
    return out;
}
