// The checks of the model validation window. A run reads the current process's diagram (table 14),
// its elements (15), phi uses (16) and links (17) and the definitions behind the elements, and
// lists its findings in the order the checks make them; each finding names a shape of the diagram,
// and an element without a shape gets none. The working data of a run is built fresh and dropped
// at its end.
#include "app/diagram/model/model_validation.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace de = diagram_element;
namespace mc = model_check;

namespace {

namespace er = records::element_record;
namespace cl = records::connector_link_table;
namespace tt = records::task_table;

using Records = std::vector<std::vector<uint8_t>>;

constexpr int32_t kValidationElementTable = 15;
constexpr int32_t kValidationPhiUseTable = 16;
constexpr int32_t kValidationLinkTable = 17;
constexpr int32_t kValidationTaskTable = 10;
constexpr int32_t kValidationOrgUnitTable = 2;
constexpr int32_t kValidationDecisionTable = 39;
constexpr int32_t kValidationChoiceTable = 47;
constexpr int32_t kValidationKindField = 20;
constexpr int32_t kValidationChoicesOfDecisionField = 35;
constexpr int32_t kValidationLinkSourceField = 3;
constexpr int32_t kValidationTaskNameField = 2;

constexpr uint8_t kValidationTaskKind = 1;
constexpr uint8_t kValidationExternalProcessKind = 3;
constexpr uint8_t kValidationProcessKind = 4;
constexpr uint8_t kValidationEntityKind = 5;
constexpr uint8_t kValidationDecisionKind = 8;
constexpr uint8_t kValidationGoToKind = 10;
constexpr uint8_t kValidationChoiceKind = 12;
constexpr uint8_t kValidationAnnotationKind = 13;
constexpr uint8_t kValidationRoleKind = 14;
constexpr uint8_t kValidationGroupKind = 15;
constexpr uint8_t kValidationMultipleInstanceKind = 16;
constexpr int32_t kTwoWayDecision = 2;
// Percentages are stored as floats: 33.3 + 33.3 + 33.4 must count as 100.
constexpr double kPercentTolerance = 0.01;

constexpr int32_t kMissingPhiUseMessage = 610;
constexpr int32_t kMissingSourceMessage = 611;
constexpr int32_t kMissingTargetMessage = 612;

// The stored text of a name field up to its terminator, blanks included.
std::string StoredName(const uint8_t* record, uint32_t offset, uint32_t width) {
    // A name that fills its field has no terminator, so the length is bounded by the field's
    // width.
    const char* p = reinterpret_cast<const char*>(record + offset);
    return std::string(p, strnlen(p, width));
}

// An empty name counts as blank too, since the search finds nothing in it.
bool IsBlankName(const std::string& name) { return name.find_first_not_of(' ') == std::string::npos; }

std::string ElementName(const uint8_t* e) { return StoredName(e, er::name.offset, er::name.width); }

// The first record of the table whose key field holds the key; empty when none.
std::vector<uint8_t> RecordByKey(int32_t table, int32_t key) {
    Records found;
    // Key 0 means "no record" and is not looked up. A failed read gives the same empty result as a
    // missing record.
    if (key == 0 || !FindRecordsLocked(table, 0, key, found) || found.empty()) return {};
    return found.front();
}

// The definition name (field at offset, width) of the record with the key: empty when missing.
std::string DefinitionName(int32_t table, int32_t key, uint32_t offset, uint32_t width) {
    const std::vector<uint8_t> r = RecordByKey(table, key);
    // A missing record is an empty vector, so this size test also keeps the read inside the
    // record.
    return r.size() >= offset + width ? StoredName(r.data(), offset, width) : std::string();
}

// The name without the blanks that pad it to its field's width.
std::string WithoutPadding(std::string name) {
    // For a name of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Definitions keep their names in fields of other widths than the element's (a decision's or a
// choice's 35 characters against the element's 235), so the two are compared without the padding.
bool NameMismatch(const std::string& definition, const uint8_t* element) {
    // A blank or missing definition counts as a mismatch even when the element's name is blank as
    // well.
    return IsBlankName(definition) || WithoutPadding(definition) != WithoutPadding(ElementName(element));
}

// Reports the finding for the last shape of the object with the kind, when there is one.
void ReportShapeOf(int32_t findingKind, int32_t objectId, int32_t kind) {
    // Shapes are matched on the low 16 bits of the record key: key 0x12345 is sought as 0x2345.
    const int32_t index = FindElementOfObject(objectId & 0xFFFF, kind);
    if (index < 0) return;
    ElementArray array;
    if (array.valid(index)) AddModelCheckFinding(findingKind, array.at(index));
}

// Accepts -1, the value for an element without a shape, and then adds nothing.
void ReportShapeAt(int32_t findingKind, int32_t index) {
    ElementArray array;
    if (index >= 0 && array.valid(index)) AddModelCheckFinding(findingKind, array.at(index));
}

int32_t ConnectorsOf(int32_t index, bool outgoing) {
    uint8_t shape[de::kBytes];
    {
        ElementArray array;
        if (!array.valid(index)) return 0;
        // The shape is copied and the array let go before ShapeConnectors goes through the
        // connectors.
        std::memcpy(shape, array.at(index), de::kBytes);
    }
    return static_cast<int32_t>(ShapeConnectors(shape, outgoing, 1).size());
}

// ---- The working data of a run ----

struct FlowElement {
    // The element's stored record; the fields below it are taken from it when the run is prepared.
    std::vector<uint8_t> record;
    int32_t key = 0;
    uint8_t kind = 0;
    int32_t definition = 0;
    // Looked up when the first link of the element is met, so it stays -1 for an element without
    // links.
    int32_t shape = -1;     // index of its shape in the diagram
    bool hasLinks = false;
    std::vector<int32_t> in, out;  // link numbers in key order
    // Number of the flow part the element belongs to, an index into the label list of
    // CheckDisconnectedPaths.
    int32_t part = 0;       // 0 none yet
};

struct FlowLink {
    int32_t source = -1, target = -1;  // element numbers; -1 when the key is 0
};

// Elements and links refer to each other by their positions in these two vectors, so neither may
// be reordered or shortened once the run is prepared.
struct ModelRun {
    std::vector<FlowElement> elements;
    std::vector<FlowLink> links;
};

int32_t ShapeOfElement(int32_t key) {
    ElementArray array;
    if (!array.ok()) return -1;
    // Shapes lie behind the connectors in the array, so the scan begins after the last connector.
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        // Phi shapes are passed over because their object ids are keys of phi uses, which may have
        // the same number as an element's key. The first shape not deleted is taken.
        if (e[de::kKind] != de::kPhiKind && ElementObjectId(e) == (key & 0xFFFF) && !IsElementDeleted(e)) return i;
    }
    return -1;
}

int32_t ElementNumberOf(const ModelRun& run, int32_t key) {
    for (size_t i = 0; i < run.elements.size(); ++i) {
        if (run.elements[i].key == key) return static_cast<int32_t>(i);
    }
    return -1;
}

// 0, or the status of the failed read; a link naming what the process does not hold is told first.
int32_t PrepareModelRun(ModelRun& run) {
    {
        ElementArray array;
        if (!array.ok()) return repo_status::NotLoaded;
    }
    Records elements, links;
    if (int32_t status = CopyRecordsInIndexOrder(kValidationElementTable, 1, elements); status != 0) return status;
    {
        // Taken to find out early whether the phi uses can be read; the lock ends with this block.
        RepoTableLock uses(kValidationPhiUseTable, 0);
        if (uses.failed()) return repo_status::NotLoaded;
    }
    if (int32_t status = CopyRecordsInIndexOrder(kValidationLinkTable, 0, links); status != 0) return status;
    for (std::vector<uint8_t>& r : elements) {
        FlowElement e;
        e.key = bytes::load_i32(r.data(), er::key.offset);
        e.kind = r[er::kind.offset];
        e.definition = bytes::load_i32(r.data(), er::definition.offset);
        // The record is moved last, after the fields above have been read from it.
        e.record = std::move(r);
        run.elements.push_back(std::move(e));
    }
    for (const std::vector<uint8_t>& r : links) {
        const int32_t through = bytes::load_i32(r.data(), cl::passes_through.offset);
        const int32_t sourceKey = bytes::load_i32(r.data(), cl::source.offset);
        const int32_t targetKey = bytes::load_i32(r.data(), cl::target.offset);
        // A link that passes through a phi use needs that use to exist; the user is told and the
        // run is given up at the first link that fails.
        if (through != 0 && RecordByKey(kValidationPhiUseTable, through).empty()) {
            ShowCatalogError(GetFocus(), kMissingPhiUseMessage, 0);
            return repo_status::NoRecord;
        }
        FlowLink link;
        // Key 0 is an open end and leaves -1 without an error. A key that is not 0 must be found
        // among the loaded elements, otherwise the run ends.
        if (sourceKey != 0 && (link.source = ElementNumberOf(run, sourceKey)) < 0) {
            ShowCatalogError(GetFocus(), kMissingSourceMessage, 0);
            return repo_status::NoRecord;
        }
        if (targetKey != 0 && (link.target = ElementNumberOf(run, targetKey)) < 0) {
            ShowCatalogError(GetFocus(), kMissingTargetMessage, 0);
            return repo_status::NoRecord;
        }
        // The link's number is its position, taken before it is added.
        const int32_t number = static_cast<int32_t>(run.links.size());
        run.links.push_back(link);
        // Handles both ends alike: the link joins the source's outgoing list and the target's
        // incoming one. A link from an element to itself enters both.
        for (const auto& [end, outgoing] : {std::pair{link.source, true}, std::pair{link.target, false}}) {
            if (end < 0) continue;
            FlowElement& e = run.elements[static_cast<size_t>(end)];
            if (!e.hasLinks) {
                e.hasLinks = true;
                e.shape = ShapeOfElement(e.key);
            }
            (outgoing ? e.out : e.in).push_back(number);
        }
    }
    return 0;
}

// ---- The checks ----

void CheckUndefinedItems() {
    // Indexes are gathered first and reported after the array has been let go, since ReportShapeAt
    // opens it again.
    std::vector<int32_t> found;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            // A shape counts as undefined when it has no object id; the multiple-instance kind is
            // exempt.
            if (!IsElementDeleted(e) && ElementObjectId(e) == 0 && e[de::kKind] != kValidationMultipleInstanceKind)
                found.push_back(i);
        }
    }
    for (int32_t i : found) ReportShapeAt(mc::kUndefinedItem, i);
}

