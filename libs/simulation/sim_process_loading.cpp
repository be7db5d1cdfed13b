// Loading the processes of a simulation from the repository.
#include "libs/simulation/sim_process_loading.h"

#include "libs/simulation/case_process_tables.h"
#include "libs/simulation/element_factory.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_diagram_places.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_goto.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_loading.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_progress.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/diagramkit/slot_pool.h"
#include "shared/hostclient/host_table_step.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLoadElementTable = 15;
constexpr int32_t kLoadPhiUseTable = 16;
constexpr int32_t kLoadConnectorTable = 17;
constexpr int32_t kElementIndexField = 1;
constexpr uint8_t kMultipleInstanceKind = 16;

// Offsets of an element record (table 15), a phi-use record (16) and a connector record (17).
constexpr size_t kElementContainer = 0, kElementKey = 4, kElementName = 12, kElementNumberText = 248,
                 kElementKind = 350;
constexpr size_t kElementDefinition = 8, kElementUnit = 251, kElementRole = 255, kElementCalendar = 268, kElementInstance = 388;
constexpr size_t kElementCalls = 273;  // the process a sub-process (kind 4) expands
constexpr uint8_t kSubProcessKind = 4;
constexpr size_t kPhiUseKey = 0;
// Task values (table 18), resource assignments (table 21) and instance records (table 64).
constexpr int32_t kProbeWaveKey = 333;
constexpr int32_t kTaskValuesTable = 18, kAssignmentTable = 21, kInstanceTable = 64;
constexpr size_t kTaskValuesBytes = 58, kTaskValuesElement = 4;
constexpr size_t kAssignmentBytes = 47, kAssignmentElement = 4, kAssignmentActivity = 8, kAssignmentResource = 12,
                 kAssignmentUnits = 17, kAssignmentDuration = 21, kAssignmentDurationUnit = 25,
                 kAssignmentExclusive = 27;
constexpr size_t kInstanceBytes = 56, kInstanceText = 8, kInstanceTextBytes = 48;
constexpr size_t kLinkPhiUse = 4, kLinkSource = 12, kLinkTarget = 20, kLinkOtherEnd = 28, kLinkLeftOut = 132;

// Tables that loading keeps available while it runs (request 103), released after it (112).
constexpr int32_t kLoadingTables[] = {51, 4, 7, 47, 5};
// Every table made available is released again, 47 and 5 too, so that none stays held once the view
// is gone.
constexpr int32_t kReleasedTables[] = {51, 4, 7, 47, 5};
constexpr int32_t kLoadCalendarTable = 9;
constexpr int32_t kMakeAvailable = 103;
constexpr int32_t kRelease = 112;

// A zeroed element record with the key, a blank-padded name, the number text "00" and the kind.
ElementRecord NodeRecord(int32_t key, const char* name, uint8_t kind) {
    ElementRecord r{};
    bytes::store_i32(r.data(), kElementKey, key);
    std::memset(r.data() + kElementName, ' ', 36);
    std::memcpy(r.data() + kElementName, name, std::strlen(name));
    std::memcpy(r.data() + kElementNumberText, "00", 2);
    r[kElementKind] = kind;
    return r;
}

CSimElement* ChildWithKey(const CSimProcess* process, int32_t key) {
    for (CSimElement* child : process->children)
        if (child->key() == key && child != process->initialTask && child != process->finalTask) return child;
    return nullptr;
}

bool IsMultipleInstance(const std::vector<ElementRecord>& records, int32_t key) {
    return std::any_of(records.begin(), records.end(), [key](const ElementRecord& r) {
        return bytes::load_i32(r.data(), kElementKey) == key && r[kElementKind] == kMultipleInstanceKind;
    });
}

// The phi of the connector: its phi use, taken as it is by the first connector and as a copy under
// a new key by every further one.
CSimPhi* ConnectorPhi(CSimProcess* process, int32_t phiUseKey, std::vector<CSimPhi*>& taken, int32_t& nextKey) {
    if (phiUseKey == 0) return nullptr;
    for (auto& phi : process->phis) {
        if (bytes::load_i32(phi->record.data(), kPhiUseKey) != phiUseKey) continue;
        if (std::find(taken.begin(), taken.end(), phi.get()) == taken.end()) {
            taken.push_back(phi.get());
            return phi.get();
        }
        std::unique_ptr<CSimPhi> copy = phi->Copy();
        copy->copyFlag = 0;
        bytes::store_i32(copy->record.data(), kPhiUseKey, nextKey++);
        CSimPhi* made = copy.get();
        process->phis.push_back(std::move(copy));
        taken.push_back(made);
        return made;
    }
    return nullptr;
}

