// The connector link records of the current process (repository table 17, one per connector that
// joins two objects, keyed by the connector's object id) as the editor reads and writes them, and
// the element record values that the connector rules read. A failing repository status is shown at
// once in the "Data Server Error No:" box and the diagram array is left as it was; every successful
// write marks the process's diagram changed and tells the open views of the process.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/diagram/model/connector_rules.h"

#include "app/base/message_boxes.h"
#include "app/documents/record_getters.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace de = diagram_element;
namespace cl = records::connector_link_table;

namespace {

constexpr uint8_t kNewLinkAmountUnit = 2;   // hours
constexpr int32_t kBranchChangeKind = 9;    // a decision's branch left the process
constexpr char kProcessViews = 'P';

void NoteLinkWritten() {
    SetDialogChanged(CurrentDiagramWindow());
    BroadcastChangeNotice(kProcessViews);
}

// Add, update and delete all pass through here, so the error box on failure and the change notice
// on success cannot drift apart between them.
int32_t WriteLink(int32_t kind, const uint8_t* record) {
    const int32_t status = WriteRepoRecord(kind, cl::table.number, record);
    if (status != 0) {
        ShowDataServerError(status);
        return status;
    }
    NoteLinkWritten();
    return 0;
}

// The first record of a search on the field, copied out; false when none was found.
bool FindFirstRecord(int32_t table, int32_t field, int32_t key, uint8_t* out, size_t size, int32_t* status = nullptr) {
    // Search failures are not shown here. A caller that must tell a failed search from one that
    // found nothing passes `status`; one that wants to know just whether a record exists passes a
    // null `out`.
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    if (status) *status = found.status;
    bool copied = false;
    if (found.status == 0 && found.block) {
        if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            if (out) std::memcpy(out, copy, size);
            copied = true;
            GlobalUnlock(found.block);
        }
    }
    // The block is freed whatever the status was, since a reply may carry one even when the search
    // failed or the lock did not succeed.
    if (found.block) GlobalFree(found.block);
    return copied;
}

// Gives 0 both for a link that cannot be found and for one whose source is not inside another
// element.
int32_t LinkSourceOuter(int32_t objectId) {
    uint8_t link[cl::size.bytes] = {};
    if (!FindFirstRecord(cl::table.number, cl::key_index, objectId, link, sizeof link)) return 0;
    return records::RecordView(link, cl::size).get(cl::source_outer);
}

}  // namespace

// The caller owns the returned block and must free it with GlobalFree. A failing status gives 0
// without an error box.
HGLOBAL ReadConnectorLink(int32_t objectId) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, cl::table.number, 0, cl::key_index, &objectId);
    if (found.status != 0) {
        if (found.block) GlobalFree(found.block);
        return 0;
    }
    return found.block;
}

// Key 0 means that a connector has no link, so no search is made. The buffer must be of the link
// record's size, as that many bytes are copied in.
bool ReadLinkRecord(int32_t key, records::RecordBuffer& link) {
    if (key == 0) return false;
    HGLOBAL found = ReadConnectorLink(key);
    if (!found) return false;
    bool copied = false;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found))) {
        std::memcpy(link.data(), p, cl::size.bytes);
        copied = true;
        GlobalUnlock(found);
    }
    GlobalFree(found);
    return copied;
}

// Works on a copy, so the caller's record keeps its values. The fields reset below do not carry
// over when a link is cloned for a twin: the clone keeps the ends and the phi it passes through
// but starts with these cleared.
int32_t AddConnectorLink(const uint8_t* record) {
    if (!record) return repo_status::NotServed;
    records::RecordBuffer link(cl::size);
    std::memcpy(link.data(), record, cl::size.bytes);
    link.set(cl::link_code, 0);
    link.set(cl::second_amount, 0.0f);
    link.set(cl::second_amount_unit, kNewLinkAmountUnit);
    link.set(cl::calendar, 0);
    link.set(cl::second_calendar, 0);
    link.set(cl::mark, 0);
    link.set(cl::cleared_value(0), 0);
    link.set(cl::cleared_value(1), 0);
    link.set(cl::cleared_value(2), 0);
    link.set(cl::cleared_value(3), 0);
    return WriteLink(repo_write::Add, link.data());
}

int32_t UpdateConnectorLink(const uint8_t* record) {
    if (!record) return repo_status::NotServed;
    return WriteLink(repo_write::Update, record);
}

int32_t DeleteConnectorLink(const uint8_t* record) {
    if (!record) return repo_status::NotServed;
    records::RecordView link(record, cl::size);
    if (const int32_t branch = link.get(cl::choice); branch != 0) AppendProcessChange(kBranchChangeKind, branch);
    // An outer source means that the flow starts inside an element, so connectors on inner levels
    // may carry this key as well. They are moved to another link before this one goes, or they
    // would point at a deleted record.
    if (link.get(cl::source_outer) != 0) RehomeSubLevelConnectors(link.get(cl::key));
    return WriteLink(repo_write::Delete, record);
}