void CheckStandAloneItems() {
    std::vector<int32_t> shapes;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            const uint8_t kind = e[de::kKind];
            // Undefined shapes are left to CheckUndefinedItems; annotations, roles and groups may
            // stand without connectors.
            if (IsElementDeleted(e) || ElementObjectId(e) == 0 || kind == kValidationAnnotationKind ||
                kind == kValidationRoleKind || kind == kValidationGroupKind)
                continue;
            shapes.push_back(i);
        }
    }
    for (int32_t i : shapes) {
        // One connector on either side is enough for a shape to pass.
        if (ConnectorsOf(i, true) == 0 && ConnectorsOf(i, false) == 0) ReportShapeAt(mc::kStandAlone, i);
    }
}

// Parts of the flow: each start element opens a part; a part reached from another takes its label.
void CheckDisconnectedPaths(ModelRun& run) {
    std::vector<FlowElement>& elements = run.elements;
    // Entry 0 fills the place of "no part", so real parts count from 1. `label` gives the group a
    // part currently belongs to and `start` the element that opened it; the two grow together.
    std::vector<int32_t> label{0}, start{-1};
    std::vector<int32_t> queue;
    std::vector<bool> queued(elements.size(), false), taken(elements.size(), false);
    for (size_t i = 0; i < elements.size(); ++i) {
        FlowElement& e = elements[i];
        if (!e.hasLinks) continue;
        // An element whose incoming links all have open sources is fed by nothing known, so it
        // opens a part like one without incoming links.
        const bool fedFromKnown = std::any_of(e.in.begin(), e.in.end(), [&](int32_t l) {
            return run.links[static_cast<size_t>(l)].source >= 0;
        });
        if (fedFromKnown) continue;
        e.part = static_cast<int32_t>(label.size());
        label.push_back(e.part);
        start.push_back(static_cast<int32_t>(i));
        queue.push_back(static_cast<int32_t>(i));
        queued[i] = true;
    }
    // Brings element t into the group of element e. A target without a part takes e's label. If it
    // has one, both groups become one: when a target in part 1 is reached from part 2, each label
    // equal to 2's is set to 1's, which also carries along parts merged into 2 earlier.
    const auto join = [&](int32_t t, int32_t e) {
        FlowElement& target = elements[static_cast<size_t>(t)];
        const int32_t from = label[static_cast<size_t>(elements[static_cast<size_t>(e)].part)];
        if (target.part == 0) {
            target.part = from;
            return;
        }
        const int32_t to = label[static_cast<size_t>(target.part)];
        for (size_t p = 1; p < label.size(); ++p) {
            if (label[p] == from) label[p] = to;
        }
    };
    for (size_t next = 0; next < queue.size(); ++next) {
        const int32_t e = queue[next];
        // Set before the outgoing links are followed, so this element already counts as taken in
        // the test of its targets.
        taken[static_cast<size_t>(e)] = true;
        const FlowElement& element = elements[static_cast<size_t>(e)];
        // A go-to without outgoing links continues at the other go-tos of the same definition.
        // They are joined to its group but not queued from here.
        if (element.kind == kValidationGoToKind && element.out.empty()) {
            for (size_t g = 0; g < elements.size(); ++g) {
                if (static_cast<int32_t>(g) != e && elements[g].kind == kValidationGoToKind &&
                    elements[g].definition == element.definition)
                    join(static_cast<int32_t>(g), e);
            }
            continue;
        }
        for (int32_t l : element.out) {
            const int32_t t = run.links[static_cast<size_t>(l)].target;
            if (t < 0) continue;
            join(t, e);
            const size_t tt = static_cast<size_t>(t);
            // Keeps a target from being queued twice, for instance when two links lead to it from
            // the same element.
            if (queued[tt] || taken[tt]) continue;
            // A target waits until its known sources have been taken. With sources A and B it is
            // joined when A is taken, and joined again and queued when B is.
            const bool ready = std::all_of(elements[tt].in.begin(), elements[tt].in.end(), [&](int32_t in) {
                const int32_t s = run.links[static_cast<size_t>(in)].source;
                return s < 0 || taken[static_cast<size_t>(s)];
            });
            if (ready) {
                queue.push_back(t);
                queued[tt] = true;
            }
        }
    }
    bool first = true;
    // Part 1 is the reference, so comparison starts at part 2; with fewer than two parts the loop
    // does not run and label[1] is not read.
    for (size_t p = 2; p < label.size(); ++p) {
        if (label[p] == label[1]) continue;
        // The start of part 1 is reported once, ahead of the first part that differs. If part 2
        // was merged into part 1 and part 3 was not, the findings name the starts of 1 and 3.
        if (first) ReportShapeAt(mc::kDisconnected, elements[static_cast<size_t>(start[1])].shape);
        first = false;
        ReportShapeAt(mc::kDisconnected, elements[static_cast<size_t>(start[p])].shape);
    }
}