// Joins the element to an expansion node with a connector that has no record of its own.
CSimLink* AddNodeLink(CSimProcess* process, CSimElement* source, CSimElement* target, int32_t number) {
    CSimLink* link = MakeSimLink(process->view(), source, target, nullptr);
    if (link == nullptr) return nullptr;
    link->addedByExpansion = true;
    link->value = number;
    process->connectors.push_back(link);
    return link;
}

void LoadConnectors(CSimProcess* process, const std::vector<ElementRecord>& elementRecords) {
    CSimulationView* view = process->view();
    std::vector<std::vector<uint8_t>> records;
    WalkHostTable(view->host, kLoadConnectorTable, 0, static_cast<int32_t>(kConnectorRecordBytes),
                  [&](const uint8_t* r) { records.emplace_back(r, r + kConnectorRecordBytes); });
    std::vector<CSimPhi*> taken;
    int32_t nextPhiKey = 1;
    for (auto& phi : process->phis)
        nextPhiKey = std::max(nextPhiKey, bytes::load_i32(phi->record.data(), kPhiUseKey) + 1);
    // Connectors into a Go To come last, once every other connector is in place.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& r : records) {
            CSimElement* target = ChildWithKey(process, bytes::load_i32(r.data(), kLinkTarget));
            const bool intoGoTo = target != nullptr && target->TypeId() == sim_type::GoTo;
            if (intoGoTo != (pass == 1)) continue;
            if (r[kLinkLeftOut] != 0) continue;
            if (IsMultipleInstance(elementRecords, bytes::load_i32(r.data(), kLinkSource)) ||
                IsMultipleInstance(elementRecords, bytes::load_i32(r.data(), kLinkOtherEnd)))
                continue;
            CSimElement* source = ChildWithKey(process, bytes::load_i32(r.data(), kLinkSource));
            if (source == nullptr) source = process->initialTask;
            if (target == nullptr) target = process->finalTask;
            CSimPhi* phi = ConnectorPhi(process, bytes::load_i32(r.data(), kLinkPhiUse), taken, nextPhiKey);
            CSimLink* link = MakeSimLink(view, source, target, r.data());
            if (link == nullptr) continue;
            link->phi = phi;
            process->connectors.push_back(link);
        }
    }
}

// Elements without predecessors follow the Initial Task and those without successors lead to the
// Final Task; a Go To without predecessors is a Go To target, one without successors a Go To.
void JoinToExpansionNodes(CSimProcess* process) {
    CSimulationView* view = process->view();
    int32_t number = 0;
    for (CSimLink* link : process->connectors) number = std::max(number, link->value);
    const std::vector<CSimElement*> children = process->children;
    for (CSimElement* child : children) {
        if (child == process->initialTask || child == process->finalTask) continue;
        const bool isGoTo = child->TypeId() == sim_type::GoTo;
        if (child->IncomingCount() == 0) {
            if (isGoTo) {
                auto* goTo = static_cast<CSimGoTo*>(child);
                goTo->role = 1;
                view->goTos.push_back(goTo);
                continue;
            }
            AddNodeLink(process, process->initialTask, child, ++number);
        }
        if (child->OutgoingCount() == 0) {
            if (isGoTo) {
                auto* goTo = static_cast<CSimGoTo*>(child);
                goTo->role = 0;
                view->goTos.push_back(goTo);
            }
            CSimLink* link = AddNodeLink(process, child, process->finalTask, ++number);
            if (child->TypeId() == sim_type::Process) static_cast<CSimProcess*>(child)->finalTaskLink = link;
        }
    }
    // An expansion with nothing inside joins its two nodes: what enters it leaves at once.
    if (process->initialTask != nullptr && process->finalTask != nullptr && process->initialTask->OutgoingCount() == 0)
        AddNodeLink(process, process->initialTask, process->finalTask, ++number);
}

