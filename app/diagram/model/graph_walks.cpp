// Flow questions answered by walking the current diagram: which phis and tasks an element feeds or
// is fed by, passing through decisions, choices and the phi-like elements (PIPs, bundles); single
// one-step tests; the link fields of an element's connectors; the duplicate tests of the object
// dialogs and the element lists of the procedure report. Nothing here changes the diagram's shape.
//
// Each walk keeps the set of elements it has passed through, so that a closed path of passing
// elements (two decisions feeding each other) ends instead of recursing without end; an element
// reached twice gives what it gave the first time, so the lists are the same as without the set.
// Every walk collects without a bound; the forms that fill a caller's list copy the first
// `capacity` entries into it.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string>
#include <vector>

namespace de = diagram_element;
namespace cl = records::connector_link_table;

namespace {

constexpr uint8_t kWalkTaskKind = 1;
// A search for tasks accepts a process shape as well; see the `sought` test in WalkFrom.
constexpr uint8_t kWalkProcessKind = 4;
constexpr uint8_t kWalkDecisionKind = 8;
constexpr uint8_t kWalkChoiceKind = 12;
constexpr int32_t kDuplicatePhiMessage = 178;
// Four 32-bit values and one kind byte: 4 * 4 + 1 = 17, stored without padding.
constexpr int32_t kBranchRowBytes = 17;
// The largest number of records an element array can hold. It sizes the passed set of a walk, so
// WalkFrom refuses an index at or above it.
constexpr int32_t kMaxArrayRecords = de::kMaxBytes / de::kBytes;  // 1,236

// Sized for every connector of the diagram: a drawn shape keeps to the side limit, but an imported
// one may carry more, and a walk must see them all.
using ConnectorList = std::vector<int32_t>;

// What the walk needs of one element, copied so that no lock is held across a recursion.
struct WalkNode {
    // False for an index that is no element. The other fields then stay zero, so a caller may
    // compare `kind` with a shape kind, or return `objectId` as "none", without testing `found`
    // first.
    bool found = false;
    uint8_t kind = 0;
    int32_t objectId = 0;
    int32_t elementId = 0;
    int32_t x1 = 0;
    // The whole record, because ShapeConnectors needs it after the array has been let go.
    uint8_t record[de::kBytes] = {};
};

// The array is held just for the length of this call; the caller works on the copy and can open
// the array again while it follows connectors.
WalkNode WalkNodeAt(int32_t index) {
    WalkNode n;
    ElementArray array;
    if (!array.isElement(index)) return n;
    const uint8_t* e = array.at(index);
    n.found = true;
    n.kind = e[de::kKind];
    n.objectId = ElementObjectId(e);
    n.elementId = ElementInt(e, de::kElementId);
    n.x1 = ElementInt(e, de::kLeft);
    std::memcpy(n.record, e, de::kBytes);
    return n;
}

// The connectors of a shape on one side (every connector, in array order).
int32_t SideConnectors(const WalkNode& shape, bool outgoing, ConnectorList& out) {
    // A shape that was not found has an empty list, so the loops over connectors simply do not
    // run.
    out = shape.found ? ShapeConnectors(shape.record, outgoing, 1) : ConnectorList{};
    return static_cast<int32_t>(out.size());
}

// The shape at the far end of a connector; not found when the end lies on no shape.
WalkNode FarEnd(int32_t connector, bool downstream) {
    const int32_t far = downstream ? FindConnectorTarget(connector) : FindConnectorSource(connector);
    return far > 0 ? WalkNodeAt(far) : WalkNode{};
}

// The raw result of the lookup. A caller has to test for an index above 0 before reading the
// element, as FarEnd does.
int32_t FarEndIndex(int32_t connector, bool downstream) {
    return downstream ? FindConnectorTarget(connector) : FindConnectorSource(connector);
}

// A connector drawn exactly on top of the excluded one counts as excluded too.
bool IsExcluded(int32_t connector, int32_t excluded) {
    // Zero or a negative number means that no connector is excluded.
    if (excluded <= 0) return false;
    ElementArray array;
    if (!array.isElement(excluded) || !array.isElement(connector)) return false;
    // Compares the 16 bytes that begin at kLeft, so the drawn position decides and not the index:
    // two connectors with equal bytes there are both skipped when either is excluded.
    return std::memcmp(array.at(connector) + de::kLeft, array.at(excluded) + de::kLeft, 16) == 0;
}

bool IsListed(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// What a walk looks for and what it may pass through. The defaults describe a downstream search
// for phis with no connector left out.
struct WalkRules {
    bool downstream = true;
    uint8_t sought = de::kPhiKind;
    int32_t excluded = 0;
    // Object id a phi-like element must have to be passed through; 0 lets them pass whatever their
    // object is.
    int32_t phiFilter = 0;
    // Lets a downstream walk go on through a choice without an object id; an upstream walk does
    // not read it.
    bool passEmptyChoices = false;
    bool collectIndexes = false;  // element indexes of phi-like elements instead of object ids
};

// The state of one walk, shared by its recursive calls. It refers to the caller's rules and list,
// so it must not outlive them, while the passed set belongs to the run and starts empty.
struct WalkRun {
    const WalkRules& rules;
    std::vector<int32_t>& list;
    std::bitset<kMaxArrayRecords> passed;
};

// Depth-first step: looks at the far end of each connector on the walked side, lists it when it is
// sought, and recurses when it may be passed. Results therefore come in connector order, with what
// lies behind a decision listed before the decision's next sibling.
void WalkFrom(WalkRun& run, int32_t element) {
    // The range test has to come first, since the cast would turn a negative index into a huge one
    // and bitset::test throws outside its size.
    if (element < 0 || element >= kMaxArrayRecords || run.passed.test(static_cast<size_t>(element))) return;
    // Marked before the connectors are followed, so that a path leading back here returns at once.
    // The start element is marked too.
    run.passed.set(static_cast<size_t>(element));
    const WalkRules& w = run.rules;
    ConnectorList connectors{};
    const int32_t n = SideConnectors(WalkNodeAt(element), w.downstream, connectors);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t connector = connectors[static_cast<size_t>(k)];
        if (IsExcluded(connector, w.excluded)) continue;
        const int32_t farIndex = FarEndIndex(connector, w.downstream);
        const WalkNode far = farIndex > 0 ? WalkNodeAt(farIndex) : WalkNode{};
        if (!far.found) continue;
        // Index mode: a phi-like element ends its path whether or not it has an object id, so what
        // lies behind it is not visited. Decisions and choices are passed when they have an object
        // id, and other shapes end the path. The sought kind and the phi filter play no part here.
        if (w.collectIndexes) {
            if (IsPhiLikeKind(far.kind)) {
                if (!IsListed(run.list, farIndex)) run.list.push_back(farIndex);
                continue;
            }
            if ((far.kind == kWalkDecisionKind || far.kind == kWalkChoiceKind) && far.objectId != 0) WalkFrom(run, farIndex);
            continue;
        }
        // An element without an object id is not listed, because id 0 stands for "no object". When
        // tasks are sought, a process shape qualifies as well.
        const bool sought = far.objectId != 0 &&
                            (far.kind == w.sought || (w.sought == kWalkTaskKind && far.kind == kWalkProcessKind));
        // A phi or task that is listed already drops through to the pass test below, which refuses
        // it too, so the walk does not run on behind it.
        if (sought && !IsListed(run.list, far.objectId)) {
            run.list.push_back(far.objectId);
            continue;
        }
        // Decides whether the path goes on behind an element that was not listed. A phi-like
        // element passes when it is of another kind than the sought one and the filter admits it:
        // a task search with filter 7 goes on through a phi of object 7 and stops at a phi of
        // object 9, while filter 0 lets both through.
        bool passes = false;
        if (far.kind == kWalkDecisionKind) passes = far.objectId != 0;
        else if (far.kind == kWalkChoiceKind) passes = far.objectId != 0 || (w.downstream && w.passEmptyChoices);
        else if (IsPhiLikeKind(far.kind)) passes = far.kind != w.sought && (w.phiFilter == 0 || w.phiFilter == far.objectId);
        if (passes) WalkFrom(run, farIndex);
    }
}

// Appends what the walk from `start` meets to `list`, skipping what the list holds already.
void RunWalk(const WalkRules& rules, int32_t start, std::vector<int32_t>& list) {
    // Lookups such as FindElementOfObject report "none" with a negative index; such a start leaves
    // the list as it was.
    if (start < 0) return;
    // The passed set is new for each run although the list may be carried over, so a second walk
    // in the other direction can leave from the same start element.
    WalkRun run{rules, list, {}};
    WalkFrom(run, start);
}

// The same into the caller's list of `capacity` entries, from the running count: the first entries
// of the bound-free walk, so what the list holds is the same as with a larger list cut short.
void RunWalk(const WalkRules& rules, int32_t start, int32_t* list, int32_t* count, int32_t capacity) {
    if (start < 0 || !list || !count) return;
    // A negative capacity counts as no room, and the incoming count is then held between 0 and the
    // room, so the copies below stay inside the list.
    const int32_t room = std::max(capacity, 0);
    *count = std::clamp(*count, 0, room);
    // Starts from the entries the caller has already, which keeps them in front and prevents
    // repeats. With capacity 3, two entries present and two new ones found, `all` grows to 4, the
    // count becomes 3 and the fourth is dropped.
    std::vector<int32_t> all(list, list + *count);
    RunWalk(rules, start, all);
    *count = static_cast<int32_t>(std::min(all.size(), static_cast<size_t>(room)));
    // The entries that were present go back to their own places unchanged; the new ones follow
    // them.
    std::copy_n(all.begin(), *count, list);
}

WalkRules TaskRules(bool downstream, int32_t excluded, int32_t filter, bool passEmpty) {
    WalkRules w;
    w.downstream = downstream;
    w.sought = kWalkTaskKind;
    w.excluded = excluded;
    w.phiFilter = filter;
    w.passEmptyChoices = passEmpty;
    return w;
}

// The ids come back in the order the walk met them, without repeats.
std::vector<int32_t> TaskWalk(int32_t element, bool downstream, int32_t excluded, int32_t filter, bool passEmpty) {
    std::vector<int32_t> found;
    RunWalk(TaskRules(downstream, excluded, filter, passEmpty), element, found);
    return found;
}

// Overwrites the list from its first entry. No capacity is passed in, so the caller's list must
// have room for kWalkListEntries entries.
int32_t TaskWalk(int32_t element, int32_t* list, bool downstream, int32_t excluded, int32_t filter, bool passEmpty) {
    int32_t count = 0;
    RunWalk(TaskRules(downstream, excluded, filter, passEmpty), element, list, &count, kWalkListEntries);
    return count;
}

// Rules for index mode. The sought kind and the filter keep their defaults because WalkFrom does
// not consult them in this mode.
WalkRules PhiElementRules(bool downstream, int32_t skipConnector) {
    WalkRules w;
    w.downstream = downstream;
    w.excluded = skipConnector;
    w.collectIndexes = true;
    return w;
}

// Gives element indexes, which hold for the current array, and not object ids as the task walks
// do.
std::vector<int32_t> PhiElementWalk(int32_t element, bool downstream, int32_t skipConnector) {
    std::vector<int32_t> found;
    RunWalk(PhiElementRules(downstream, skipConnector), element, found);
    return found;
}

// Gives 0 for an index that is no element, the same value as for an element without an object.
int32_t ElementObjectIdAt(int32_t index) {
    ElementArray array;
    return array.isElement(index) ? ElementObjectId(array.at(index)) : 0;
}

// The link record of a connector (by its object id) copied out; false when there is none.
bool ReadLinkOf(int32_t connector, uint8_t* link) {
    // A connector's object id is the key of its link record, so a connector without an id has no
    // link to read.
    const int32_t key = ElementObjectIdAt(connector);
    if (key == 0) return false;
    HGLOBAL found = ReadConnectorLink(key);
    if (!found) return false;
    // Stays false when the block cannot be locked; `link` is then left as the caller passed it.
    bool copied = false;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found))) {
        std::memcpy(link, p, cl::size.bytes);
        copied = true;
        GlobalUnlock(found);
    }
    // The block belongs to this function once it is returned, and is freed whether or not the copy
    // succeeded.
    GlobalFree(found);
    return copied;
}