// Accepts sums from 99.99 to 100.01.
bool IsHundred(double sum) { return std::fabs(sum - 100.0) <= kPercentTolerance; }

void CheckDecisionPercentages(const ModelRun& run) {
    for (const FlowElement& d : run.elements) {
        // Decisions whose follow flag is not 0 are not checked for percentages.
        if (d.kind != kValidationDecisionKind || d.record[er::follow_flag.offset] != 0) continue;
        const uint8_t* r = d.record.data();
        if (bytes::load_i32(r, er::function.offset) == kTwoWayDecision) {
            // A two-way decision keeps its two percentages in its own record, in the duration
            // fields: 60 and 40 pass, 60 and 30 give a finding.
            const double sum = static_cast<double>(bytes::load_f32(r, er::elapsed_duration.offset)) +
                               static_cast<double>(bytes::load_f32(r, er::working_duration.offset));
            if (!IsHundred(sum)) ReportShapeOf(mc::kPercentage, d.key, kValidationDecisionKind);
            continue;
        }
        Records choices;
        // A decision for which no element is found, or whose read fails, gives no finding here.
        if (!FindRecordsLocked(kValidationElementTable, kValidationChoicesOfDecisionField, d.key, choices) ||
            choices.empty())
            continue;
        std::vector<int32_t> seen;
        bool duplicate = false;
        double sum = 0.0;
        for (const std::vector<uint8_t>& c : choices) {
            if (c[er::kind.offset] != kValidationChoiceKind) continue;
            const int32_t definition = bytes::load_i32(c.data(), er::definition.offset);
            // A repeated definition is reported once per decision and its percentage is left out
            // of the sum. Definitions 5, 5 and 6 with 50 each give the duplicate finding, but
            // their sum is 100.
            if (std::find(seen.begin(), seen.end(), definition) != seen.end()) {
                if (!duplicate) ReportShapeOf(mc::kDuplicateChoices, d.key, kValidationDecisionKind);
                duplicate = true;
                continue;
            }
            seen.push_back(definition);
            sum += static_cast<double>(bytes::load_f32(c.data(), er::elapsed_duration.offset));
        }
        if (!IsHundred(sum)) ReportShapeOf(mc::kPercentage, d.key, kValidationDecisionKind);
    }
}

