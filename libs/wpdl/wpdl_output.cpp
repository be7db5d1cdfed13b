// The WPDL file's lines and its placing over the target.
#include "libs/wpdl/wpdl_output.h"

#include "platform/win32/files.h"

#include <ctime>

namespace {

// FILETIME counts 100-nanosecond steps from 1601; time_t seconds from 1970.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;
constexpr uint64_t kFileTimeStepsPerSecond = 10000000ull;

}  // namespace

WpdlOutputFile::~WpdlOutputFile() {
    // Every path through commit leaves file_ at HFILE_ERROR, so this closes only a file that was
    // opened and never committed.
    if (file_ != HFILE_ERROR) _lclose(file_);  // without a commit the temporary file goes with it
}

bool WpdlOutputFile::open(const std::string& path) {
    file_ = CreateReplacingFile(path.c_str());
    if (file_ == HFILE_ERROR) error_ = GetLastError();
    return file_ != HFILE_ERROR;
}

void WpdlOutputFile::WriteWpdlLine(std::string_view text) {
    // Returning early also keeps error_ at the cause of the first failure.
    if (file_ == HFILE_ERROR || failed_) return;
    std::string line(text);
    line += "\r\n";
    const UINT length = static_cast<UINT>(line.size());
    if (_lwrite(file_, line.data(), length) != length) {
        failed_ = true;
        error_ = GetLastError();
    }
}

std::time_t WpdlOutputFile::createdTime() const {
    FILETIME born{};
    if (file_ == HFILE_ERROR || !GetFileTime(file_, &born, nullptr, nullptr)) return std::time(nullptr);
    // The two 32-bit halves form one 64-bit count. For example, 116444736010000000 less the 1970
    // offset leaves 10000000 steps, which is 1 second; fractions of a second are cut off.
    const uint64_t steps = (uint64_t{born.dwHighDateTime} << 32) | born.dwLowDateTime;
    return static_cast<std::time_t>((steps - kFileTimeOf1970) / kFileTimeStepsPerSecond);
}

bool WpdlOutputFile::commit() {
    if (file_ == HFILE_ERROR) return false;
    if (failed_) {
        _lclose(file_);
        file_ = HFILE_ERROR;
        return false;
    }
    const bool placed = CommitReplacingFile(file_) != FALSE;
    if (!placed) error_ = GetLastError();
    // The handle counts as used up whether or not the placing worked, so the destructor must not
    // close it again.
    file_ = HFILE_ERROR;
    return placed;
}