// The first outgoing (key not 0) or incoming (key 0) connector of the element whose link ends at
// the object `key` (any link when 0), with the link copied out; -1 when none.
int32_t FindMarkedConnection(int32_t element, int32_t key, uint8_t* link) {
    ConnectorList connectors{};
    // The key has two roles: it picks the side to search and, when it is not 0, the target the
    // link must have. Key 12 looks through the outgoing connectors for a link ending at 12; key 0
    // takes the first incoming connector that has a link.
    const int32_t n = SideConnectors(WalkNodeAt(element), key != 0, connectors);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t c = connectors[static_cast<size_t>(k)];
        // The caller's buffer is overwritten by each link that is read, so after a result of -1 it
        // may hold a link that did not match. Test the result before using it.
        if (!ReadLinkOf(c, link)) continue;
        if (key == 0 || records::RecordView(link, cl::size).get(cl::target) == key) return c;
    }
    return -1;
}

// The duplicate of a phi element: a shape of the phi's kind and object `objectId` that another
// connector of the phi's source (the same branch when the source is a Decision) already feeds.
bool SourceFeedsDuplicate(int32_t phi, int32_t objectId) {
    const WalkNode p = WalkNodeAt(phi);
    ConnectorList in{};
    // A phi that nothing feeds has no source and so no duplicate. Where several connectors lead
    // in, the first in array order stands for the source.
    if (SideConnectors(p, false, in) == 0) return false;
    int32_t startX;
    {
        ElementArray array;
        // The left coordinate of the feeding connector. Below it tells the branches of a decision
        // apart, since connectors of one branch share it.
        startX = ElementInt(array.at(in[0]), de::kLeft);
    }
    const int32_t sourceIndex = FindConnectorSource(in[0]);
    const WalkNode source = sourceIndex > 0 ? WalkNodeAt(sourceIndex) : WalkNode{};
    ConnectorList out{};
    const int32_t n = SideConnectors(source, true, out);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t c = out[static_cast<size_t>(k)];
        if (source.kind == kWalkDecisionKind) {
            ElementArray array;
            // This connector leaves the decision at another x, so it belongs to another branch,
            // where the same phi may appear again.
            if (ElementInt(array.at(c), de::kLeft) != startX) continue;
        }
        const WalkNode t = FarEnd(c, true);
        // The phi's own connector is among those visited, so the element id is compared to keep
        // the phi from counting as its own duplicate.
        if (t.found && t.objectId == objectId && t.elementId != p.elementId && t.kind == p.kind) return true;
    }
    return false;
}