// Finds the top-level connector that carries the key, then a twin of it with a different link, and
// hands the twin's object reference to the inner-level connectors that carry the key. If key 12 is
// going and the twin carries 15, those connectors change from 12 to 15. Without a twin nothing is
// changed.
void RehomeSubLevelConnectors(int32_t linkKey) {
    ElementArray array;
    const int32_t last = array.lastConnector();
    for (int32_t i = de::kFirstElement; i <= last; ++i) {
        const uint8_t* c = array.at(i);
        if (ElementInt(c, de::kLevelId) != 0 || ElementObjectId(c) != linkKey) continue;
        // A twin: the same element on the top level carrying another link that reaches inside.
        int32_t twin = -1;
        for (int32_t j = de::kFirstElement; j <= last && twin < 0; ++j) {
            const uint8_t* t = array.at(j);
            if (j == i || ElementInt(t, de::kLevelId) != 0 || ElementInt(t, de::kElementId) != ElementInt(c, de::kElementId) ||
                ElementObjectId(t) == linkKey)
                continue;
            const uint32_t ref = static_cast<uint32_t>(ElementInt(t, de::kObjectId));
            // The reference's high word is tested first because it is at hand; the link is read
            // from the repository just for a twin whose high word is 0.
            if ((ref >> 16) != 0 || LinkSourceOuter(ElementObjectId(t)) != 0) twin = j;
        }
        if (twin < 0) return;
        // The whole reference is taken, high word included, so the inner connectors name the
        // twin's container as well as its link.
        const int32_t ref = ElementInt(array.at(twin), de::kObjectId);
        for (int32_t k = de::kFirstElement; k <= last; ++k) {
            uint8_t* sub = array.at(k);
            if (ElementInt(sub, de::kLevelId) != 0 && ElementObjectId(sub) == linkKey) SetElementInt(sub, de::kObjectId, ref);
        }
    }
}

// The reply is handed out even when the status is not 0, so callers must test the status before
// using it. Each output pointer may be null. `key` goes where the FindAll searches pass their
// field.
int32_t GetRepoIndex(int32_t table, HGLOBAL* records, HGLOBAL* block, int32_t* recordNumber, int32_t key) {
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, key, nullptr);
    if (reply.status != 0) ShowDataServerError(reply.status);
    if (records) *records = reply.records;
    if (block) *block = reply.block;
    if (recordNumber) *recordNumber = reply.recordNumber;
    return reply.status;
}

// Flag A is set when the element has resource requirements above 0, flag B when they are above 2
// or a role assignment exists for it. Requirements of 3 set both without a search; with 2, flag B
// depends on the search. If the element is not found, the three results are 0.
void GetElementAssignmentFlags(int32_t objectId, int32_t* value, int32_t* flagA, int32_t* flagB) {
    namespace er = records::element_record;
    namespace ra = records::role_assignment_table;
    int32_t v = 0, a = 0, b = 0;
    uint8_t element[er::size.bytes] = {};
    if (FindFirstRecord(er::table.number, er::key_index, objectId, element, sizeof element)) {
        records::RecordView e(element, er::size);
        // Read as a signed byte, so a stored 255 comes out as -1.
        v = static_cast<int8_t>(e.get(er::rework));
        a = e.get(er::resource_requirements) > 0 ? 1 : 0;
        b = e.get(er::resource_requirements) > 2 ? 1 : 0;
        if (b == 0) {
            int32_t status = 0;
            b = FindFirstRecord(ra::table.number, ra::element_index, objectId, nullptr, 0, &status) ? 1 : 0;
            // Without the index the search fails, which would look like an element with no
            // assignment. The index is built for one more search and dropped again afterwards.
            if (status == repo_status::NoIndex &&
                RunRepoRequest(repo_op::IndexField, ra::table.number, 0, ra::element_index, nullptr).status == 0) {
                b = FindFirstRecord(ra::table.number, ra::element_index, objectId, nullptr, 0) ? 1 : 0;
                RunRepoRequest(repo_op::DropIndex, ra::table.number, 0, ra::element_index, nullptr);
            }
        }
    }
    if (value) *value = v;
    if (flagA) *flagA = a;
    if (flagB) *flagB = b;
}

// ---- Linking a new connector ----
//
// A flow between two objects is one link; a flow through a phi, PIP or bundle is one link whose
// connector into the phi and connector out of it carry the same key. Further flows through the same
// phi get twin connectors (copies lying on top of the original) carrying their own keys. Proxies on
// an inner level stand for outer elements: their elbow value is that element's element id and the
// high word of their object reference its object id.