// A connector like `like` (its record, target key and lag) from `from` to `to`, carrying a copy of
// `phi` that the process owns, numbered after the process's last connector.
CSimLink* AddSplitConnector(CSimProcess* process, CSimLink* like, CSimElement* from, CSimElement* to, CSimPhi* phi) {
    std::array<uint8_t, kConnectorRecordBytes> record{};
    std::memcpy(record.data(), like->connectorRecord.data(), like->connectorRecord.size());
    record[kConnectorRecordBytes - 1] = like->recordTail;
    CSimLink* link = MakeSimLink(process->view(), from, to, like->hasRecord ? record.data() : nullptr);
    if (link == nullptr) return nullptr;
    link->targetKey = like->targetKey;
    link->lag = like->lag;
    link->lagUnit = like->lagUnit;
    link->lagCalendar = like->lagCalendar;
    int32_t number = 0;
    for (CSimLink* l : process->connectors) number = std::max(number, l->value);
    link->value = number + 1;
    if (phi != nullptr) {
        std::unique_ptr<CSimPhi> copy = phi->Copy();
        copy->copyFlag = 0;
        link->phi = copy.get();
        process->phis.push_back(std::move(copy));
    }
    process->connectors.push_back(link);
    return link;
}

// Splits a decision's connectors without phi by the phis that flow through it: an incoming one gets,
// from its source, a connector per phi that leaves the decision without coming in (its copy marked
// with the phi's out-marker); an outgoing one gets, to its target, a connector per phi that comes
// in. A connector split so is replaced; one coming from a Choice is split from the source of the
// Choice's first input; one going to a Choice is left as it is. Whether anything was split.
bool SplitDecisionPhis(CSimProcess* process, CSimDecision* d) {
    bool split = false;
    std::vector<CSimLink*> incoming, outgoing;
    for (int32_t i = 0; i < d->IncomingCount(); ++i)
        if (CSimLink* l = d->IncomingLink(i)) incoming.push_back(l);
    for (int32_t i = 0; i < d->OutgoingCount(); ++i)
        if (CSimLink* l = d->OutgoingLink(i)) outgoing.push_back(l);
    for (CSimLink* in : incoming) {
        CSimElement* source = in->sourceElement();
        if (in->phi != nullptr || in->replacedBySplit) continue;
        // A Choice passes on what its first input brings: the split connectors come from that source.
        if (IsChoice(source)) {
            CSimLink* first = source->IncomingCount() > 0 ? source->IncomingLink(0) : nullptr;
            source = first != nullptr ? first->sourceElement() : nullptr;
            if (source == nullptr) continue;
        }
        bool made = false;
        for (CSimLink* out : outgoing) {
            if (out->phi == nullptr || out->phi->inMarker != 0) continue;
            bool carried = false;
            for (int32_t i = 0; i < d->IncomingCount() && !carried; ++i) {
                CSimLink* other = d->IncomingLink(i);
                carried = other != nullptr && other->sourceElement() == source && other->targetKey == in->targetKey &&
                          other->phi != nullptr && EqualPhis(other->phi, out->phi);
            }
            if (carried) continue;
            if (CSimLink* link = AddSplitConnector(process, in, source, d, out->phi)) {
                link->phi->outMarker = out->phi->outMarker;
                made = true;
            }
        }
        if (made) in->replacedBySplit = split = true;
    }
    for (CSimLink* out : outgoing) {
        CSimElement* target = out->targetElement();
        if (out->phi != nullptr || out->replacedBySplit || IsChoice(target)) continue;
        bool made = false;
        for (CSimLink* in : incoming) {
            if (in->phi == nullptr || in->phi->outMarker != 0 || IsChoice(in->sourceElement())) continue;
            bool carried = false;
            for (int32_t i = 0; i < d->OutgoingCount() && !carried; ++i) {
                CSimLink* other = d->OutgoingLink(i);
                carried = other != nullptr && other->targetElement() == target && other->targetKey == out->targetKey &&
                          other->phi != nullptr && EqualPhis(other->phi, in->phi);
            }
            if (carried) continue;
            if (AddSplitConnector(process, out, d, target, in->phi) != nullptr) made = true;
        }
        if (made) out->replacedBySplit = split = true;
    }
    return split;
}