// The caller's movable block locked for filling, with its room in 32-bit entries (or bytes).
class LockedList {
public:
    // A null block, or one that cannot be locked, leaves data() null and the size 0; users test
    // data() before they write. The size comes from GlobalSize, which can exceed what was asked
    // for at allocation.
    explicit LockedList(HGLOBAL block) : block_(block), base_(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
        if (base_) bytes_ = static_cast<size_t>(GlobalSize(block));
    }
    ~LockedList() {
        // Unlocks but does not free: the block remains the caller's.
        if (base_) GlobalUnlock(block_);
    }
    // A copy would unlock the same block a second time.
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;
    uint8_t* data() const { return base_; }
    size_t bytes() const { return bytes_; }

private:
    HGLOBAL block_;
    uint8_t* base_;
    size_t bytes_ = 0;
};

// Writes the rows of the decision report one behind the other into the caller's block and counts
// those written.
struct BranchRows {
    LockedList& out;
    int32_t rows = 0;
    void add(int32_t left, int32_t decision, int32_t link, int32_t next, uint8_t kind) {
        const size_t at = static_cast<size_t>(rows) * kBranchRowBytes;
        // A row that does not fit whole is left out and not counted. In a block of 40 bytes rows
        // begin at 0 and 17; a third would end at 51, so the count stays 2.
        if (!out.data() || at + kBranchRowBytes > out.bytes()) return;
        uint8_t* r = out.data() + at;
        // With rows of 17 bytes the 32-bit fields are unaligned from the second row on, hence the
        // byte-wise stores instead of a struct.
        bytes::store_i32(r, 0, left);
        bytes::store_i32(r, 4, decision);
        bytes::store_i32(r, 8, link);
        bytes::store_i32(r, 12, next);
        r[16] = kind;
        ++rows;
    }
};

}  // namespace

