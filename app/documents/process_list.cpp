// Table-45 routines over the repository's requests; none shows a message.
#include "app/documents/process_list.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "app/store/repository.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace pr = records::process_record;

namespace {

int32_t IdOfImage(const ProcessRecordImage& r) { return records::RecordView(r.data(), pr::size).get(pr::id); }
std::string FileOfImage(const ProcessRecordImage& r) {
    return records::RecordView(r.data(), pr::size).get(pr::file_name);
}

// The whole image goes along as the request's data, so a caller needs a complete record and not
// just an id.
int32_t DeleteImage(const ProcessRecordImage& r) {
    return RunRepoRequest(repo_op::Delete, kProcessListTable, 1, pr::id_index, r.data()).status;
}

// Deletes, in id order, every record whose file name `doomed` picks; 1 when it removed
// any. `removed` (may be null) receives a copy of each record deleted.
template <typename Doomed>
int32_t RemoveProcessRecordsWhere(Doomed doomed, std::vector<ProcessRecordImage>* removed) {
    // Each round reads the table anew and deletes at most one record, so no position found before
    // a delete is used after it. A refused delete ends the loop, since the same record would
    // otherwise be picked again without end; the result is still 1 if an earlier round removed
    // something.
    int32_t any = 0;
    for (;;) {
        std::vector<ProcessRecordImage> all;
        if (!ReadAllProcessRecords(all)) return any;
        auto it = std::find_if(all.begin(), all.end(), [&](const ProcessRecordImage& r) { return doomed(FileOfImage(r)); });
        if (it == all.end() || DeleteImage(*it) != repo_status::Ok) return any;
        if (removed) removed->push_back(*it);
        any = 1;
    }
}

}  // namespace

int32_t OpenOrgProcessTable() {
    return RunRepoRequest(repo_op::LoadAndIndex, kProcessListTable, 0, pr::id_index, nullptr).status;
}

// The reply carries two blocks: 32-bit slot numbers in id order, and the records packed at 734
// bytes each. With slots {2, 0, 1} the copies come from offsets 1468, 0 and 734. An empty table
// succeeds with an empty `out`.
bool ReadAllProcessRecords(std::vector<ProcessRecordImage>& out) {
    out.clear();
    const int32_t code = LockRepoTable(kProcessListTable, pr::id_index);
    if (code == repo_lock::Failed) return false;
    RepoReply reply = RunRepoRequest(repo_op::Access, kProcessListTable, 0, pr::id_index, nullptr);
    // The record size in the reply must match, because the offsets below are computed with 734 as
    // the stride.
    bool ok = reply.status == repo_status::Ok && reply.recordNumber == static_cast<int32_t>(pr::size.bytes);
    if (ok && reply.count > 0) {
        auto* order = static_cast<const uint8_t*>(GlobalLock(reply.block));
        auto* recs = static_cast<const uint8_t*>(GlobalLock(reply.records));
        // Both capacities come from the real block sizes, so neither the reply's count nor a slot
        // number is used beyond the memory it refers to. A block that could not be locked counts
        // as zero.
        const size_t entries = order ? GlobalSize(reply.block) / 4 : 0;
        const size_t slots = recs ? GlobalSize(reply.records) / pr::size.bytes : 0;
        ok = order && recs && static_cast<size_t>(reply.count) <= entries;
        for (int32_t i = 0; ok && i < reply.count; ++i) {
            const int32_t slot = bytes::load_i32(order, static_cast<size_t>(i) * 4);
            if (slot < 0 || static_cast<size_t>(slot) >= slots) {
                ok = false;
                break;
            }
            const uint8_t* at = recs + static_cast<size_t>(slot) * pr::size.bytes;
            out.emplace_back(at, at + pr::size.bytes);
        }
        // The blocks are unlocked but not freed here, unlike the FindAll reply in
        // ReadProcessRecord.
        if (order) GlobalUnlock(reply.block);
        if (recs) GlobalUnlock(reply.records);
    }
    ReleaseRepoTable(code, kProcessListTable, pr::id_index);
    // A bad slot can turn up after some records were copied; clearing keeps callers from seeing a
    // partial list.
    if (!ok) out.clear();
    return ok;
}

// The loop runs on after a match, so among duplicates the last in id order wins. An unreadable
// table gives 0 as well, the same answer as no match.
int32_t FindProcessIdByFile(const std::string& fileName) {
    std::vector<ProcessRecordImage> all;
    if (!ReadAllProcessRecords(all)) return 0;
    int32_t id = 0;
    for (const ProcessRecordImage& r : all)
        if (lstrcmpiA(FileOfImage(r).c_str(), fileName.c_str()) == 0) id = IdOfImage(r);
    return id;
}