namespace {

constexpr int32_t kLinkDecisionKind = 8;
constexpr int32_t kLinkRightExitTolerance = 2;
constexpr int32_t kArrayFullMessage = 360;

// A copy of a shape's values, taken so that no array object has to stay open. `index` goes stale
// once AddTwinConnector runs, because the shapes then move up by one, but `record` and the other
// values can still be used. The default state stands for a shape that was not found, with zeros
// for its ids.
struct LinkShape {
    int32_t index = -1;
    uint8_t kind = 0;
    int32_t x1 = 0, x2 = 0;
    int32_t level = 0, elementId = 0, elbowX = 0, objectId = 0, outerId = 0, textKey = 0;
    int32_t flowClass = 0;
    uint8_t record[de::kBytes] = {};
    bool found() const { return index >= 0; }
};

// Process, external entity, decision, go to, stop, choice and multiple-instance shapes count as
// class 2 on an inner level and class 1 on the top level; the others as their kind.
int32_t LinkFlowClass(uint8_t kind, int32_t level) {
    // A decision, kind 8, gives 1 on the top level and 2 inside an element, while kind 3 gives 3
    // on both. LinkNewConnector treats classes 1 to 5 as ends of a direct flow.
    switch (kind) {
        case 4: case 5: case 8: case 10: case 11: case 12: case 16: return level != 0 ? 2 : 1;
        default: return kind;
    }
}

LinkShape LinkShapeAt(int32_t index) {
    LinkShape s;
    ElementArray array;
    if (!array.isElement(index)) return s;
    const uint8_t* e = array.at(index);
    s.index = index;
    s.kind = e[de::kKind];
    s.x1 = ElementInt(e, de::kLeft);
    s.x2 = ElementInt(e, de::kRight);
    s.level = ElementInt(e, de::kLevelId);
    s.elementId = ElementInt(e, de::kElementId);
    s.elbowX = ElementInt(e, de::kElbowX);
    s.objectId = ElementObjectId(e);
    // Shifted as unsigned so that a high word with its top bit set does not come out negative:
    // 0x0005000C gives 5.
    s.outerId = static_cast<int32_t>(static_cast<uint32_t>(ElementInt(e, de::kObjectId)) >> 16);
    s.textKey = ElementInt(e, de::kTextKey);
    s.flowClass = LinkFlowClass(s.kind, s.level);
    std::memcpy(s.record, e, de::kBytes);
    return s;
}

// The connectors of a shape on one side (mode as ListIncomingConnectors).
std::vector<int32_t> LinkSideConnectors(const LinkShape& s, bool outgoing, int32_t mode) {
    // A missing shape has no connectors, so callers can pass on the result of a failed lookup
    // without testing it.
    if (!s.found()) return {};
    return ShapeConnectors(s.record, outgoing, mode);
}

// A connector index with a private copy of its link. Changes to the copy reach the repository
// through UpdateConnectorLink and not before. The index stays valid when twins are added, because
// they go in behind the last connector.
struct ConnectorFlow {
    int32_t connector = -1;
    records::RecordBuffer link{cl::size};
};

// The links of the connectors (those with an object and a readable link), in list order.
std::vector<ConnectorFlow> LinkFlowsOf(const std::vector<int32_t>& connectors) {
    // The result can be shorter than the list passed in, so the two must not be walked in step;
    // `connector` tells which one a flow belongs to.
    std::vector<ConnectorFlow> flows;
    for (int32_t c : connectors) {
        int32_t key;
        {
            ElementArray array;
            if (!array.isElement(c)) continue;
            key = ElementObjectId(array.at(c));
        }
        if (key == 0) continue;
        ConnectorFlow f;
        if (!FindFirstRecord(cl::table.number, cl::key_index, key, f.link.data(), cl::size.bytes)) continue;
        f.connector = c;
        flows.push_back(std::move(f));
    }
    return flows;
}

// The connector takes the link's key in the low word of its object reference.
void TakeLinkKey(int32_t connector, int32_t key) {
    ElementArray array;
    if (!array.isElement(connector)) return;
    uint8_t* c = array.at(connector);
    const uint32_t ref = static_cast<uint32_t>(ElementInt(c, de::kObjectId));
    // The high word is kept: reference 0x00050000 with key 12 becomes 0x0005000C. Key 0 takes the
    // link off the connector.
    SetElementInt(c, de::kObjectId, static_cast<int32_t>((ref & 0xFFFF0000u) | (static_cast<uint32_t>(key) & 0xFFFFu)));
}

int32_t ConnectorRef(int32_t connector) {
    ElementArray array;
    return array.isElement(connector) ? ElementInt(array.at(connector), de::kObjectId) : 0;
}

// The object reference of a twin of `connector` for a new link key: the connector's high word (its
// container on an inner level) with the key in the low word, as TakeLinkKey gives it; a key beyond
// 16 bits must not spill into the high word.
int32_t TwinRefWithKey(int32_t connector, int32_t key) {
    return static_cast<int32_t>((static_cast<uint32_t>(ConnectorRef(connector)) & 0xFFFF0000u) |
                                (static_cast<uint32_t>(key) & 0xFFFFu));
}

// Both fields are written together, so an outer source left from an earlier end is cleared when
// the new shape has none.
void SetLinkSource(records::RecordBuffer& link, const LinkShape& s) {
    link.set(cl::source_outer, s.outerId);
    link.set(cl::source, s.objectId);
}

void SetLinkTarget(records::RecordBuffer& link, const LinkShape& t) {
    link.set(cl::target_outer, t.outerId);
    link.set(cl::target, t.objectId);
}

// `choice` holds the value of the decision branch that the flow leaves by, or 0, and
// `second_choice` the text key of the phi, PIP or bundle.
void SetLinkFlowValues(records::RecordBuffer& link, int32_t branch, int32_t textKey) {
    link.set(cl::choice, branch);
    link.set(cl::second_choice, textKey);
}

// A new link record with the defaults of a new flow; its key, 0 when it could not be added.
int32_t AddNewLink(records::RecordBuffer& link) {
    // The key has to be in the record before it is added. A result of 0 tells the caller to leave
    // the connector without a link; WriteLink has already shown the status by then.
    const int32_t key = NextConnectorLinkKey();
    if (key <= 0) return 0;
    link.set(cl::key, key);
    return AddConnectorLink(link.data()) == 0 ? key : 0;
}

// `through` is the object id of the phi, PIP or bundle, or 0 for a direct flow. The caller fills
// in the ends it knows; the other end is supplied later, when a connector on that side is drawn.
records::RecordBuffer FreshLink(int32_t through) {
    records::RecordBuffer link(cl::size);
    link.set(cl::passes_through, through);
    link.set(cl::lag_unit, kNewLinkAmountUnit);
    return link;
}

// A copy made for a twin needs one more record: the array grows first, or the user is told and
// nothing is written.
bool RoomForTwins(int32_t n) {
    // Called before a link is added or changed, so a full array stops the work before the
    // repository holds a link that no connector can carry.
    if (n <= 0 || GrowElementArray(n) == 0) return true;
    ShowCatalogError(CurrentDiagramWindow(), kArrayFullMessage, 0);
    return false;
}

// A flow leaving a phi, PIP or bundle S towards T.
void LinkFlowOutOfPhi(int32_t connector, const LinkShape& s, const LinkShape& t, int32_t branch, int32_t textKey,
                      int32_t levelDepth) {
    const int32_t topIndex = s.level != 0 && s.elbowX != 0 ? FindTopLevelShapeByElementId(s.elbowX) : -1;
    if (topIndex >= 0) {
        // A proxy of a top-level phi: the flows entering the top-level shape are the ones to join.
        const LinkShape top = LinkShapeAt(topIndex);
        std::vector<ConnectorFlow> flows = LinkFlowsOf(LinkSideConnectors(top, false, 0));
        for (ConnectorFlow& f : flows) {
            // Looks for a flow that starts inside an element and so far ends at T's container, and
            // extends it to T itself. If T's reference is 0x0005000C, a link with target 5 and no
            // outer target ends up with outer target 5 and target 12.
            if (f.link.get(cl::source_outer) == 0 || f.link.get(cl::target_outer) != 0 || f.link.get(cl::target) != t.outerId)
                continue;
            SetLinkTarget(f.link, t);
            SetLinkFlowValues(f.link, branch, textKey);
            UpdateConnectorLink(f.link.data());
            TakeLinkKey(connector, f.link.get(cl::key));
            return;
        }
        const std::vector<int32_t> topIn = LinkSideConnectors(top, false, 1);
        // With no entering flow to copy, or no entering connector to twin, the new link records
        // the consumer alone.
        if (flows.empty() || topIn.empty()) {
            records::RecordBuffer link = FreshLink(s.objectId);
            SetLinkTarget(link, t);
            SetLinkFlowValues(link, branch, textKey);
            if (const int32_t key = AddNewLink(link)) TakeLinkKey(connector, key);
            return;
        }
        if (!RoomForTwins(1)) return;
        // A flow whose source is inside an element is preferred as the model, the last such one
        // winning; failing that, the first flow is copied. The pointer refers into `flows`, so
        // that list must not change while it is used.
        const ConnectorFlow* base = &flows.front();
        for (const ConnectorFlow& f : flows)
            if (f.link.get(cl::source_outer) != 0) base = &f;
        records::RecordBuffer link(cl::size);
        std::memcpy(link.data(), base->link.data(), cl::size.bytes);
        SetLinkTarget(link, t);
        SetLinkFlowValues(link, branch, textKey);
        if (const int32_t key = AddNewLink(link)) {
            TakeLinkKey(connector, key);
            // The twin lies on the connector that enters the top-level phi, so the new link is
            // present on the top level as well as on this inner one.
            AddTwinConnector(topIn.front(), TwinRefWithKey(topIn.front(), key));
        }
        return;
    }
    std::vector<ConnectorFlow> flows = LinkFlowsOf(LinkSideConnectors(s, false, 0));
    bool open = false;
    int32_t taken = 0;
    for (ConnectorFlow& f : flows) {
        // A target of 0 marks a flow that entered the phi before it had a consumer. Each such flow
        // gets T as its target, and its stored choice is left alone because the producer's side
        // set it.
        if (f.link.get(cl::target) != 0) continue;
        open = true;
        SetLinkTarget(f.link, t);
        f.link.set(cl::second_choice, textKey);
        UpdateConnectorLink(f.link.data());
        const bool outerSource = f.link.get(cl::source_outer) != 0;
        // Several flows may be completed, but the connector holds one key, so the one that suits
        // the consumer's level is chosen: a source inside an element for class 2, a plain source
        // for class 1 or 3. The last match wins.
        if ((!outerSource && (t.flowClass == 1 || t.flowClass == 3)) || (outerSource && t.flowClass == 2))
            taken = f.link.get(cl::key);
    }
    if (open) {
        if (taken != 0) TakeLinkKey(connector, taken);
        return;
    }
    if (flows.empty()) {
        records::RecordBuffer link = FreshLink(s.objectId);
        SetLinkTarget(link, t);
        SetLinkFlowValues(link, branch, textKey);
        if (const int32_t key = AddNewLink(link)) TakeLinkKey(connector, key);
        return;
    }
    // Another consumer of a phi that already has one: a copy of an entering flow with its own key,
    // and a twin of the producer's connector to carry it.
    const ConnectorFlow* base = &flows.front();
    for (const ConnectorFlow& f : flows)
        if (f.link.get(cl::source_outer) != 0) base = &f;
    const int32_t outer = base->link.get(cl::source_outer);
    // At depth 1, a source inside an element needs two links: one from the inner source and one
    // from its container. Each needs a twin, hence the room for two.
    const bool secondLink = outer != 0 && levelDepth == 1;
    const std::vector<int32_t> in = LinkSideConnectors(s, false, 1);
    // Checked before anything is written: without a producer's connector there is nothing to twin.
    if (in.empty() || !RoomForTwins(secondLink ? 2 : 1)) return;
    const int32_t producer = in.front();
    records::RecordBuffer copy(cl::size);
    std::memcpy(copy.data(), base->link.data(), cl::size.bytes);
    SetLinkTarget(copy, t);
    SetLinkFlowValues(copy, branch, textKey);
    const int32_t key = AddNewLink(copy);
    if (key == 0) return;
    TakeLinkKey(connector, key);
    // Both indexes remain good after this call, since `connector` and `producer` are connectors
    // and the twin is inserted behind them.
    AddTwinConnector(producer, TwinRefWithKey(producer, key));
    if (!secondLink) return;
    records::RecordBuffer top(cl::size);
    std::memcpy(top.data(), copy.data(), cl::size.bytes);
    // The same flow with the container as its source. If the first copy has source 12 inside outer
    // source 5, this one has source 5 and no outer source.
    top.set(cl::source, outer);
    top.set(cl::source_outer, 0);
    const int32_t topKey = AddNewLink(top);
    if (topKey == 0) return;
    // Replaces the key taken above, so the new connector ends up with the container's link while
    // the first key stays on the producer's first twin.
    TakeLinkKey(connector, topKey);
    AddTwinConnector(producer, TwinRefWithKey(producer, topKey));
}

// The links of `flows` take S as their source; the new connector takes the first key and a twin of
// it carries each further one. False when the array had no room for the twins.
bool JoinFlowsFrom(int32_t connector, std::vector<ConnectorFlow>& flows, const LinkShape& s, int32_t branch,
                   int32_t textKey, bool firstTaken) {
    if (flows.empty()) return true;
    // The new connector itself can carry one key unless it has already taken one: three flows need
    // two twins, or three when firstTaken is set.
    if (!RoomForTwins(static_cast<int32_t>(flows.size()) - (firstTaken ? 0 : 1))) return false;
    const int32_t twinOf = connector;
    for (size_t k = 0; k < flows.size(); ++k) {
        ConnectorFlow& f = flows[k];
        SetLinkSource(f.link, s);
        SetLinkFlowValues(f.link, branch, textKey);
        UpdateConnectorLink(f.link.data());
        const int32_t key = f.link.get(cl::key);
        if (k == 0 && !firstTaken) {
            TakeLinkKey(connector, key);
            continue;
        }
        // The high word comes from the link's outer target, not from the connector being copied as
        // in TwinRefWithKey. Outer target 5 and key 12 give 0x0005000C.
        const uint32_t ref = (static_cast<uint32_t>(f.link.get(cl::target_outer)) << 16) | (static_cast<uint32_t>(key) & 0xFFFFu);
        AddTwinConnector(twinOf, static_cast<int32_t>(ref));
    }
    return true;
}

// A flow entering a phi, PIP or bundle T from S.
void LinkFlowIntoPhi(int32_t connector, const LinkShape& s, const LinkShape& t, int32_t branch, int32_t textKey) {
    // T is a proxy when it is on an inner level and its elbow names a top-level element. Its flows
    // are then those of the top-level shape, not its own.
    const int32_t topIndex = t.level != 0 && t.elbowX != 0 ? FindTopLevelShapeByElementId(t.elbowX) : -1;
    if (topIndex >= 0) {
        const LinkShape top = LinkShapeAt(topIndex);
        const std::vector<int32_t> topOut = LinkSideConnectors(top, true, 0);
        const std::vector<int32_t> topIn = LinkSideConnectors(top, false, 1);
        // The top-level phi already has linked consumers. Flows that end inside a consumer take S
        // as their source first; the remaining consumers then get links of their own.
        if (!LinkFlowsOf(topOut).empty()) {
            for (ConnectorFlow& f : LinkFlowsOf(LinkSideConnectors(top, false, 0))) {
                if (f.link.get(cl::target_outer) == 0) continue;
                SetLinkSource(f.link, s);
                SetLinkFlowValues(f.link, branch, textKey);
                UpdateConnectorLink(f.link.data());
                // Each pass overwrites the key of the one before, so the connector keeps the last.
                TakeLinkKey(connector, f.link.get(cl::key));
            }
            for (int32_t c : topOut) {
                // Looked up afresh on each pass, because a twin added in the pass before has moved
                // the shapes. The connector indexes in topOut and topIn are not affected.
                const int32_t consumerIndex = FindFirstConnectorTarget(c);
                const LinkShape consumer = LinkShapeAt(consumerIndex);
                const int32_t proxy = consumer.found() ? FindInnerShape(top.elementId, consumer.elementId) : -1;
                // A consumer whose inside holds a proxy of this phi with linked outgoing flows is
                // skipped, so it does not get a second link.
                if (proxy >= 0 && !LinkFlowsOf(LinkSideConnectors(LinkShapeAt(proxy), true, 0)).empty()) continue;
                if (topIn.empty() || !RoomForTwins(1)) return;
                records::RecordBuffer link = FreshLink(t.objectId);
                SetLinkSource(link, s);
                SetLinkTarget(link, consumer);
                SetLinkFlowValues(link, branch, textKey);
                if (const int32_t key = AddNewLink(link)) {
                    TakeLinkKey(connector, key);
                    AddTwinConnector(topIn.front(), TwinRefWithKey(topIn.front(), key));
                }
            }
            return;
        }
        // No consumer is linked yet. The new link records the producer, and a twin on the top
        // level carries it there.
        if (topIn.empty() || !RoomForTwins(1)) return;
        records::RecordBuffer link = FreshLink(t.objectId);
        SetLinkSource(link, s);
        SetLinkFlowValues(link, branch, textKey);
        if (const int32_t key = AddNewLink(link)) {
            TakeLinkKey(connector, key);
            AddTwinConnector(topIn.front(), TwinRefWithKey(topIn.front(), key));
        }
        return;
    }
    const std::vector<int32_t> out = LinkSideConnectors(t, true, 0);
    std::vector<ConnectorFlow> flows = LinkFlowsOf(out);
    // The first flow at this phi is stored with its producer alone; LinkFlowOutOfPhi later
    // completes links whose target is 0.
    if (flows.empty()) {
        records::RecordBuffer link = FreshLink(t.objectId);
        SetLinkSource(link, s);
        SetLinkFlowValues(link, branch, textKey);
        if (const int32_t key = AddNewLink(link)) TakeLinkKey(connector, key);
        return;
    }
    // The consumers' inner levels may hold proxies of the phi whose flows join as well.
    std::vector<std::vector<ConnectorFlow>> inner;
    // The inner flows are gathered before JoinFlowsFrom adds its first twin, because the shape
    // indexes used in these lookups would no longer be right afterwards.
    for (const ConnectorFlow& f : flows) {
        const LinkShape consumer = LinkShapeAt(FindFirstConnectorTarget(f.connector));
        const int32_t proxy = consumer.found() ? FindInnerShape(t.elementId, consumer.elementId) : -1;
        if (proxy >= 0) inner.push_back(LinkFlowsOf(LinkSideConnectors(LinkShapeAt(proxy), true, 0)));
    }
    if (!JoinFlowsFrom(connector, flows, s, branch, textKey, false)) return;
    for (std::vector<ConnectorFlow>& more : inner)
        if (!JoinFlowsFrom(connector, more, s, branch, textKey, true)) return;
}

}  // namespace