bool IsPhiLikeKind(uint8_t kind) {
    return kind == diagram_element::kPhiKind || kind == diagram_element::kPipKind || kind == diagram_element::kBundleKind;
}

// Continues a list: new ids go behind the first *count entries and *count is raised, so the caller
// must set it, to 0 for a fresh list.
void WalkDownstream(int32_t start, int32_t* list, int32_t* count, uint8_t sought, int32_t excluded, int32_t phiFilter,
                    int32_t passEmptyChoices, int32_t capacity) {
    WalkRules w;
    w.sought = sought;
    w.excluded = excluded;
    w.phiFilter = phiFilter;
    w.passEmptyChoices = passEmptyChoices != 0;
    RunWalk(w, start, list, count, capacity);
}

// Counterpart of WalkDownstream against the flow. It has no parameter for empty choices because
// that rule applies downstream only.
void WalkUpstream(int32_t start, int32_t* list, int32_t* count, uint8_t sought, int32_t excluded, int32_t phiFilter,
                  int32_t capacity) {
    WalkRules w;
    w.downstream = false;
    w.sought = sought;
    w.excluded = excluded;
    w.phiFilter = phiFilter;
    RunWalk(w, start, list, count, capacity);
}

int32_t ListOutputPhiIds(int32_t element, int32_t* ids, int32_t capacity) {
    int32_t count = 0;
    WalkDownstream(element, ids, &count, de::kPhiKind, 0, 0, 0, capacity);
    return count;
}