// A decision that is not a yes/no one takes what feeds a Choice before it straight: each connector
// into the Choice gets a copy (its phi copied with its markers) running into the decision, and the
// Choice's connector is replaced.
void BypassChoices(CSimProcess* process, CSimDecision* d) {
    if (d->IsYesNo()) return;
    std::vector<CSimLink*> incoming;
    for (int32_t i = 0; i < d->IncomingCount(); ++i)
        if (CSimLink* l = d->IncomingLink(i)) incoming.push_back(l);
    for (CSimLink* in : incoming) {
        CSimElement* choice = in->sourceElement();
        if (!IsChoice(choice) || in->replacedBySplit) continue;
        std::vector<CSimLink*> feeds;
        for (int32_t i = 0; i < choice->IncomingCount(); ++i)
            if (CSimLink* l = choice->IncomingLink(i)) feeds.push_back(l);
        bool made = false;
        for (CSimLink* feed : feeds)
            made = AddSplitConnector(process, feed, feed->sourceElement(), d, feed->phi) != nullptr || made;
        if (made) in->replacedBySplit = true;
    }
}

// Every decision numbers its phi markers; as long as one splits a connector by phi, all number them
// again and look once more (a split makes the phis it copied meet, so a second round splits nothing).
void SplitDecisionsByPhi(CSimProcess* process) {
    std::vector<CSimDecision*> decisions;
    for (CSimElement* child : process->children)
        if (child->TypeId() == sim_type::Decision) decisions.push_back(static_cast<CSimDecision*>(child));
    for (CSimDecision* d : decisions) BypassChoices(process, d);
    for (int round = 0; round < 8; ++round) {
        for (CSimDecision* d : decisions) MarkDecisionPhis(d);
        bool split = false;
        for (CSimDecision* d : decisions) split = SplitDecisionPhis(process, d) || split;
        if (!split) return;
    }
}

// Resource requirements: each task-values record (table 18) of a child gives the child its activity
// data; each resource assignment (table 21) of that child and record a requirement on the resource's
// availability entry for the child's organisation unit, assignments to one entry adding their units.
void LoadRequirements(CSimProcess* process) {
    CSimulationView* view = process->view();
    // Neither table need be loaded while the process is open: the walk makes each available for its read.
    std::vector<std::array<uint8_t, kTaskValuesBytes>> activities;
    WalkHostTable(view->host, kTaskValuesTable, 0, static_cast<int32_t>(kTaskValuesBytes), [&](const uint8_t* r) {
        activities.emplace_back();
        std::memcpy(activities.back().data(), r, kTaskValuesBytes);
    });
    std::vector<std::array<uint8_t, kAssignmentBytes>> assignments;
    WalkHostTable(view->host, kAssignmentTable, 0, static_cast<int32_t>(kAssignmentBytes), [&](const uint8_t* r) {
        assignments.emplace_back();
        std::memcpy(assignments.back().data(), r, kAssignmentBytes);
    });
    for (const auto& activity : activities) {
        CSimElement* child = ChildWithKey(process, bytes::load_i32(activity.data(), kTaskValuesElement));
        if (child == nullptr) continue;
        std::memcpy(child->activityData.data(), activity.data(), kTaskValuesBytes);
        const int32_t activityKey = bytes::load_i32(activity.data(), 0);
        const int32_t unitKey = bytes::load_i32(child->record.data(), kElementUnit);
        for (const auto& a : assignments) {
            if (bytes::load_i32(a.data(), kAssignmentElement) != child->key() ||
                bytes::load_i32(a.data(), kAssignmentActivity) != activityKey)
                continue;
            const int32_t resourceKey = bytes::load_i32(a.data(), kAssignmentResource);
            SimResource* resource = nullptr;
            for (auto& r : view->resources)
                if (r->key == resourceKey) resource = r.get();
            if (resource == nullptr) continue;
            if (resourceKey == bytes::load_i32(child->record.data(), kElementRole)) child->mainResourceName = resource->name;
            SimAvailability* entry = resource->Entry(unitKey);
            const float units = bytes::load_f32(a.data(), kAssignmentUnits);
            const bool exclusive = a[kAssignmentExclusive] != 0;
            auto same = std::find_if(child->requirements.begin(), child->requirements.end(),
                                     [entry](const SimRequirement* q) { return q->availability == entry; });
            if (same != child->requirements.end()) {
                (*same)->units += units;
                if (exclusive) (*same)->exclusive = 1;
            } else {
                auto q = std::make_unique<SimRequirement>();
                q->element = child;
                q->availability = entry;
                q->units = units;
                q->duration = bytes::load_f32(a.data(), kAssignmentDuration);
                q->durationUnit = a[kAssignmentDurationUnit];
                q->exclusive = exclusive ? 1 : 0;
                q->calendar = resource->calendar;
                q->resourceKey = resourceKey;
                q->resourceKind = resource->kind;
                child->requirements.push_back(q.get());
                view->requirements.push_back(std::move(q));
            }
            entry->used = true;
        }
    }
}