// Anything not above 0 from NextRepoKey becomes 1, so a key is never 0, the value that means no
// link.
int32_t NextConnectorLinkKey() {
    const int32_t key = NextRepoKey(cl::table.number);
    return key > 0 ? key : 1;
}

// Takes its arguments in the opposite order to FindInnerShape and returns 0, not -1, when there is
// no proxy.
int32_t FindCounterProxy(int32_t level, int32_t outerElementId) {
    const int32_t found = FindInnerShape(outerElementId, level);
    return found < 0 ? 0 : found;
}

// Inserts a copy of the connector behind the last connector and returns its index, or -1.
// Connector indexes stay as they were, but each shape moves up by one, so a caller that holds
// shape indexes must look them up again.
int32_t AddTwinConnector(int32_t connector, int32_t objectRef) {
    if (GrowElementArray(1) != 0) {
        ShowCatalogError(CurrentDiagramWindow(), kArrayFullMessage, 0);
        return -1;
    }
    ElementArray array;
    const int32_t count = array.count();
    const int32_t last = array.lastConnector();
    // Refuses an index that is not a connector, and a block too small for one more record, before
    // any byte is moved.
    if (!array.isElement(connector) || connector > last ||
        static_cast<SIZE_T>(count + 1) * de::kBytes > GlobalSize(FindRepoTable(kDiagramTable)->records))
        return -1;
    uint8_t twin[de::kBytes];
    std::memcpy(twin, array.at(connector), de::kBytes);
    SetElementInt(twin, de::kObjectId, objectRef);
    const int32_t at = last + 1;
    // With 10 records and the last connector at 3, the twin goes to 4 and records 4 to 9 move to 5
    // to 10. The ranges overlap, so memmove is needed.
    std::memmove(array.at(at + 1), array.at(at), static_cast<size_t>(count - at) * de::kBytes);
    std::memcpy(array.at(at), twin, de::kBytes);
    array.setCounts(count + 1, at);
    return at;
}