// `count` says how many ids the list holds already; the result is the new total.
int32_t AppendInputPhiIds(int32_t element, int32_t* ids, int32_t count, int32_t capacity) {
    WalkUpstream(element, ids, &count, de::kPhiKind, 0, 0, capacity);
    return count;
}

// Outputs come first, and an input that is also an output is not repeated: outputs 5 and 8 with
// inputs 8 and 3 give 5, 8, 3.
int32_t ListOutputThenInputPhiIds(int32_t element, int32_t* ids, int32_t capacity) {
    return AppendInputPhiIds(element, ids, ListOutputPhiIds(element, ids, capacity), capacity);
}

int32_t ListConnectedPhiIds(int32_t element, int32_t* ids, int32_t capacity) {
    return ListOutputThenInputPhiIds(element, ids, capacity);
}

int32_t ListPrecedingTaskIds(int32_t element, int32_t* ids, int32_t excluded) {
    // The element's own object id is the filter, so starting from a phi the walk goes on through
    // phi-like elements of that same object and stops at those of others.
    return TaskWalk(element, ids, false, excluded, ElementObjectIdAt(element), false);
}

int32_t ListFollowingTaskIds(int32_t element, int32_t* ids, int32_t excluded) {
    return TaskWalk(element, ids, true, excluded, ElementObjectIdAt(element), false);
}

// Filter 0: phi-like elements of whatever object are passed on the way to the tasks.
int32_t ListPrecedingTasksAll(int32_t element, int32_t* ids) { return TaskWalk(element, ids, false, 0, 0, false); }

// Unlike the preceding-task form, this one also goes through choices that have no object id yet.
int32_t ListFollowingTasksAny(int32_t element, int32_t* ids) { return TaskWalk(element, ids, true, 0, 0, true); }

void CollectDownstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector,
                                  int32_t capacity) {
    RunWalk(PhiElementRules(true, skipConnector), element, indexes, count, capacity);
}

void CollectUpstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector,
                                int32_t capacity) {
    RunWalk(PhiElementRules(false, skipConnector), element, indexes, count, capacity);
}

// Both walks append to one list, which gives the order and the freedom from repeats of the array
// form, without a limit on the length.
std::vector<int32_t> ListConnectedPhiIds(int32_t element) {
    WalkRules w;
    w.sought = de::kPhiKind;
    std::vector<int32_t> ids;
    RunWalk(w, element, ids);
    w.downstream = false;
    RunWalk(w, element, ids);
    return ids;
}

std::vector<int32_t> ListPrecedingTaskIds(int32_t element, int32_t excluded) {
    return TaskWalk(element, false, excluded, ElementObjectIdAt(element), false);
}

std::vector<int32_t> ListFollowingTaskIds(int32_t element, int32_t excluded) {
    return TaskWalk(element, true, excluded, ElementObjectIdAt(element), false);
}

std::vector<int32_t> ListPrecedingTasksAll(int32_t element) { return TaskWalk(element, false, 0, 0, false); }

std::vector<int32_t> ListFollowingTasksAny(int32_t element) { return TaskWalk(element, true, 0, 0, true); }