// Instance counts: an element naming an instance record (table 64) takes its count as its instance
// count and duration factor; a process element repeats its expansion one time fewer than that.
void LoadInstanceCounts(CSimProcess* process, const std::vector<ElementRecord>& records) {
    CSimulationView* view = process->view();
    std::vector<std::pair<int32_t, int32_t>> counts;
    WalkHostTable(view->host, kInstanceTable, 0, static_cast<int32_t>(kInstanceBytes), [&](const uint8_t* r) {
        counts.emplace_back(bytes::load_i32(r, 0), std::atoi(bytes::load_trimmed(r, kInstanceText, kInstanceTextBytes).c_str()));
    });
    for (const ElementRecord& r : records) {
        const int32_t instanceKey = bytes::load_i32(r.data(), kElementInstance);
        if (instanceKey <= 0) continue;
        CSimElement* child = ChildWithKey(process, bytes::load_i32(r.data(), kElementKey));
        if (child == nullptr) continue;
        for (const auto& [key, count] : counts) {
            if (key != instanceKey) continue;
            child->instanceCount = count;
            child->durationFactor = static_cast<float>(count);
            if (child->TypeId() == sim_type::Process && child->instanceCount > 0) --child->instanceCount;
        }
    }
}

// The Initial and Final Task of an expansion, numbered after its largest element key.
void MakeExpansionNodes(CSimProcess* process, int32_t largestKey) {
    CSimulationView* view = process->view();
    process->initialTask = view->AdoptElement(
        new CSimInitialTask(view, nullptr, NodeRecord(largestKey + 1, "Initial Task", 1), process));
    process->finalTask =
        view->AdoptElement(new CSimFinalTask(view, nullptr, NodeRecord(largestKey + 2, "Final Task", 1), process));
    process->children.push_back(process->initialTask);
    process->children.push_back(process->finalTask);
}

int32_t LoadCurrentProcess(CSimProcess* process) {
    CSimulationView* view = process->view();
    // The instance records are read twice (counts, kept rows): a table without its index is made
    // available once for both and released after.
    const HostTableStep instances(view->host, kInstanceTable, 0);
    std::vector<ElementRecord> records;
    WalkHostTable(view->host, kLoadElementTable, kElementIndexField, static_cast<int32_t>(kElementRecordBytes),
                  [&](const uint8_t* r) {
                      records.emplace_back();
                      std::memcpy(records.back().data(), r, kElementRecordBytes);
                  });
    int32_t largestKey = 0;
    for (const ElementRecord& r : records) {
        if (bytes::load_i32(r.data(), kElementContainer) != 0) continue;
        largestKey = std::max(largestKey, bytes::load_i32(r.data(), kElementKey));
        CSimElement* element = view->AdoptElement(MakeSimElement(view, process, r));
        if (element == nullptr) {
            // A sub-process never given a process has nothing to expand: the run says it leaves it out.
            if (r[kElementKind] == kSubProcessKind && bytes::load_i32(r.data(), kElementCalls) < 1)
                view->subProcessesLeftOut.push_back(ElementDisplayName(r));
            continue;
        }
        element->durationFactor = 1;
        if (const int32_t calendarKey = bytes::load_i32(r.data(), kElementCalendar); calendarKey > 0)
            element->calendar = view->Calendar(calendarKey);
        process->children.push_back(element);
    }
    MakeExpansionNodes(process, largestKey);
    WalkHostTable(view->host, kLoadPhiUseTable, 0, static_cast<int32_t>(kPhiUseRecordBytes), [&](const uint8_t* r) {
        process->phis.push_back(std::make_unique<CSimPhi>(view, view->phiShape, r, process));
        CSimPhi* phi = process->phis.back().get();
        phi->picture = view->PhiPicture(bytes::load_i32(r, records::phi_use_record::phi_type.offset));
        // Its picture draws it where the display settings do not give every phi the phi shape.
        if (CKitShape* pictured = view->PhiPictureShape(phi->picture)) phi->SetShape(pictured);
    });
    LoadConnectors(process, records);
    JoinToExpansionNodes(process);
    SplitDecisionsByPhi(process);
    LoadInstanceCounts(process, records);
    KeepCaseTables(process);
    LoadRequirements(process);
    process->elementCount = static_cast<int32_t>(process->children.size());
    return 0;
}

