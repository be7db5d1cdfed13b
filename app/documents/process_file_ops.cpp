// Deleting and renaming process files. A rename touches the disk first and the list of processes
// only when the disk agreed, so the list never names a file that is not there.
#include "app/documents/process_file_ops.h"

#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/container_files.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

namespace pr = records::process_record;
namespace ph = records::process_header;

namespace {

// The path of a process file named by a caller or a record; empty (reported, with the record of
// `id` when it has one) when the name is not a plain file name.
std::string ProcessFilePath(const char* heading, const std::string& fileName, int32_t id) {
    // An empty path means the name was refused; the callers stop on it, so no file call is made
    // with a refused name.
    std::string path = OrgStoredPath(fileName, kProcessFileNameChars);
    if (path.empty()) {
        records::RecordBuffer record(pr::size);
        // The record is read only to word the message. Id 0, or a record that cannot be read,
        // falls back to the general text for a process record.
        const std::string what =
            id != 0 && ReadProcessRecord(id, record.data()) == 0 ? ProcessRecordText(record.data()) : file_text::kProcessRecord;
        ShowRefusedNames(heading, {RefusedNameLine(what, fileName)});
    }
    return path;
}

// Each step runs even when one before it failed, and any failure makes the result 1. A result of 1
// therefore does not mean that nothing changed: the record may be gone while the file is still
// there, or the other way round.
int32_t DeleteFileAndRecord(const std::string& path, int32_t id) {
    int32_t failed = 0;
    if (!DeleteFileA(path.c_str())) failed = 1;
    if (RemoveProcessRecord(id) != 0) failed = 1;
    if (SaveProcessList() != 0) failed = 1;
    return failed;
}

}  // namespace

// A record that names itself as its origin does not count. A list that cannot be read gives false,
// the same answer as finding no such process.
bool IsGeneratedFrom(int32_t id) {
    std::vector<ProcessRecordImage> all;
    if (!ReadAllProcessRecords(all)) return false;
    for (const ProcessRecordImage& r : all) {
        records::RecordView v(r.data(), pr::size);
        if (v.get(pr::id) != id && v.get(pr::generated_from) == id) return true;
    }
    return false;
}

int32_t DeleteProcessFile(const std::string& fileName) {
    const std::string path = ProcessFilePath(file_text::kProcessNotDeleted, fileName, FindProcessIdByFile(fileName));
    if (path.empty()) return 1;
    records::RecordBuffer header(ph::size);
    if (!ReadProcessFileHeader(path, header.data())) return 0;
    // The id inside the file decides, not the one the list gives for the name. With 7 in the
    // header and 9 in the list for this name, the result is 14 and nothing is deleted.
    const int32_t id = header.get(ph::id);
    if (FindProcessSlot(id) >= 0) {
        ShowCatalogError(0, 493, 0);
        return 10;
    }
    if (FindProcessIdByFile(fileName) != id) {
        ShowCatalogError(0, 486, 0);
        return 14;
    }
    // Only a process of kind 0 is checked for others generated from it; for the other kinds the
    // list is not searched.
    if (header.get(ph::process_kind) == 0 && IsGeneratedFrom(id)) {
        ShowCatalogError(0, 493, 0);
        return 1;
    }
    return DeleteFileAndRecord(path, id);
}

// Starts from the list instead of the file: the name and the kind come from the process record,
// and the header inside the file is not compared with it as DeleteProcessFile does.
int32_t DeleteProcessFileById(int32_t id) {
    if (FindProcessSlot(id) >= 0) {
        ShowCatalogError(0, 493, 0);
        return 10;
    }
    std::string fileName;
    if (GetProcessFileName(fileName, id) != 0) {
        ShowCatalogError(0, 486, 0);
        return 14;
    }
    const std::string path = ProcessFilePath(file_text::kProcessNotDeleted, fileName, id);
    if (path.empty()) return 1;
    records::RecordBuffer record(pr::size);
    ReadProcessRecord(id, record.data());
    if (record.get(pr::process_kind) == 0 && IsGeneratedFrom(id)) {
        ShowCatalogError(0, 494, 0);
        return 1;
    }
    return DeleteFileAndRecord(path, id);
}

int32_t RenameProcessFile(const std::string& oldName, const std::string& newName) {
    const std::string oldPath = ProcessFilePath(file_text::kProcessNotRenamed, oldName, FindProcessIdByFile(oldName));
    if (oldPath.empty()) return 1;
    const std::string newPath = OrgStoredPath(newName, kProcessFileNameChars);
    if (newPath.empty()) {
        ShowRefusedNames(file_text::kProcessNotRenamed, {RefusedNameLine(file_text::kNewFileName, newName)});
        return 1;
    }
    records::RecordBuffer header(ph::size);
    if (!ReadProcessFileHeader(oldPath, header.data())) return 0;
    const int32_t id = header.get(ph::id);
    if (FindProcessSlot(id) >= 0) {
        ShowCatalogError(0, 495, 0);
        return 10;
    }
    if (FindProcessIdByFile(oldName) != id) {
        ShowCatalogError(0, 486, 0);
        return 14;
    }
    // Read before the move, so that a missing record stops the rename while the file still has its
    // old name.
    records::RecordBuffer record(pr::size);
    if (ReadProcessRecord(id, record.data()) != 0) return 1;
    // MoveFileA fails when the new name already exists, so a rename cannot overwrite another
    // process file.
    if (!MoveFileA(oldPath.c_str(), newPath.c_str())) {
        const std::string text =
            std::string(file_text::kRenameFailed) + "\n" + NativePathText(oldPath) + "\n" + NativePathText(newPath);
        ShowErrorBox(0, text.c_str(), 0, MB_OK | MB_ICONSTOP);
        return 1;
    }
    record.set(pr::file_name, newName);
    if (UpdateProcessRecord(record.data()) != 0 || SaveProcessList() != 0) {
        // The list could not follow: the file takes its old name back.
        MoveFileA(newPath.c_str(), oldPath.c_str());
        // The update may have succeeded and only the save failed, so the old name is put back in
        // the record as well as on disk.
        record.set(pr::file_name, oldName);
        UpdateProcessRecord(record.data());
        return 1;
    }
    return 0;
}