void CheckDecisionDefinitions(const ModelRun& run) {
    namespace dt = records::decision_table;
    namespace ct = records::choice_table;
    for (const FlowElement& d : run.elements) {
        if (d.kind != kValidationDecisionKind) continue;
        const std::vector<uint8_t> definition = RecordByKey(kValidationDecisionTable, d.definition);
        const std::string name = definition.empty() ? std::string() : StoredName(definition.data(), dt::name.offset, dt::name.width);
        const int32_t type = definition.empty() ? -1 : definition[dt::decision_class.offset];
        // A missing definition leaves the name empty, which NameMismatch already treats as a
        // mismatch. Otherwise both the name and the class must agree with the element.
        if (NameMismatch(name, d.record.data()) || type != bytes::load_i32(d.record.data(), er::function.offset))
            ReportShapeOf(mc::kRepository, d.key, kValidationDecisionKind);
        Records links;
        // The links that leave this decision, found by their source key.
        FindRecordsLocked(kValidationLinkTable, kValidationLinkSourceField, d.key, links);
        for (const std::vector<uint8_t>& link : links) {
            const std::vector<uint8_t> choice = RecordByKey(kValidationChoiceTable, bytes::load_i32(link.data(), cl::choice.offset));
            // The order of the tests matters: an empty choice record ends the expression before
            // its fields are read. The last two tests require the choice's decision to exist and
            // to be the one this element uses.
            const bool bad = choice.empty() || IsBlankName(StoredName(choice.data(), ct::name.offset, ct::name.width)) ||
                             RecordByKey(kValidationDecisionTable, bytes::load_i32(choice.data(), ct::decision.offset)).empty() ||
                             bytes::load_i32(choice.data(), ct::decision.offset) != d.definition;
            // The finding names the connector, whose object id is the link's key, and not the
            // decision.
            if (bad) ReportShapeOf(mc::kRepository, bytes::load_i32(link.data(), cl::key.offset), de::kConnectorKind);
        }
    }
}