// Decisions of one decision key share the branch of the first of them in process order.
void JoinDecisionGroups(CSimulationView* view) {
    std::vector<CSimDecision*> all;
    for (CSimProcess* process : view->processes)
        for (CSimElement* child : process->children)
            if (child->TypeId() == sim_type::Decision) all.push_back(static_cast<CSimDecision*>(child));
    for (size_t i = 0; i < all.size(); ++i) {
        const int32_t key = bytes::load_i32(all[i]->record.data(), kElementDefinition);
        if (key == 0) continue;
        for (size_t j = 0; j < i; ++j) {
            if (bytes::load_i32(all[j]->record.data(), kElementDefinition) != key) continue;
            JoinDecisionGroup(all[i], all[j]->GroupRoot());
            break;
        }
    }
}


// Each Go To probes the targets of its process with its target text; those that answer become its
// partners.
void PairGoTos(CSimulationView* view) {
    if (view->goTos.empty() || view->processes.empty()) return;
    FindGoToCandidates(view);
    // A probe wave from the start first, so that the joins on a loop's way wait only for the probe.
    if (CSimElement* start = view->processes.front()->initialTask) {
        view->StartVisitedList();
        SimMessage wave{nullptr, start->EnsureJobStateRecord(kProbeWaveKey), sim_kind::ProbeGoTo, 0, SimMessageData{}};
        start->HandleMessage(wave);
        view->RunPendingMessages(9);
        view->EndVisitedList();
    }
    const std::vector<CSimGoTo*> goTos = view->goTos;
    for (CSimGoTo* goTo : goTos)
        if (goTo->role == 0) PairGoTo(goTo);
}

// A message of the loading to every process element, first to last or last to first.
void TellProcesses(CSimulationView* view, int32_t kind, int32_t value, bool lastFirst) {
    const std::vector<CSimProcess*> processes = view->processes;
    for (size_t n = 0; n < processes.size(); ++n) {
        CSimProcess* process = processes[lastFirst ? processes.size() - 1 - n : n];
        JobStateRecord context(kind);
        SimMessage message{nullptr, &context, kind, value, SimMessageData{}};
        process->HandleMessage(message);
    }
}

}  // namespace

void MarkDecisionPhis(CSimDecision* decision) {
    uint8_t number = 0;
    std::vector<CSimPhi*> marked;
    auto markOf = [&](CSimPhi* phi) -> uint8_t {
        for (CSimPhi* m : marked)
            if (EqualPhis(m, phi)) return m->outMarker != 0 ? m->outMarker : m->inMarker;
        return 0;
    };
    for (int32_t i = 0; i < decision->OutgoingCount(); ++i) {
        CSimLink* link = decision->OutgoingLink(i);
        if (link == nullptr || link->phi == nullptr) continue;
        const uint8_t known = markOf(link->phi);
        link->phi->outMarker = known != 0 ? known : ++number;
        marked.push_back(link->phi);
    }
    for (int32_t i = 0; i < decision->IncomingCount(); ++i) {
        CSimLink* in = decision->IncomingLink(i);
        if (in == nullptr || in->phi == nullptr) continue;
        in->phi->inMarker = ++number;
        for (int32_t o = 0; o < decision->OutgoingCount(); ++o) {
            CSimLink* out = decision->OutgoingLink(o);
            if (out != nullptr && out->phi != nullptr && EqualPhis(out->phi, in->phi)) out->phi->inMarker = in->phi->inMarker;
        }
    }
}