int32_t GetProcessFileName(std::string& fileName, int32_t id) {
    // Through the id index: the first record with the id, as a walk in id order would find it.
    ProcessRecordImage record(pr::size.bytes);
    // Every search status other than Ok becomes 1, and `fileName` then keeps its old value.
    if (ReadProcessRecord(id, record.data()) != repo_status::Ok) return 1;
    fileName = FileOfImage(record);
    return 0;
}

// `record` is written only when the result is Ok. If several records share the id, the first 734
// bytes of the reply are the one returned.
int32_t ReadProcessRecord(int32_t id, uint8_t* record) {
    const int32_t code = LockRepoTable(kProcessListTable, pr::id_index);
    if (code == repo_lock::Failed) return repo_status::NotLoaded;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, kProcessListTable, 0, pr::id_index, &id);
    if (reply.status == repo_status::Ok) {
        auto* found = static_cast<const uint8_t*>(GlobalLock(reply.block));
        if (found && GlobalSize(reply.block) >= pr::size.bytes)
            std::memcpy(record, found, pr::size.bytes);
        else
            reply.status = repo_status::NoMemory;
        if (found) GlobalUnlock(reply.block);
    }
    // The block is freed whatever the status, after the unlock above and before the table is
    // released.
    if (reply.block) GlobalFree(reply.block);
    ReleaseRepoTable(code, kProcessListTable, pr::id_index);
    return reply.status;
}

// The two fields are cleared in the caller's own buffer, so the caller's record changes too, even
// if the add fails.
int32_t AddProcessRecord(uint8_t* record) {
    records::RecordSpan r(record, pr::size);
    r.set(pr::shown_note, 0);
    r.set(pr::fixed_name, 0);
    return RunRepoRequest(repo_op::Add, kProcessListTable, 1, pr::id_index, record).status;
}

int32_t UpdateProcessRecord(const uint8_t* record) {
    return RunRepoRequest(repo_op::Update, kProcessListTable, 1, pr::id_index, record).status;
}

int32_t RemoveProcessRecord(int32_t id) {
    ProcessRecordImage record(pr::size.bytes);
    // The delete needs the full record, so it is fetched first; an id without a record returns the
    // search status and no delete is requested.
    int32_t status = ReadProcessRecord(id, record.data());
    if (status != repo_status::Ok) return status;
    return DeleteImage(record);
}

// The comparison is exact, while FindProcessIdByFile ignores case: a record named "A.x" is found
// by "a.x" there but not deleted by it here.
void RemoveProcessRecordsByFile(const std::string& fileName) {
    for (;;) {
        std::vector<ProcessRecordImage> all;
        if (!ReadAllProcessRecords(all)) return;
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const ProcessRecordImage& r) { return FileOfImage(r) == fileName; });
        if (it == all.end() || DeleteImage(*it) != repo_status::Ok) return;
    }
}

int32_t RemoveMissingProcessRecords(std::vector<ProcessRecordImage>* removed) {
    return RemoveProcessRecordsWhere(
        [](const std::string& name) {
            const std::string path = OrgStoredPath(name, kProcessFileNameChars);
            // An empty path means the stored name gave no usable location, and the record goes
            // without the disk being asked.
            return path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
        },
        removed);
}

int32_t RemoveRefusedProcessRecords(std::vector<ProcessRecordImage>* removed) {
    // Only the name is judged, so a record with a plain name stays even when its file is gone.
    return RemoveProcessRecordsWhere([](const std::string& name) { return !IsPlainStoredName(name, kProcessFileNameChars); },
                                     removed);
}

// The adding, updating and deleting routines above do not issue this request themselves; a caller
// that wants its changes written back calls this afterwards.
int32_t SaveProcessList() { return RunRepoRequest(repo_op::WriteBack, kProcessListTable, 0, 0, nullptr).status; }

int32_t NewProcessId() {
    std::vector<ProcessRecordImage> all;
    if (!ReadAllProcessRecords(all)) return 0;
    std::set<int32_t> used;
    for (const ProcessRecordImage& r : all) used.insert(IdOfImage(r));
    for (const ProcessSlot& slot : ProcessSlots().slots)
        if (slot.state != slot_state::Free) used.insert(slot.id);
    for (int32_t id = kFirstProcessId; id <= kLastProcessId; ++id)
        if (!used.count(id)) return id;
    return -1;
}