// In modes 0 and 1 the branch value is the definition key of the target's object. In mode 2 it
// depends on the side of the decision where the connector starts. Other modes give 0.
int32_t GetConnectorBranchValue(int32_t connector, int32_t source, int32_t target) {
    const LinkShape s = LinkShapeAt(source);
    const int32_t mode = GetDecisionMode(source, 0);
    if (mode == 0 || mode == 1) {
        const LinkShape t = LinkShapeAt(target);
        return t.found() && t.objectId != 0 ? GetElementDefinitionKey(t.objectId) : 0;
    }
    if (mode != 2) return 0;
    int32_t right = 0, lower = 0;
    ReadDecisionBranches(s.objectId, nullptr, &right, nullptr, &lower);
    int32_t startX;
    {
        ElementArray array;
        if (!array.isElement(connector)) return 0;
        startX = ElementInt(array.at(connector), de::kLeft);
    }
    // With the decision's right edge at 200, a start from 198 to 202 counts as the right branch
    // and one elsewhere as the lower branch.
    return std::abs(startX - s.x2) <= kLinkRightExitTolerance ? right : lower;
}

// Gives a freshly drawn connector its link. It finds the two shapes by position, works out the
// branch and text values, then joins a link that already describes the flow or adds one: directly
// between objects, out of a phi, or into a phi. The result is 0 whether or not a link was made.
int32_t LinkNewConnector(int32_t connector, int32_t levelDepth) {
    uint8_t c[de::kBytes];
    int32_t count;
    {
        ElementArray array;
        if (!array.isElement(connector)) return 0;
        std::memcpy(c, array.at(connector), de::kBytes);
        count = array.count();
    }
    // A connector that already carries a link is left alone, so a second call does no harm.
    if (ElementObjectId(c) != 0) return 0;
    const int32_t sx = ElementInt(c, de::kLeft), sy = ElementInt(c, de::kTop);
    const int32_t ex = ElementInt(c, de::kRight), ey = ElementInt(c, de::kBottom);
    const int32_t level = ElementInt(c, de::kLevelId);
    int32_t sourceIndex = -1, targetIndex = -1;
    {
        ElementArray array;
        for (int32_t i = connector + 1; i < count; ++i) {
            const uint8_t* e = array.at(i);
            const uint8_t kind = e[de::kKind];
            if (kind == de::kConnectorKind || kind == de::kActivityGroupKind || IsElementDeleted(e) ||
                ElementInt(e, de::kLevelId) != level)
                continue;
            const int32_t x1 = ElementInt(e, de::kLeft), y1 = ElementInt(e, de::kTop);
            const int32_t x2 = ElementInt(e, de::kRight), y2 = ElementInt(e, de::kBottom);
            // The edges are split so that touching shapes do not compete: where one runs from 100
            // to 200 and the next from 200 to 300, a start at x = 200 belongs to the first and an
            // end at x = 200 to the second. The last match wins.
            if (x1 < sx && sx <= x2 && y1 <= sy && sy <= y2) sourceIndex = i;
            if (x1 <= ex && ex < x2 && y1 <= ey && ey <= y2) targetIndex = i;
        }
    }
    const LinkShape s = LinkShapeAt(sourceIndex);
    const LinkShape t = LinkShapeAt(targetIndex);
    // Both shapes need an object; otherwise the connector stays without a link and can be offered
    // again later.
    if (!s.found() || !t.found() || s.objectId == 0 || t.objectId == 0) return 0;
    const int32_t branch = s.kind == kLinkDecisionKind ? GetConnectorBranchValue(connector, sourceIndex, targetIndex) : 0;
    int32_t textKey = 0;
    if (IsPhiLikeKind(s.kind)) textKey = s.textKey;
    // When both ends are phi-like, the target's text key replaces the source's.
    if (IsPhiLikeKind(t.kind)) textKey = t.textKey;
    const bool directS = s.flowClass >= 1 && s.flowClass <= 5;
    const bool directT = t.flowClass >= 1 && t.flowClass <= 5;
    if (directS && directT) {
        if (s.level != 0 && (s.flowClass == 1 || s.flowClass == 3)) {
            // S stands for an outer element, so the same flow may already be drawn inside that
            // element, leading to a proxy of the element that owns this level. If S stands for
            // element 9 on level 4, the search is on level 9 for a proxy of 4. Its entering link
            // is then shared instead of adding another.
            std::vector<ConnectorFlow> flows = LinkFlowsOf(LinkSideConnectors(LinkShapeAt(FindCounterProxy(s.elbowX, s.level)), false, 0));
            if (!flows.empty()) {
                SetLinkTarget(flows.front().link, t);
                SetLinkFlowValues(flows.front().link, branch, textKey);
                UpdateConnectorLink(flows.front().link.data());
                TakeLinkKey(connector, flows.front().link.get(cl::key));
                return 0;
            }
        } else if (t.level != 0 && (t.flowClass == 1 || t.flowClass == 3)) {
            // The mirror case: T is the proxy, and the link leaving its counterpart receives S as
            // its source.
            std::vector<ConnectorFlow> flows = LinkFlowsOf(LinkSideConnectors(LinkShapeAt(FindCounterProxy(t.elbowX, t.level)), true, 0));
            if (!flows.empty()) {
                SetLinkSource(flows.front().link, s);
                SetLinkFlowValues(flows.front().link, branch, textKey);
                UpdateConnectorLink(flows.front().link.data());
                TakeLinkKey(connector, flows.front().link.get(cl::key));
                return 0;
            }
        }
        records::RecordBuffer link = FreshLink(0);
        SetLinkSource(link, s);
        SetLinkTarget(link, t);
        SetLinkFlowValues(link, branch, textKey);
        if (const int32_t key = AddNewLink(link)) TakeLinkKey(connector, key);
        return 0;
    }
    // The source is tested first, so a flow from one phi-like shape to another is handled as
    // leaving the first.
    if (IsPhiLikeKind(s.kind)) {
        LinkFlowOutOfPhi(connector, s, t, branch, textKey, levelDepth);
        return 0;
    }
    if (IsPhiLikeKind(t.kind)) LinkFlowIntoPhi(connector, s, t, branch, textKey);
    return 0;
}

