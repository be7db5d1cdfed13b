// What the condition parser and the validation ask of the current process: the upstream test,
// whether an element may ask for states, the branches an element leads to, and the data-field names
// the expression editor lists.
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
constexpr size_t kElementOutput = 404;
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

int32_t IsActivityElement(int32_t elementId) {
    std::vector<uint8_t> element;
    {
        // An element that cannot be read, for whatever reason, is an activity: only a process
        // element read and found to stand for a plain process or a block is not.
        RepoTableLock lock(15, 1);
        if (lock.failed()) return 1;
        if (FindFirstRecord(15, 1, &elementId, element) != repo_status::Ok || element.size() <= kElementKindByte) return 1;
    }
    return element[kElementKindByte] != kSubProcessKind || IsActivitySubProcess(element) ? 1 : 0;
}

std::vector<OutgoingChoice> GetOutgoingChoicesById(int32_t elementId, int32_t) {
    std::vector<OutgoingChoice> out;
    std::vector<std::vector<uint8_t>> links;
    {
        RepoTableLock lock(17, 3);
        if (lock.failed() || FindRecords(17, 3, &elementId, links) != repo_status::Ok) return out;
    }
    RepoTableLock lock(15, 1);
    if (lock.failed()) return out;
    for (const std::vector<uint8_t>& link : links) {
        if (link.size() < 24) continue;
        const int32_t target = bytes::load_i32(link.data(), 20);
        std::vector<uint8_t> element;
        if (FindFirstRecord(15, 1, &target, element) != repo_status::Ok || element.size() < kElementOutput + 4) continue;
        out.push_back(OutgoingChoice{target, bytes::load_i32(element.data(), kElementOutput)});
    }
    return out;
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