// Tells whether a phi other than `excludedPhi` lies between two tasks. The tasks are given as
// object ids, `excludedPhi` as an element index. If one task is 0, the walk leaves from the other
// one, and a single remaining phi on that side is enough.
int32_t HasPhiPathBetweenTasks(int32_t sourceTask, int32_t destinationTask, int32_t excludedPhi, int32_t excluded) {
    const int32_t taskId = sourceTask != 0 ? sourceTask : destinationTask;
    // The id may belong to a task or to a process shape; the task kind is tried first.
    int32_t task = FindElementOfObject(taskId, kWalkTaskKind);
    if (task < 0) task = FindElementOfObject(taskId, kWalkProcessKind);
    if (task < 0) return 0;
    for (const int32_t phi : PhiElementWalk(task, sourceTask != 0, excluded)) {
        if (phi == excludedPhi) continue;
        if (sourceTask == 0 || destinationTask == 0) return 1;
        // With both tasks given, the phi found behind the source must itself lead to the
        // destination, again leaving out the excluded connector.
        if (IsListed(ListFollowingTaskIds(phi, excluded), destinationTask)) return 1;
    }
    return 0;
}

// Looks one step ahead, not through decisions or phis: 0 when an outgoing connector ends on the
// task or process with this id, otherwise 1.
int32_t IsTaskNotYetConnected(int32_t element, int32_t taskId) {
    ConnectorList out{};
    const int32_t n = SideConnectors(WalkNodeAt(element), true, out);
    // With neither a connector nor a task id there is nothing to connect, and the answer is 0.
    if (n == 0 && taskId == 0) return 0;
    for (int32_t k = 0; k < n; ++k) {
        const WalkNode t = FarEnd(out[static_cast<size_t>(k)], true);
        if ((t.kind == kWalkTaskKind || t.kind == kWalkProcessKind) && t.objectId == taskId) return 0;
    }
    return 1;
}

int32_t IsFedByDecisionOrChoice(int32_t element) {
    ConnectorList in{};
    const int32_t n = SideConnectors(WalkNodeAt(element), false, in);
    for (int32_t k = 0; k < n; ++k) {
        const WalkNode s = FarEnd(in[static_cast<size_t>(k)], false);
        // A connector that starts on no shape yields kind 0, which matches neither kind.
        if (s.kind == kWalkDecisionKind || s.kind == kWalkChoiceKind) return 1;
    }
    return 0;
}

int32_t GetFirstPredecessorId(int32_t element) {
    ConnectorList in{};
    if (SideConnectors(WalkNodeAt(element), false, in) == 0) return 0;
    // The first connector in array order decides; the result is 0 as well when it starts on no
    // shape.
    return FarEnd(in[0], false).objectId;
}

int32_t GetDecisionOfChoice(int32_t choiceId) {
    int32_t count;
    {
        ElementArray array;
        count = array.count();
    }
    int32_t decided = -1;
    for (int32_t i = de::kFirstElement; i < count; ++i) {
        const WalkNode c = WalkNodeAt(i);
        if (c.kind != kWalkChoiceKind || c.objectId != choiceId) continue;
        ConnectorList in{};
        // Holds the connector and not the shape it comes from. A later shape of the same choice
        // replaces an earlier one, so the last shape with an incoming connector decides.
        if (SideConnectors(c, false, in) > 0) decided = in[0];
    }
    return decided < 0 ? 0 : FarEnd(decided, false).objectId;
}

int32_t LeadsOnlyToDecisions(int32_t connector) {
    if (connector < 0) return 0;
    const int32_t target = FindConnectorTarget(connector);
    // An end on no shape counts as yes. So does a target without outgoing connectors, for which
    // the loop below does not run.
    if (target <= 0) return 1;
    ConnectorList out{};
    const int32_t n = SideConnectors(WalkNodeAt(target), true, out);
    for (int32_t k = 0; k < n; ++k) {
        // An outgoing connector with a loose end has kind 0 and therefore makes the answer no.
        if (FarEnd(out[static_cast<size_t>(k)], true).kind != kWalkDecisionKind) return 0;
    }
    return 1;
}

int32_t UpdateOutgoingLinks(int32_t element, int32_t value) {
    ConnectorList out{};
    const int32_t n = SideConnectors(WalkNodeAt(element), true, out);
    for (int32_t k = 0; k < n; ++k) {
        uint8_t link[cl::size.bytes];
        // A connector without a link record has nothing to update and is skipped.
        if (!ReadLinkOf(out[static_cast<size_t>(k)], link)) continue;
        records::RecordBuffer copy(cl::size);
        std::memcpy(copy.data(), link, sizeof link);
        copy.set(cl::second_choice, value);
        // Stops at the first failed write and returns its status; the links written before it keep
        // the new value.
        if (const int32_t status = UpdateConnectorLink(copy.data()); status != 0) return status;
    }
    return 0;
}