// Writes the decision's current branch values into the links that leave it, choosing right or
// lower by the same distance rule as GetConnectorBranchValue. Connectors without a readable link
// are passed over.
void UpdateDecisionLinks(int32_t element) {
    const LinkShape d = LinkShapeAt(element);
    if (d.kind != kLinkDecisionKind) return;
    int32_t right = 0, lower = 0;
    ReadDecisionBranches(d.objectId, nullptr, &right, nullptr, &lower);
    for (ConnectorFlow& f : LinkFlowsOf(LinkSideConnectors(d, true, 0))) {
        int32_t startX;
        {
            ElementArray array;
            startX = ElementInt(array.at(f.connector), de::kLeft);
        }
        f.link.set(cl::choice, std::abs(startX - d.x2) <= kLinkRightExitTolerance ? right : lower);
        UpdateConnectorLink(f.link.data());
    }
}

// Copies the choice's definition key into the links that enter it. Returns -1 for a shape that is
// not kind 12 or has no object.
int32_t UpdateChoiceLinks(int32_t element) {
    const LinkShape choice = LinkShapeAt(element);
    if (choice.kind != 12 || choice.objectId == 0) return -1;
    const int32_t definition = GetElementDefinitionKey(choice.objectId);
    for (ConnectorFlow& f : LinkFlowsOf(LinkSideConnectors(choice, false, 0))) {
        f.link.set(cl::choice, definition);
        UpdateConnectorLink(f.link.data());
        TakeLinkKey(f.connector, f.link.get(cl::key));
    }
    return 0;
}

