// Walks over the current diagram's connectors, from the shape of the element a condition belongs
// to, and the data-field names the expression editor lists.
#include "app/diagram/model/flow_lookups.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr size_t kShapeKindByte = 20;
constexpr size_t kShapeLevel = 23;
constexpr size_t kShapeBytes = 53;
constexpr size_t kElementKindByte = 350;
constexpr size_t kElementProcess = 273;
constexpr uint8_t kSubProcessKind = 4;
constexpr uint8_t kActivityExportType = 2;

bool IsActivityShapeKind(uint8_t kind) { return kind == 1 || kind == 4; }

// The top-level shape that shows the element (its object id is the element's key); -1 when none.
int32_t TopLevelShapeOfElement(int32_t elementKey) {
    ElementArray array;
    if (!array.ok()) return -1;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (!IsElementDeleted(s) && bytes::load_i32(s, kShapeLevel) == 0 && ElementObjectId(s) == elementKey) return i;
    }
    return -1;
}

// Walks upstream from the current element's shape; `through` says whether the walk may pass a
// shape of that kind. True when a shape of the element (task or sub-process) is reached.
bool ReachesUpstream(int32_t currentId, int32_t elementId, bool throughActivities) {
    const int32_t start = TopLevelShapeOfElement(currentId);
    if (start < 0) return false;
    std::set<int32_t> seen{start};
    std::vector<int32_t> pending{start};
    while (!pending.empty()) {
        const int32_t shape = pending.back();
        pending.pop_back();
        uint8_t record[kShapeBytes];
        {
            ElementArray array;
            if (!array.valid(shape)) continue;
            std::memcpy(record, array.at(shape), kShapeBytes);
        }
        int32_t connectors[kMaxShapeConnectors];
        const int32_t n = ListIncomingConnectors(record, connectors, kMaxShapeConnectors, 1);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t source = FindConnectorSource(connectors[i]);
            if (source <= 0 || !seen.insert(source).second) continue;
            uint8_t kind = 0;
            int32_t object = 0;
            {
                ElementArray array;
                if (!array.valid(source)) continue;
                kind = array.at(source)[kShapeKindByte];
                object = ElementObjectId(array.at(source));
            }
            if (IsActivityShapeKind(kind) && object == elementId) return true;
            if (!IsActivityShapeKind(kind) || throughActivities) pending.push_back(source);
        }
    }
    return false;
}

}  // namespace

bool IsActivityUpstream(int32_t currentId, int32_t, int32_t elementId) {
    return ReachesUpstream(currentId, elementId, true);
}

bool IsNearestPrecedingActivity(int32_t currentId, int32_t, int32_t elementId) {
    return ReachesUpstream(currentId, elementId, false);
}

bool IsActivitySubProcess(const std::vector<uint8_t>& element) {
    if (element.size() < kElementProcess + 4 || element.size() <= kElementKindByte) return false;
    if (element[kElementKindByte] != kSubProcessKind) return false;
    // A process record that cannot be read reads as 0, never as an activity.
    return GetProcessDiagramKind(bytes::load_i32(element.data(), kElementProcess)) == kActivityExportType;
}

bool AllowsStateConditions(int32_t elementId) {
    std::vector<uint8_t> element;
    {
        RepoTableLock lock(15, 1);
        if (lock.failed()) return false;
        const int32_t status = FindFirstRecord(15, 1, &elementId, element);
        if (status == repo_status::NoRecord) return true;
        if (status != repo_status::Ok || element.size() <= kElementKindByte) return false;
    }
    return element[kElementKindByte] != kSubProcessKind || IsActivitySubProcess(element);
}

int32_t ReadDataFieldNameById(char* buffer, int32_t fieldId) {
    buffer[0] = 0;
    RepoTableLock lock(58, 0);
    std::vector<uint8_t> field;
    if (lock.failed() || FindFirstRecord(58, 0, &fieldId, field) != repo_status::Ok || field.size() <= 121) return -1;
    const char* name = reinterpret_cast<const char*>(field.data() + 4);
    size_t n = strnlen(name, 35);
    while (n > 0 && name[n - 1] == ' ') --n;
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    return field[121];
}
