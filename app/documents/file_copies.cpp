// File copies: the source is read whole and the target written through a temporary file, so a
// failed copy never leaves a partial target behind.
#include "app/documents/file_copies.h"

#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "shared/recordfiles/container_io.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <vector>

namespace {

constexpr DWORD kDiskFullError = 112;

// copyFailed sits in the shared organisation state, so one failure in either copying or committing
// silences later messages, whatever their cause or target. Callers still learn of each failure
// from the return value 1.
void ReportOnce(UINT stringId, const std::string& target) {
    OrganisationState& org = Organisation();
    if (!org.copyFailed) {
        std::string text = LoadFileString(stringId) + "\n" + NativePathText(target);
        ShowErrorBox(0, text.c_str(), 0, MB_OK | MB_ICONSTOP);
    }
    org.copyFailed = true;
}

}  // namespace

int32_t CopyFileReporting(const std::string& source, const std::string& target) {
    ContainerReader reader;
    std::vector<uint8_t> bytes;
    if (reader.open(source)) {
        // The whole source is held in memory at once, so the cost grows with the file size.
        bytes.resize(static_cast<size_t>(reader.size()));
        if (!reader.read(0, bytes.data(), reader.size())) {
            ReportOnce(file_string::kCannotOpenToRead, target);
            return 1;
        }
    } else {
        ReportOnce(file_string::kCannotOpenToRead, target);
        return 1;
    }
    if (!WriteFileAtomically(target.c_str(), bytes.data(), bytes.size(), NewFileAccess::OwnerOnly)) {
        // The error code is read while the argument is evaluated, before ReportOnce makes calls
        // that could overwrite it. Code 112 selects the disk-full text, any other the
        // cannot-create text.
        ReportOnce(GetLastError() == kDiskFullError ? file_string::kDiskFull : file_string::kCannotCreateToSave, target);
        return 1;
    }
    return 0;
}

int32_t CopyCurrentOrganizationFile(const std::string& folder, const std::string& fileName) {
    const OrganisationState& org = Organisation();
    // Gives 1 without a message and leaves copyFailed as it was.
    if (!org.open) return 1;
    return CopyFileReporting(OrgFilePath(org.fileName), JoinFolder(folder, fileName));
}

// The target serves only as the path shown in the message; it plays no part in the commit.
int32_t CommitFileCopies(FileBatchScope& batch, const std::string& target, std::vector<std::string>& placed) {
    if (batch.commit(&placed)) return 0;
    ReportOnce(GetLastError() == kDiskFullError ? file_string::kDiskFull : file_string::kCannotCreateToSave, target);
    return 1;
}