int32_t DetachDecisionChoices(int32_t element) {
    const LinkShape d = LinkShapeAt(element);
    if (d.kind != kLinkDecisionKind) return -1;
    // Mode 1 is used so that a target is detached even when its connector has no link.
    for (int32_t c : LinkSideConnectors(d, true, 1)) {
        const int32_t target = FindConnectorTarget(c);
        const LinkShape t = LinkShapeAt(target);
        if (t.found() && t.objectId != 0) ClearChoice(target, 0);
        if (t.found()) {
            ElementArray array;
            uint8_t* e = array.at(target);
            // Clears the object id in the low word and keeps the high word, so a shape on an inner
            // level still names its container.
            SetElementInt(e, de::kObjectId, static_cast<int32_t>(static_cast<uint32_t>(ElementInt(e, de::kObjectId)) & 0xFFFF0000u));
        }
        // The link is found through the connector's key, so it must be read and deleted before the
        // key is set to 0.
        std::vector<ConnectorFlow> flows = LinkFlowsOf({c});
        if (!flows.empty()) DeleteConnectorLink(flows.front().link.data());
        TakeLinkKey(c, 0);
    }
    return 0;
}

// Returns 1 when another choice leading to the same target has the same definition and comes from
// the same decision. Equal definitions under different decisions do not clash.
int32_t IsChoiceValueTaken(int32_t target, int32_t sourceChoice, int32_t definitionKey, int32_t choiceObjectId) {
    const LinkShape source = LinkShapeAt(sourceChoice);
    const std::vector<int32_t> sourceIn = LinkSideConnectors(source, false, 1);
    // The decision is taken from the first connector entering the choice. 0 stands for none found,
    // and the comparison below then cannot succeed.
    const int32_t decision = sourceIn.empty() ? 0 : FindConnectorSource(sourceIn.front());
    for (int32_t c : LinkSideConnectors(LinkShapeAt(target), false, 1)) {
        const LinkShape other = LinkShapeAt(FindConnectorSource(c));
        // Skips sources that are not choices, choices without an object, and the choice being
        // checked, which would otherwise clash with itself.
        if (other.kind != 12 || other.objectId == 0 || other.objectId == choiceObjectId) continue;
        if (GetElementDefinitionKey(other.objectId) != definitionKey) continue;
        const std::vector<int32_t> otherIn = LinkSideConnectors(other, false, 1);
        if (decision > 0 && !otherIn.empty() && FindConnectorSource(otherIn.front()) == decision) return 1;
    }
    return 0;
}
