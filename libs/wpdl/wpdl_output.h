// The WPDL file: written line by line into a temporary file beside the target and put over the
// target only when every line reached it.
//
// States: open (lines going to the temporary file), failed (a line did not reach it; the rest is
// not written), placed (commit succeeded: the target holds the new text), dropped (the object went
// without a commit, or the commit failed: the temporary file is deleted). On disk the target is
// always the old file or the whole new one.
#pragma once

#include "libs/wpdl/wpdl_model.h"
#include "platform/win32/types.h"

#include <ctime>
#include <string>
#include <string_view>

class WpdlOutputFile : public WpdlWriter {
public:
    WpdlOutputFile() = default;
    ~WpdlOutputFile() override;
    WpdlOutputFile(const WpdlOutputFile&) = delete;
    WpdlOutputFile& operator=(const WpdlOutputFile&) = delete;

    // False when the file cannot be made.
    bool open(const std::string& path);
    // The text and CR LF; after a failure nothing more is written.
    void WriteWpdlLine(std::string_view text) override;
    // When the file system made the new file (its birth time, else its last write).
    std::time_t createdTime() const;
    // Places the file; false (error() tells why) when a line or the placing failed.
    bool commit();
    DWORD error() const { return error_; }

private:
    HFILE file_ = HFILE_ERROR;
    bool failed_ = false;
    DWORD error_ = 0;
};
