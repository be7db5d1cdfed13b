// What the condition parser asks of the current process: the upstream test, whether an element may
// ask for states, and the data-field names the expression editor lists.
#include "app/diagram/model/flow_lookups.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/upstream_walks.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr size_t kElementKindByte = 350;
constexpr size_t kElementProcess = 273;
constexpr uint8_t kSubProcessKind = 4;
constexpr uint8_t kActivityExportType = 2;

}  // namespace

bool IsActivityUpstream(int32_t currentId, int32_t currentKind, int32_t elementId) {
    return IsActivityUpstreamOf(currentId, currentKind, elementId) != 0;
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

int32_t ReadDataFieldByKey(char* buffer, int32_t fieldId) {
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
