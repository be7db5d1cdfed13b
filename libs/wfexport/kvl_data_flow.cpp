// What flows along a process graph and who does the work: the staff assignments and further
// programs of the activities, read from the process's own tables while it is the host's current
// process.
#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_process.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

namespace {

namespace sa = records::staff_assignment_table;
namespace ra = records::role_assignment_table;

constexpr int32_t kStaffTable = 66;
constexpr int32_t kActivityProgramTable = 21;
constexpr uint8_t kProgramAssignment = 3;
constexpr size_t kMostActivityPrograms = 20;

}  // namespace

void LoadStaffAssignments(CKvlProcess* process) {
    const CKvlExportObjects& objects = process->view->objects;
    for (const auto& bytes : HostTableLock(process->view->hostClient(), kStaffTable, 0).records(sa::size.bytes)) {
        const records::RecordView r(bytes.data(), bytes.size());
        CKvlActivityNode* node = process->FindNodeByElementId(r.get(sa::element));
        if (node == nullptr) continue;
        KvlStaffEntry entry;
        entry.coordinator = r.get(records::ByteField{16});
        if (const int32_t member = r.get(sa::data_field); member != 0) {
            entry.member = member;
            entry.flag = r.get(sa::employee_flag);
        } else if (const int32_t person = r.get(sa::employee); person != 0) {
            entry.person = objects.FindPerson(person);
            if (entry.person == nullptr) continue;
            entry.flag = 1;
        } else {
            entry.role = objects.FindRole(r.get(sa::resource));
            if (entry.role == nullptr) continue;
        }
        node->staff.push_back(entry);
    }
}

void LoadActivityPrograms(CKvlProcess* process) {
    const CKvlExportObjects& objects = process->view->objects;
    for (const auto& bytes : HostTableLock(process->view->hostClient(), kActivityProgramTable, 0).records(ra::size.bytes)) {
        const records::RecordView r(bytes.data(), bytes.size());
        CKvlActivityNode* node = process->FindNodeByElementId(r.get(ra::element));
        if (node == nullptr || r.get(ra::role_kind) != kProgramAssignment) continue;
        KvlProgram* program = objects.FindProgram(r.get(ra::role));
        if (program == nullptr) continue;
        program->exported = true;
        if (!node->programs.empty() && node->programs.front() == program) continue;
        if (node->programs.size() < kMostActivityPrograms) node->programs.push_back(program);
    }
}
