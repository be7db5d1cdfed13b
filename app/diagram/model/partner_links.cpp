// Stale partner-role records: a record joins the element before a partner interaction to the one
// after it, so it goes when the diagram no longer holds a phi path between them.
#include "app/diagram/model/partner_links.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/process_link_records.h"

#include <vector>

namespace {

namespace prt = records::partner_role_table;
constexpr uint8_t kPartnerInteractionKind = 17;

uint8_t ShapeKindAt(int32_t index) {
    ElementArray array;
    return array.isElement(index) ? array.at(index)[diagram_element::kKind] : 0;
}

// Deletes the records whose first element is `source` and whose second is `target`.
int32_t DeletePartnerLink(int32_t source, int32_t target) {
    RepoTableLock byKey(prt::table.number, prt::key_index);
    RepoTableLock bySource(prt::table.number, prt::source_element_index);
    if (byKey.failed() || bySource.failed()) return repo_status::NotLoaded;
    std::vector<std::vector<uint8_t>> found;
    const int32_t status = FindRecords(prt::table.number, prt::source_element_index, &source, found);
    if (status != repo_status::Ok) return status == repo_status::NoRecord ? 0 : status;
    for (const auto& record : found) {
        if (records::RecordView(record.data(), prt::size).get(prt::target_element) != target) continue;
        if (const int32_t deleted = WriteRepoRecord(repo_write::Delete, prt::table.number, record.data())) return deleted;
    }
    return 0;
}

int32_t DropStalePipLinks(int32_t shape, int32_t connector) {
    const std::vector<int32_t> before = ListPrecedingTasksAll(shape);
    const std::vector<int32_t> after = ListFollowingTasksAny(shape);
    for (const int32_t source : before)
        for (const int32_t target : after) {
            if (HasPhiPathBetweenTasks(source, target, 0, connector) != 0) continue;
            if (const int32_t status = DeletePartnerLink(source, target)) return status;
        }
    return 0;
}

}  // namespace

int32_t DropStalePipLinksOfConnector(int32_t first, int32_t second, int32_t connector) {
    if (connector == 0) return 0;
    for (const int32_t shape : {first, second}) {
        if (ShapeKindAt(shape) != kPartnerInteractionKind) continue;
        if (const int32_t status = DropStalePipLinks(shape, connector)) return status;
    }
    return 0;
}