// Goes through the elements once for each group of kinds, so the findings come out grouped:
// decisions, tasks and external processes, choices, processes, entities. Merging the loops would
// change the order of the list.
void CheckRepositoryDefinitions(const ModelRun& run) {
    CheckDecisionDefinitions(run);
    for (const FlowElement& t : run.elements) {
        if (t.kind != kValidationTaskKind && t.kind != kValidationExternalProcessKind) continue;
        if (NameMismatch(DefinitionName(kValidationTaskTable, t.definition, tt::name.offset, tt::name.width), t.record.data()))
            ReportShapeOf(mc::kTaskDefinition, t.key, t.kind);
    }
    for (const FlowElement& c : run.elements) {
        if (c.kind != kValidationChoiceKind) continue;
        namespace ct = records::choice_table;
        if (NameMismatch(DefinitionName(kValidationChoiceTable, c.definition, ct::name.offset, ct::name.width), c.record.data()))
            ReportShapeOf(mc::kRepository, c.key, c.kind);
    }
    for (const FlowElement& p : run.elements) {
        if (p.kind != kValidationProcessKind) continue;
        // Zeroed beforehand, so a name that is not filled in reads as empty and gives a finding.
        char name[300] = {};
        ReadProcessName(bytes::load_i32(p.record.data(), er::process.offset), name);
        if (name[0] == '\0') ReportShapeOf(mc::kRepository, p.key, p.kind);
    }
    for (const FlowElement& x : run.elements) {
        if (x.kind != kValidationEntityKind) continue;
        namespace ou = records::org_unit_table;
        // An entity refers to its organization unit by the unit field, not by the definition field
        // the other kinds use.
        const int32_t entity = bytes::load_i32(x.record.data(), er::unit.offset);
        if (NameMismatch(DefinitionName(kValidationOrgUnitTable, entity, ou::name.offset, ou::name.width), x.record.data()))
            ReportShapeOf(mc::kRepository, x.key, x.kind);
    }
}