int32_t SetConnectionMark(int32_t element, int32_t objectKey, uint8_t mark) {
    uint8_t link[cl::size.bytes];
    const int32_t connector = FindMarkedConnection(element, objectKey, link);
    // No matching connection gives 0, the same result as a successful write.
    if (connector < 0) return 0;
    const uint8_t before = link[cl::mark.offset];
    link[cl::mark.offset] = mark;
    if (const int32_t status = UpdateConnectorLink(link); status != 0) return status;
    // Reached after a successful write; the connector is invalidated only when its mark differs
    // from before.
    if (before != mark) InvalidateConnector(connector);
    return 0;
}

int32_t GetConnectionMark(int32_t element, int32_t objectKey) {
    uint8_t link[cl::size.bytes];
    // A result of 0 means either that there is no such connection or that its mark is 0.
    return FindMarkedConnection(element, objectKey, link) < 0 ? 0 : link[cl::mark.offset];
}

int32_t HasDuplicateChoice(int32_t choice, int32_t choiceKey, int32_t ownChoiceId) {
    ConnectorList out{};
    const int32_t n = SideConnectors(WalkNodeAt(choice), true, out);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t c = out[static_cast<size_t>(k)];
        const int32_t target = FindConnectorTarget(c);
        const int32_t source = FindConnectorSource(c);
        // Exactly 1 counts as taken. Connectors that end on no shape are skipped, as they have no
        // choice to compare.
        if (target > 0 && IsChoiceValueTaken(target, source, choiceKey, ownChoiceId) == 1) return 1;
    }
    return 0;
}

int32_t IsDuplicatePhiConnection(HWND owner, int32_t phi, const uint8_t* phiUse) {
    namespace pu = records::phi_use_record;
    if (!phiUse) return 0;
    records::RecordView wanted(phiUse, pu::size);
    // A local copy, because the request takes the address of its search key.
    int32_t owningPhi = wanted.get(pu::phi);
    const std::string name = wanted.get(pu::name);
    int32_t foundKey = -1;
    {
        RepoTableLock lock(pu::table.number, pu::phi_index);
        if (lock.failed()) return 0;
        RepoReply found = RunRepoRequest(repo_op::FindAll, pu::table.number, 0, pu::phi_index, &owningPhi);
        if (found.status == 0 && found.block && found.count > 0) {
            if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
                // Among the uses of the same phi, the first one with the same name supplies the
                // key that is then sought on the diagram as an object id.
                for (int32_t k = 0; k < found.count && foundKey < 0; ++k) {
                    records::RecordView use(p + static_cast<size_t>(k) * pu::size.bytes, pu::size);
                    if (use.get(pu::name) == name) foundKey = use.get(pu::key);
                }
                GlobalUnlock(found.block);
            }
        }
        // The reply's block is freed here for a failed or empty reply too, not just after a scan.
        if (found.block) GlobalFree(found.block);
    }
    // Runs after the table lock has ended, so the lock is not held while the message is shown.
    if (foundKey < 0 || !SourceFeedsDuplicate(phi, foundKey)) return 0;
    ShowCatalogError(owner, kDuplicatePhiMessage, 0);
    return 1;
}

int32_t IsPhiAlreadyFedBySource(int32_t phi) {
    // Looks for the phi's own object; SourceFeedsDuplicate leaves out the phi itself by its
    // element id, so a hit is a second shape of that object.
    if (!SourceFeedsDuplicate(phi, ElementObjectIdAt(phi))) return 0;
    ShowCatalogError(CurrentDiagramWindow(), kDuplicatePhiMessage, 0);
    return 1;
}

