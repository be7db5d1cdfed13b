// Flow questions answered by walking the current diagram: which phis an element feeds or is fed
// by, passing through decisions, choices and the phi-like elements (PIPs, bundles). The walks keep
// no visited set: an element reached twice is walked twice, and only the duplicate test keeps it
// out of the list. Lists belong to the caller and hold 60 entries.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include <array>
#include <cstring>

namespace de = diagram_element;

namespace {

// Gathers the phis that can be reached from a diagram element along its connectors, in one
// direction per walk. The public functions fill in a GraphWalk and hand it to the recursive
// WalkFrom, which gets the lines at an element from Connectors, looks up the element at each far
// end and either records it, walks on through it or drops it. Results are appended to the caller's
// list through a shared count, so a second walk can extend the first one's list without repeating
// an entry.
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kProcessKind = 4;
constexpr uint8_t kDecisionKind = 8;
constexpr uint8_t kChoiceKind = 12;
constexpr int32_t kListRoom = kMaxShapeConnectors;
constexpr int32_t kMaxDepth = 200;  // cycles through decisions would otherwise never end

// The connectors of the element on the walk's side, without those drawn on top of the excluded one.
int32_t Connectors(int32_t element, bool downstream, int32_t excluded, std::array<int32_t, kListRoom>& out) {
    // The element is copied out so that the ElementArray has gone out of scope before the listing
    // calls run.
    uint8_t shape[de::kBytes];
    {
        ElementArray array;
        if (!array.valid(element)) return 0;
        std::memcpy(shape, array.at(element), de::kBytes);
    }
    const int32_t room = static_cast<int32_t>(out.size());
    int32_t n = downstream ? ListOutgoingConnectors(shape, out.data(), room, 1) : ListIncomingConnectors(shape, out.data(), room, 1);
    if (excluded <= 0) return n;
    ElementArray array;
    if (!array.valid(excluded)) return n;
    const uint8_t* x = array.at(excluded);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* c = array.at(out[static_cast<size_t>(i)]);
        // The excluded connector matches itself here, so it is dropped along with its doubles.
        // Survivors move forward in place, and kept never exceeds i, so no unread entry is
        // overwritten: with 4, 9, 12 and a match at 9 the list becomes 4, 12 and 2 is returned.
        if (std::memcmp(c + de::kLeft, x + de::kLeft, 16) == 0) continue;
        out[static_cast<size_t>(kept++)] = out[static_cast<size_t>(i)];
    }
    return kept;
}

bool Listed(const int32_t* list, int32_t count, int32_t value) {
    for (int32_t i = 0; i < count; ++i) {
        if (list[i] == value) return true;
    }
    return false;
}

// Settings of one walk, unchanged through the recursion. A phiFilter other than 0 lets the walk
// pass only phi-like elements with that object id. With collectIndexes set, sought, phiFilter and
// passEmptyChoices are not consulted.
struct GraphWalk {
    bool downstream = true;
    uint8_t sought = de::kPhiKind;
    int32_t excluded = 0;
    int32_t phiFilter = 0;
    bool passEmptyChoices = false;
    bool collectIndexes = false;  // element indexes of phi-like elements instead of object ids
};

void WalkFrom(const GraphWalk& w, int32_t element, int32_t* list, int32_t& count, int depth) {
    if (element < 0 || depth > kMaxDepth) return;
    std::array<int32_t, kListRoom> connectors{};
    const int32_t n = Connectors(element, w.downstream, w.excluded, connectors);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t far = w.downstream ? FindConnectorTarget(connectors[static_cast<size_t>(k)])
                                         : FindConnectorSource(connectors[static_cast<size_t>(k)]);
        if (far <= 0) continue;
        uint8_t kind;
        int32_t objectId;
        {
            ElementArray array;
            if (!array.valid(far)) continue;
            kind = array.at(far)[de::kKind];
            objectId = ElementObjectId(array.at(far));
        }
        // Index mode ends a path at any phi-like element, even one whose object id is 0, while the
        // id mode below can walk on through PIPs and bundles.
        if (w.collectIndexes) {
            if (IsPhiLikeKind(kind)) {
                if (!Listed(list, count, far) && count < kListRoom) list[count++] = far;
                continue;
            }
            if ((kind == kDecisionKind || kind == kChoiceKind) && objectId != 0) WalkFrom(w, far, list, count, depth + 1);
            continue;
        }
        const bool sought = objectId != 0 && (kind == w.sought || (w.sought == kTaskKind && kind == kProcessKind));
        // A phi that is already listed falls through to the pass test, which refuses it because
        // its kind is the sought one. When the list is full a new phi is dropped, yet it still
        // ends its path.
        if (sought && !Listed(list, count, objectId)) {
            if (count < kListRoom) list[count++] = objectId;
            continue;
        }
        bool passes = false;
        if (kind == kDecisionKind) passes = objectId != 0;
        else if (kind == kChoiceKind) passes = objectId != 0 || (w.downstream && w.passEmptyChoices);
        else if (IsPhiLikeKind(kind)) passes = kind != w.sought && (w.phiFilter == 0 || w.phiFilter == objectId);
        if (passes) WalkFrom(w, far, list, count, depth + 1);
    }
}

}  // namespace

bool IsPhiLikeKind(uint8_t kind) {
    return kind == diagram_element::kPhiKind || kind == diagram_element::kPipKind || kind == diagram_element::kBundleKind;
}

int32_t ListOutputPhiIds(int32_t element, int32_t* ids) {
    if (!ids || element < 0) return 0;
    int32_t count = 0;
    GraphWalk w;
    WalkFrom(w, element, ids, count, 0);
    return count;
}

// The count says how many entries are already filled; new ids go behind them and are checked
// against them. A null list or negative element returns the count unchanged.
int32_t AppendInputPhiIds(int32_t element, int32_t* ids, int32_t count) {
    if (!ids || element < 0) return count;
    GraphWalk w;
    w.downstream = false;
    WalkFrom(w, element, ids, count, 0);
    return count;
}

// The inner call runs first and supplies the starting count. Outputs 5, 7 and inputs 7, 9 give 5,
// 7, 9 and a result of 3.
int32_t ListOutputThenInputPhiIds(int32_t element, int32_t* ids) {
    return AppendInputPhiIds(element, ids, ListOutputPhiIds(element, ids));
}

int32_t ListConnectedPhiIds(int32_t element, int32_t* ids) { return ListOutputThenInputPhiIds(element, ids); }

// The caller must set *count beforehand, since the walk appends from there. skipConnector is
// applied at every element the walk visits, not just the first; 0 or less skips nothing.
void CollectDownstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector) {
    if (!indexes || !count || element < 0) return;
    GraphWalk w;
    w.excluded = skipConnector;
    w.collectIndexes = true;
    WalkFrom(w, element, indexes, *count, 0);
}

void CollectUpstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector) {
    if (!indexes || !count || element < 0) return;
    GraphWalk w;
    w.downstream = false;
    w.excluded = skipConnector;
    w.collectIndexes = true;
    WalkFrom(w, element, indexes, *count, 0);
}