void CheckGoToPairs(const ModelRun& run) {
    for (const FlowElement& g : run.elements) {
        if (g.kind != kValidationGoToKind) continue;
        const int32_t shape = FindElementOfObject(g.key & 0xFFFF, kValidationGoToKind);
        // A go-to without a shape cannot be named in a finding, so it is passed over.
        if (shape < 0) continue;
        bool needsOutgoing;
        // Incoming connectors are tested first: a go-to that is led into needs a partner that
        // leads on, and one with outgoing connectors alone needs a partner that is led into. One
        // with no connectors is skipped.
        if (ConnectorsOf(shape, false) > 0)
            needsOutgoing = true;
        else if (ConnectorsOf(shape, true) > 0)
            needsOutgoing = false;
        else
            continue;
        // A partner is another go-to with the same definition and the same rework value, whose
        // shape has a connector on the needed side. A partner without a shape does not count.
        const bool paired = std::any_of(run.elements.begin(), run.elements.end(), [&](const FlowElement& p) {
            if (p.kind != kValidationGoToKind || p.key == g.key || p.definition != g.definition ||
                p.record[er::rework.offset] != g.record[er::rework.offset])
                return false;
            const int32_t partner = FindElementOfObject(p.key & 0xFFFF, kValidationGoToKind);
            return partner >= 0 && ConnectorsOf(partner, needsOutgoing) > 0;
        });
        if (!paired) ReportShapeAt(mc::kGoTo, shape);
    }
}

}  // namespace

// One state for the whole program. The checks add to its `building` list through
// AddModelCheckFinding, and RunModelChecks empties it before and after, so two runs must not
// overlap.
ModelValidationState& ModelValidation() {
    static ModelValidationState state;
    return state;
}

void AddModelCheckFinding(int32_t findingKind, const uint8_t* element) {
    const int32_t id = ElementInt(element, de::kElementId);
    // A finding points to its shape by element id, so a shape without one cannot be listed.
    if (id == 0) return;
    std::vector<uint8_t>& b = ModelValidation().building;
    const size_t at = b.size();
    // Grows by one entry of zero bytes. The data pointer is fetched again for each store, since
    // growing may move the buffer.
    b.resize(at + mc::kEntryBytes);
    bytes::store_i32(b.data(), at + mc::kKindAt, findingKind);
    b[at + mc::kElementKindAt] = element[de::kKind];
    // The entry has 16 bits for the id; readers look the shape up by this shortened value.
    bytes::store_u16(b.data(), at + mc::kElementIdAt, static_cast<uint16_t>(id & 0xFFFF));
}

// Gives a movable block of entries that the caller must free, or null with a count of 0 when there
// are no findings or no memory. Null with kNotChecked means the run could not be prepared.
HGLOBAL RunModelChecks(const char* options, int32_t* count) {
    *count = 0;
    ModelRun run;
    if (PrepareModelRun(run) != 0) {
        *count = mc::kNotChecked;
        return 0;
    }
    std::vector<uint8_t>& building = ModelValidation().building;
    building.clear();
    // Options 1, 2 and 4 switch their checks on, so `options` must reach at least to index 4. The
    // percentage, definition and go-to checks run whatever the options say.
    if (options[1] == 'Y') CheckUndefinedItems();
    if (options[2] == 'Y') CheckStandAloneItems();
    if (options[4] == 'Y') CheckDisconnectedPaths(run);
    CheckDecisionPercentages(run);
    CheckRepositoryDefinitions(run);
    CheckGoToPairs(run);
    // Takes the findings out of the shared state; the clear that follows is needed because a
    // moved-from vector has no guaranteed content.
    const std::vector<uint8_t> found = std::move(building);
    building.clear();
    if (found.empty()) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, found.size());
    if (!block) return 0;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, found.data(), found.size());
        GlobalUnlock(block);
    }
    *count = static_cast<int32_t>(found.size() / mc::kEntryBytes);
    return block;
}