int32_t LoadProcessExpansion(CSimProcess* process) {
    if (process == nullptr || process->view() == nullptr) return 1;
    const HostServiceClient& host = process->view()->host;
    // The top process is the current one; a called process is opened (when it is not open yet)
    // and made current while its tables are read.
    if (process->owningProcess() == nullptr) return LoadCurrentProcess(process);
    const int32_t noted = host.workspaceProcessId();
    const int32_t opened = host.openProcess(process->processId);
    if (opened != 0 && opened != 10) {
        // Nothing to expand (a process named and never saved): the expansion is empty, so that
        // jobs and waves pass through it as through a process without elements, and the run says
        // it leaves the sub-process out.
        MakeExpansionNodes(process, 0);
        JoinToExpansionNodes(process);
        process->view()->subProcessesLeftOut.push_back(process->displayName);
        return 1;
    }
    process->openedHere = opened == 0 ? 1 : 0;
    host.selectProcess(process->processId);
    const int32_t status = LoadCurrentProcess(process);
    if (process->openedHere) host.closeProcess(process->processId);
    host.selectProcess(noted);
    return status;
}

int32_t LoadAndExpandProcess(CSimulationView* view) {
    if (view == nullptr) return 0;
    view->recursion = false;
    view->subProcessesLeftOut.clear();
    for (int32_t table : kLoadingTables) view->RepositoryRequest(kMakeAvailable, table, 0, 0, 0);
    const SimBaseCurrency currency = LoadBaseCurrency(view);
    view->currencySign = currency.sign;
    view->currencyRate = currency.rate;
    LoadSimResources(view, currency);

    ElementRecord main = NodeRecord(0, "Main Pat", 4);
    bytes::store_i32(main.data(), 268, 1);
    bytes::store_i32(main.data(), 273, view->host.workspaceProcessId());
    std::memcpy(main.data() + 277, "Main", 4);
    auto* top = static_cast<CSimProcess*>(view->AdoptElement(MakeSimElement(view, nullptr, main)));
    // Every process element joins the view's list when it is made, so the list grows while it is
    // loaded.
    // While loading, the windows take no input and the progress cannot be closed.
    OpenSimProgress(view, sim_progress::LoadingElements);
    GreySimProgressClose(view);
    view->enableWindows(false);
    ShowSimProgress(view, 0, "Load Process 1 of 1 processes");
    char detail[80];
    int32_t elements = 0;
    for (size_t i = 0; i < view->processes.size(); ++i) {
        LoadProcessExpansion(view->processes[i]);
        elements += static_cast<int32_t>(view->processes[i]->children.size());
        const auto count = static_cast<unsigned>(view->processes.size());
        std::snprintf(detail, sizeof detail, "Load Process %u  of %u processes", static_cast<unsigned>(i + 1), count);
        ShowSimProgress(view, static_cast<float>(i + 1) / static_cast<float>(count), detail);
    }
    ShowRecursionMessage(view);
    // The waves below pass through the sub-processes by their ports. Inner processes come later in
    // the list and go first: a pass-through they make starts at their owner's Initial Task, which the
    // owner's ports then take in.
    for (size_t i = view->processes.size(); i-- > 1;) view->processes[i]->BuildPorts();
    DropUnusedResources(view);
    JoinDecisionGroups(view);
    SetSimProgressStage(view, "Mapping Phis", static_cast<int32_t>(view->processes.size()));
    for (size_t i = view->processes.size(); i-- > 0;) {
        for (CSimElement* child : view->processes[i]->children)
            if (child->TypeId() == sim_type::Decision) static_cast<CSimDecision*>(child)->BuildBranchTable();
        SimProgressStep(view, 0);
    }
    TellProcesses(view, sim_kind::NumberPhiMarkers, sim_kind::NumberPhiMarkers, true);
    const auto goTos = static_cast<unsigned>(view->goTos.size());
    SetSimProgressStage(view, "Tracing goto's", static_cast<int32_t>(goTos));
    for (unsigned i = 0; i < goTos; ++i) {
        std::snprintf(detail, sizeof detail, "Trace node no %u of %u nodes", i + 1, goTos);
        ShowSimProgress(view, static_cast<float>(i + 1) / static_cast<float>(goTos), detail);
    }
    PairGoTos(view);
    SetSimProgressStage(view, "Expand  Activities", elements);
    for (int32_t i = 0; i < elements; ++i) SimProgressStep(view, 1);
    TellProcesses(view, sim_kind::AssignBranches, 0, false);

    // One failed release does not keep the others held.
    for (int32_t table : kReleasedTables) view->RepositoryRequest(kRelease, table, 0, 0, 0);
    view->RepositoryRequest(kRelease, kLoadCalendarTable, 0, 0, 0);
    TellProcesses(view, sim_kind::Renumber, 1, false);
    if (top == nullptr) {
        CloseSimProgress(view);
        view->enableWindows(true);
        return 0;
    }
    // Elements take the places of their shapes in the drawn diagram where the host has one.
    PlaceFromProcessDiagram(top);
    if (!view->subProcessesLeftOut.empty()) {
        std::string names;
        for (const std::string& name : view->subProcessesLeftOut) names += (names.empty() ? "" : ", ") + name;
        if (!view->leftOutText.empty()) view->leftOutText += " ";
        view->leftOutText += "These sub-processes have no process of their own, so the simulation leaves them out: " +
                             names + ". Choose a process for each in its dialog to simulate it.";
    }
    CKitGrid* expanded = view->expandedDiagram.get();
    if (view->processes.size() == 1) {
        // Laid out and routed, shown; a click at the pane's corner lets the pane take the mouse.
        LayOutExpandedDiagram(view);
        view->ShowDiagram(expanded);
        CloseSimProgress(view);
        view->enableWindows(true);
        if (HWND pane = view->pane != nullptr ? view->pane->window : 0) {
            PostMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            PostMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        }
        return 0;
    }
    // With sub-processes the main process's own diagram goes to the auto-arrange program first,
    // then the expanded diagram; both are untangled under the progress window's last stage.
    PlaceExpandedDiagram(view);
    view->ShowDiagram(expanded);
    SetSimProgressStage(view, "Arrange Elements", expanded != nullptr && expanded->nodes() ? expanded->nodes()->count() : 0);
    CKitGrid* own = top->ownGrid.get();
    for (CKitGrid* grid : {expanded, own}) {
        if (grid == nullptr) continue;
        grid->UntangleLinks();
        grid->RouteAllLinks();
    }
    CloseSimProgress(view);
    view->enableWindows(true);
    if (own != nullptr) RelinkElements(own);
    view->layoutMode = 3;
    view->ToolCommand(3259);
    return 0;
}

