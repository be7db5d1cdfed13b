// Stale data mappings: a mapping joins the object of a task before a phi to that of a task after
// it, so it goes when the diagram no longer holds such a phi path.
#include "app/objectpages/data_mappings.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/objectpages/element_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <vector>

namespace {

constexpr int32_t kStaleMappingTable = 70;
constexpr int32_t kStaleMappingPathTable = 71;
constexpr int32_t kStaleMappingSourceField = 2;
constexpr size_t kStaleMappingTargetOffset = 12;
constexpr int32_t kStaleMappingPartnerMode = 4;
constexpr uint8_t kStaleMappingPhiKind = 6;
constexpr uint8_t kStaleMappingDecisionKind = 8;

bool MappingJoins(int32_t source, int32_t target) {
    std::vector<std::vector<uint8_t>> found;
    if (FindRecords(kStaleMappingTable, kStaleMappingSourceField, &source, found) != repo_status::Ok) return false;
    for (const auto& m : found) {
        if (bytes::load_i32(m.data(), kStaleMappingTargetOffset) == target) return true;
    }
    return false;
}

// The kind of the shape at the index; 0 for no shape.
uint8_t StaleMappingEndKind(int32_t index) {
    ElementArray array;
    return array.isElement(index) ? array.at(index)[diagram_element::kKind] : 0;
}

}  // namespace

int32_t DropStaleMappingsOfShape(int32_t element, int32_t connector) {
    {
        ElementArray array;
        if (!array.isElement(element)) return 0;
    }
    // Each list ends with 0, which stands for the process itself (Source before, Sink after).
    std::vector<int32_t> before = ListPrecedingTasksAll(element);
    std::vector<int32_t> after = ListFollowingTasksAny(element);
    before.push_back(0);
    after.push_back(0);
    RepoTableLock byKey(kStaleMappingTable, 0), bySource(kStaleMappingTable, kStaleMappingSourceField), byTarget(kStaleMappingTable, 3);
    RepoTableLock pathsByKey(kStaleMappingPathTable, 0), pathsByMapping(kStaleMappingPathTable, 1);
    int32_t status = 0;
    for (size_t i = 0; i < before.size() && status == 0; ++i) {
        for (size_t j = 0; j < after.size() && status == 0; ++j) {
            const int32_t p = before[i], q = after[j];
            // Whether a phi leads from the process to the process is not something a walk from one
            // shape can tell; such a mapping stays.
            if (p == 0 && q == 0) continue;
            if (!MappingJoins(p, q) || HasPhiPathBetweenTasks(p, q, 0, connector) != 0) continue;
            status = DeleteDataMappings(p, kStaleMappingPartnerMode, q);
        }
    }
    return status;
}

int32_t DropStaleMappingsOfConnector(int32_t first, int32_t second, int32_t connector) {
    if (connector <= 0) return 0;
    const uint8_t kinds[2] = {StaleMappingEndKind(first), StaleMappingEndKind(second)};
    const int32_t ends[2] = {first, second};
    const bool phiEnd = kinds[0] == kStaleMappingPhiKind || kinds[1] == kStaleMappingPhiKind;
    const uint8_t wanted = phiEnd ? kStaleMappingPhiKind : kStaleMappingDecisionKind;
    int32_t status = 0;
    for (int k = 0; k < 2 && status == 0; ++k) {
        if (kinds[k] == wanted) status = DropStaleMappingsOfShape(ends[k], connector);
    }
    return status;
}
