// Upstream walks over the current diagram with growable connector lists and a visited set.
#include "app/diagram/model/upstream_walks.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include <cstring>
#include <set>
#include <utility>

namespace de = diagram_element;

namespace {

// Answers whether one shape can be reached from another by following connectors backwards. The
// queries that take object keys first turn them into element indexes through
// FindDiagramElementByKey, then hand two indexes to a depth-first walk. A walk expands a shape
// with IncomingConnectorsOf and steps to the far end with FindConnectorSource. Index 0 means "not
// found" throughout, and the walks answer 0 for it.
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kProcessKind = 4;
constexpr uint8_t kStopKind = 11;

bool IsActivityKind(uint8_t kind) { return kind == kTaskKind || kind == kProcessKind; }

uint8_t KindAt(int32_t element) {
    ElementArray array;
    return array.isElement(element) ? array.at(element)[de::kKind] : 0;
}

// The object's element: of the kind, or for kind 0 the first shape of any kind.
int32_t ObjectElement(int32_t key, int32_t kind) { return FindDiagramElementByKey(key, kind > 0 ? kind : -1); }

int32_t ActivityElement(int32_t key) {
    const int32_t task = FindDiagramElementByKey(key, kTaskKind);
    return task > 0 ? task : FindDiagramElementByKey(key, kProcessKind);
}

}  // namespace

int32_t FindDiagramElementByKey(int32_t key, int32_t kind) {
    ElementArray array;
    if (!array.ok()) return 0;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        if (i < de::kFirstElement) continue;
        const uint8_t* e = array.at(i);
        if (IsElementDeleted(e)) continue;
        if (kind >= 0 && e[de::kKind] != kind) continue;
        // Only the low 16 bits of the key count, so key 0x10005 finds the element whose object id
        // is 5.
        if (ElementObjectId(e) == (key & 0xFFFF)) return i;
    }
    return 0;
}

std::vector<int32_t> IncomingConnectorsOf(int32_t element) {
    std::vector<uint8_t> shape(static_cast<size_t>(de::kBytes));
    {
        ElementArray array;
        if (!array.isElement(element)) return {};
        // The record is copied so that no pointer into the element array is held while
        // ShapeConnectors works.
        std::memcpy(shape.data(), array.at(element), shape.size());
    }
    return ShapeConnectors(shape.data(), false, 1);
}

int32_t IsUpstreamElement(int32_t a, int32_t b) {
    if (a <= 0 || b <= 0) return 0;
    std::set<int32_t> seen{a};
    std::vector<int32_t> pending{a};
    while (!pending.empty()) {
        const int32_t e = pending.back();
        pending.pop_back();
        for (int32_t connector : IncomingConnectorsOf(e)) {
            const int32_t source = FindConnectorSource(connector);
            if (source <= 0) continue;
            // The target is tested before the visited set, so when a equals b the answer is 1
            // exactly when a loop leads back to it.
            if (source == b) return 1;
            if (seen.insert(source).second) pending.push_back(source);
        }
    }
    return 0;
}

int32_t SearchPrecedingActivity(int32_t a, int32_t b, int32_t mode) {
    if (a <= 0 || b <= 0) return 0;
    // The remaining mode belongs to the visited state: an element met before the first activity
    // was passed continues differently from the same element met after it. An element is therefore
    // entered at most twice.
    std::set<std::pair<int32_t, int32_t>> seen{{a, mode > 0 ? 1 : 0}};
    std::vector<std::pair<int32_t, int32_t>> pending{{a, mode > 0 ? 1 : 0}};
    while (!pending.empty()) {
        const auto [e, m] = pending.back();
        pending.pop_back();
        for (int32_t connector : IncomingConnectorsOf(e)) {
            const int32_t source = FindConnectorSource(connector);
            if (source <= 0) continue;
            const bool activity = IsActivityKind(KindAt(source));
            std::pair<int32_t, int32_t> next{source, 0};
            // While the mode is still 1, b is not compared. For b -> T -> a with T a task, T only
            // switches the mode to 0 and b is then found behind it; with b directly before a, b
            // itself is the activity passed over.
            if (m > 0) {
                next.second = activity ? 0 : 1;
            } else {
                // This comes before the activity test, as b is usually an activity itself and
                // would otherwise stop the walk unnoticed.
                if (source == b) return 1;
                if (activity) continue;
            }
            if (seen.insert(next).second) pending.push_back(next);
        }
    }
    return 0;
}

int32_t IsElementBeforeStop(int32_t stopKey, int32_t element) {
    const int32_t stop = FindDiagramElementByKey(stopKey, kStopKind);
    if (stop == 0 || element <= 0) return 0;
    return IsUpstreamElement(stop, element);
}

int32_t IsElementBeforeStopAlt(int32_t stopKey, int32_t element) { return IsElementBeforeStop(stopKey, element); }

int32_t IsActivityUpstreamOf(int32_t objectKey, int32_t objectKind, int32_t activityKey) {
    const int32_t object = ObjectElement(objectKey, objectKind);
    const int32_t activity = ActivityElement(activityKey);
    if (object == 0 || activity == 0) return 0;
    return IsUpstreamElement(object, activity);
}

int32_t IsPrecedingActivity(int32_t objectKey, int32_t objectKind, int32_t activityKey) {
    const int32_t object = ObjectElement(objectKey, objectKind);
    const int32_t activity = ActivityElement(activityKey);
    if (object == 0 || activity == 0) return 0;
    return SearchPrecedingActivity(object, activity, IsActivityKind(KindAt(object)) ? 0 : 1);
}