void LayOutExpandedDiagram(CSimulationView* view) {
    if (!PlaceExpandedDiagram(view)) return;
    view->expandedDiagram->UntangleLinks();
    view->expandedDiagram->RouteAllLinks();
}

bool PlaceExpandedDiagram(CSimulationView* view) {
    CSimProcess* top = view->processes.empty() ? nullptr : view->processes.front();
    CSimElement* initial = top != nullptr ? top->initialTask : nullptr;
    if (initial == nullptr || view->expandedDiagram == nullptr) return false;
    // Kind 22 marks the paths, kind 23 places every element and phi on them into the diagram. Each
    // wave starts at the Go To targets too: nothing leads into them, and an element that a loop joins
    // waits for its input from the target.
    for (const int32_t kind : {sim_kind::MarkExpansion, sim_kind::LayOutExpansion}) {
        std::vector<CSimElement*> starts{initial};
        for (CSimGoTo* goTo : view->goTos)
            if (goTo->role == 1) starts.push_back(goTo);
        for (CSimElement* start : starts) {
            SimMessage message{nullptr, start->EnsureJobStateRecord(kind), kind, sim_status::Reached, SimMessageData{}};
            start->HandleMessage(message);
        }
        view->RunPendingMessages(9);
    }
    for (const auto& element : view->elements) element->DeleteJobStateRecords();
    return true;
}