int32_t ListPhiElementsLocked(HGLOBAL block, int32_t flag) {
    LockedList out(block);
    if (!out.data()) return 0;
    // Whole 4-byte entries that fit in the block; the scan stops when they are used up.
    const int32_t room = static_cast<int32_t>(out.bytes() / 4);
    int32_t count, n = 0;
    {
        ElementArray array;
        count = array.count();
    }
    for (int32_t i = de::kFirstElement; i < count && n < room; ++i) {
        const WalkNode p = WalkNodeAt(i);
        if (p.kind != de::kPhiKind || p.objectId == 0) continue;
        ConnectorList side{};
        // The flag picks the side that must be empty: non-zero lists phis with no outgoing
        // connector, 0 those with no incoming one.
        if (SideConnectors(p, flag != 0, side) == 0) bytes::store_i32(out.data(), static_cast<size_t>(4 * n++), i);
    }
    return n;
}

int32_t ListTaskElementsLocked(HGLOBAL block, int32_t flag) {
    LockedList out(block);
    if (!out.data()) return 0;
    // Each entry takes 8 bytes: the element index, then its left coordinate.
    const int32_t room = static_cast<int32_t>(out.bytes() / 8);
    int32_t n = 0;
    // Held for the whole loop because `e` points into the array; nothing in the loop follows
    // connectors.
    ElementArray array;
    for (int32_t i = de::kFirstElement; i < array.count() && n < room; ++i) {
        const uint8_t* e = array.at(i);
        const uint8_t kind = e[de::kKind];
        if (ElementObjectId(e) == 0 || !(kind == kWalkTaskKind || (flag != 0 && kind == kWalkProcessKind))) continue;
        bytes::store_i32(out.data(), static_cast<size_t>(8 * n), i);
        bytes::store_i32(out.data(), static_cast<size_t>(8 * n + 4), ElementInt(e, de::kLeft));
        ++n;
    }
    return n;
}

int32_t ListDecisionBranchesLocked(HGLOBAL block) {
    LockedList out(block);
    if (!out.data()) return 0;
    BranchRows rows{out};
    int32_t count;
    {
        ElementArray array;
        count = array.count();
    }
    for (int32_t i = de::kFirstElement; i < count; ++i) {
        const WalkNode d = WalkNodeAt(i);
        if (d.kind != kWalkDecisionKind || d.objectId == 0) continue;
        ConnectorList out1{};
        const int32_t n1 = SideConnectors(d, true, out1);
        for (int32_t a = 0; a < n1; ++a) {
            const int32_t c = out1[static_cast<size_t>(a)];
            const WalkNode t = FarEnd(c, true);
            // The object id of the connector, which is the key of its link record. It identifies
            // the branch in rows that do not come through a choice.
            const int32_t link = ElementObjectIdAt(c);
            if (t.kind == de::kPhiKind) {
                ConnectorList out2{};
                const int32_t n2 = SideConnectors(t, true, out2);
                for (int32_t b = 0; b < n2; ++b) {
                    const WalkNode u = FarEnd(out2[static_cast<size_t>(b)], true);
                    // A phi between the decision and the next element is skipped over, with one
                    // row for each of its targets that is not a phi. Decision 40 at x 200, reached
                    // on by link 9 through a phi to tasks 12 and 15, gives (200, 40, 9, 12) and
                    // (200, 40, 9, 15).
                    if (u.kind != de::kPhiKind) rows.add(d.x1, d.objectId, link, u.objectId, de::kConnectorKind);
                }
            } else if (t.kind == kWalkChoiceKind) {
                ConnectorList out2{};
                const int32_t n2 = SideConnectors(t, true, out2);
                for (int32_t b = 0; b < n2; ++b) {
                    const WalkNode u = FarEnd(out2[static_cast<size_t>(b)], true);
                    if (u.kind == de::kPhiKind) {
                        // Behind a choice a phi is skipped over in the same way, but the row
                        // carries the choice's object id in place of the link's, and the kind byte
                        // tells the two apart.
                        ConnectorList out3{};
                        const int32_t n3 = SideConnectors(u, true, out3);
                        for (int32_t k = 0; k < n3; ++k)
                            rows.add(d.x1, d.objectId, t.objectId, FarEnd(out3[static_cast<size_t>(k)], true).objectId,
                                     kWalkChoiceKind);
                    } else {
                        rows.add(d.x1, d.objectId, t.objectId, u.objectId, kWalkChoiceKind);
                    }
                }
            } else {
                // A connector that ends on no shape still gives a row, with 0 as the next element.
                rows.add(d.x1, d.objectId, link, t.objectId, de::kConnectorKind);
            }
        }
    }
    return rows.rows;
}