// Returns the key of a type-1 task definition with the given name, adding one if there is none, or
// 0 when a lock, the new key or the write fails.
int32_t FindOrCreateTaskDefinition(const char* name, int32_t /*kind*/) {
    // Adjust gives every element a type-1 definition, so a type-1 one of the name is what it reuses.
    constexpr uint8_t kCreatedType = 1;
    // Both indexes stay locked from the search to the add, so the two steps work under the same
    // locks.
    RepoTableLock byKey(kValidationTaskTable, 0);
    RepoTableLock byName(kValidationTaskTable, kValidationTaskNameField);
    if (byKey.failed() || byName.failed()) return 0;
    // The search value is a full field padded with zero bytes. A longer name is cut to one less
    // than the width, so a terminator remains, and the same bytes are stored below in a new
    // record.
    std::vector<uint8_t> stored(tt::name.width, 0);
    std::memcpy(stored.data(), name, strnlen(name, tt::name.width - 1));
    Records found;
    FindRecords(kValidationTaskTable, kValidationTaskNameField, stored.data(), found);
    for (const std::vector<uint8_t>& t : found) {
        // A definition of the same name but another type is passed over, and may end up beside a
        // new one.
        if (t[tt::kind.offset] != kCreatedType) continue;
        WriteRepoTableBack(kValidationTaskTable);
        return bytes::load_i32(t.data(), tt::key.offset);
    }
    records::RecordBuffer task(tt::size);
    const int32_t key = NextRepoKey(kValidationTaskTable);
    if (key == 0) return 0;
    task.set(tt::key, key);
    task.set(tt::kind, kCreatedType);
    std::memcpy(task.data() + tt::name.offset, stored.data(), tt::name.width);
    task.set(tt::elapsed_duration, 1.0f);
    task.set(tt::working_duration, 1.0f);
    const auto unit = static_cast<uint8_t>(OrgValues().durationUnit);
    task.set(tt::elapsed_unit, unit);
    task.set(tt::working_unit, unit);
    task.set(tt::is_new, 1);
    const int32_t classifications[] = {1, 4, 6, 0, 0};
    for (uint32_t n = 0; n < 5; ++n) task.set(tt::classification(n), classifications[n]);
    // The record is added in one write after all fields are set; on failure the result is 0 and
    // the table is not written back.
    if (WriteRepoRecord(repo_write::Add, kValidationTaskTable, task.data()) != 0) return 0;
    WriteRepoTableBack(kValidationTaskTable);
    return key;
}

// Goes from the element id of a shape to its object id, from there to the stored element record,
// and gives that record a definition matching its name. It returns without a word when a step
// finds nothing.
void AdjustTaskDefinition(int32_t elementId) {
    int32_t objectId = 0;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = std::max(array.lastConnector(), de::kFirstElement); i < array.count(); ++i) {
            if (ElementInt(array.at(i), de::kElementId) != elementId) continue;
            objectId = ElementObjectId(array.at(i));
            break;
        }
    }
    if (objectId == 0) return;
    Records found;
    if (!FindRecordsLocked(kValidationElementTable, 1, objectId, found) || found.empty()) return;
    std::vector<uint8_t>& e = found.front();
    const uint8_t kind = e[er::kind.offset];
    // Only tasks and external processes have their definition in the task table.
    if (kind != kValidationTaskKind && kind != kValidationExternalProcessKind) return;
    // One byte longer than the field and zeroed, so a name that fills the field still ends in a
    // terminator.
    char name[er::name.width + 1] = {};
    std::memcpy(name, e.data() + er::name.offset, er::name.width);
    const int32_t definition = FindOrCreateTaskDefinition(name, kind);
    // Without a definition the element keeps the one it had.
    if (definition == 0) return;
    // Changes this one field in the copy and writes the whole record back, so the other fields
    // keep the values just read.
    bytes::store_i32(e.data(), er::definition.offset, definition);
    WriteRepoRecordLocked(repo_write::Update, kValidationElementTable, e.data());
}
