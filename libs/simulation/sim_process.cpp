// The process element's part in the waves, and the Initial and Final Task of an expansion.
#include "libs/simulation/sim_process.h"

#include "libs/simulation/sim_diagrams.h"
#include "libs/simulation/sim_goto.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process_loading.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/process_records.h"

#include <algorithm>

namespace {

namespace process_rec = records::element_record;

constexpr int32_t kCaseStatusOfYesNoBranch = 2;

bool ReachedStatus(int32_t s) { return s == sim_status::Reached || s == sim_status::ReachedSecond; }

// A phi's state names a choice record (table 47): its key, then its name of up to 35 characters.
constexpr int32_t kStateChoiceTable = 47;
constexpr size_t kStateOfPhiUse = 62, kStateChoiceName = 4, kStateChoiceNameBytes = 35;

}  // namespace

// Registers itself with the view; the destructor takes it out again, so the view must outlive its
// processes.
CSimProcess::CSimProcess(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
    : CSimElement(view, shape, record, owner, sim_type::Process), processId(bytes::load_i32(record.data(), process_rec::process.offset)) {
    if (view != nullptr) view->processes.push_back(this);
}

CSimProcess::~CSimProcess() {
    if (view() != nullptr) {
        auto& list = view()->processes;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // The view's current process is a plain pointer and would dangle if it still named this
        // one.
        if (view()->currentProcess == this) view()->currentProcess = nullptr;
    }
}

// From the stepped pause on, ports narrow to a band, and the two sides lie 0.03 apart (0.5 and
// 0.53) so that their lines do not fall on each other.
KitExtent CSimProcess::PortExtent(CKitLinkElement*, int32_t side) {
    if (view() != nullptr && view()->runState >= sim_run_state::SteppedPause)
        return KitExtent{0, side == 0 ? 0.5f : 0.53f, 0.7f, 0.1f};
    return Extent();
}

// The grid belongs to the view; callers get it just while this process's expansion is shown, else
// null.
CKitGrid* CSimProcess::ExpandedGrid() {
    return expansionShown && view() != nullptr ? view()->expandedDiagram.get() : nullptr;
}

// Starts at this process and climbs through its owners to the nearest one with a grid of its own,
// so a nested process without a grid uses that of the process around it. Null when none has one.
CKitGrid* CSimProcess::MainLayoutGrid() {
    for (CSimProcess* p = this; p != nullptr; p = p->owningProcess())
        if (p->ownGrid != nullptr) return p->ownGrid.get();
    return nullptr;
}

// Over a link just the two expansion kinds are taken; waves of other kinds start here through
// HandleMessage.
bool CSimInitialTask::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) {
    if (message.kind != sim_kind::MarkExpansion && message.kind != sim_kind::LayOutExpansion) return false;
    return CSimElement::ReceiveMessage(message, link, data);
}

bool CSimInitialTask::HandleMessage(SimMessage& message) {
    switch (message.kind) {
    case sim_kind::MarkExpansion:
    case sim_kind::RearmLoop:
    case sim_kind::RearmLoopStart:
        message.sender = this;
        SendToSuccessors(message);
        return false;
    case sim_kind::LayOutExpansion:
        if (owningProcess() == nullptr || !owningProcess()->expansionShown) return false;
        for (int32_t i = 0; i < OutgoingCount(); ++i) {
            CSimLink* link = OutgoingLink(i);
            // Links with case status 2 stay unmarked, yet the wave below still goes along them.
            if (link != nullptr && link->caseStatus != kCaseStatusOfYesNoBranch) MarkLinkInExpansion(link, this, link->phi);
        }
        message.status = sim_status::Reached;
        message.sender = this;
        SendToSuccessors(message);
        return false;
    case sim_kind::ShowCase:
    case sim_kind::WriteCase: {
        // The wave's context is one of the records that go; a fresh one for the key carries it on.
        const int32_t k = message.context != nullptr ? message.context->key : 0;
        DeleteJobStateRecords();
        shownCount = 0;
        message.context = EnsureJobStateRecord(k);
        message.status = sim_status::Reached;
        // No sender, as for the first message of a wave: the elements reached next have no
        // predecessor in the case.
        message.sender = nullptr;
        SendToSuccessors(message);
        return false;
    }
    case sim_kind::ProbeGoTo:
        // Cleared before the wave goes out, so that an origin left by an earlier probe is not
        // taken for this one's.
        view()->probeOrigin = nullptr;
        SendToSuccessors(message);
        return false;
    default: return CSimElement::HandleMessage(message);
    }
}

// Sends along each outgoing link first. For kinds above LayOutExpansion (23), and when this task
// starts the view's current process, the wave then also starts at the go-tos that no link leads
// to.
void CSimInitialTask::SendToSuccessors(SimMessage& message) {
    // Copied because message goes to the receivers by reference; each link is to get the data as
    // it was at the start.
    const SimMessageData data = message.data;
    // For these kinds the receiver gets the link's own value, and no choice list or phi from the
    // message.
    const bool valueData = message.kind == sim_kind::LayOutExpansion || message.kind == sim_kind::ShowCase ||
                           message.kind == sim_kind::WriteCase;
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        link->Deliver(message, valueData ? SimMessageData{nullptr, nullptr, link->value} : data);
    }
    CSimulationView* v = view();
    if (message.kind <= sim_kind::LayOutExpansion || v->currentProcess == nullptr || v->currentProcess->initialTask != this)
        return;
    const int32_t status = message.status;
    // Nothing arrives at these go-tos over a link. Without a message from them, an element behind
    // one could keep an empty input, and its join would stay open (JoinInputs gives 0). The weak
    // bypass fills that input without claiming that the go-to was reached.
    for (CSimGoTo* target : v->goTos) {
        if (target->role != 1 || target->IncomingCount() != 0) continue;
        // A copy for each go-to, so that the weak status does not carry over into the caller's
        // message.
        SimMessage weak = message;
        weak.status = sim_status::WeakBypass;
        // The choice list belongs to the paths that really lead from this task, so a go-to starts
        // without one.
        weak.data = message.kind == sim_kind::EnumerateChoices ? SimMessageData{} : data;
        target->SendToSuccessors(weak);
    }
    message.status = status;
}

// Passes most waves out to the owning process. The link goes along unchanged: its target is this
// task and not the process, and by that CSimProcess::ReceiveMessage knows the wave is leaving and
// takes the exit ports.
bool CSimFinalTask::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) {
    CSimProcess* process = owningProcess();
    if (process == nullptr) return false;
    switch (message.kind) {
    case sim_kind::LayOutExpansion:
    case sim_kind::EnumerateChoices:
    case sim_kind::ProbeGoTo: return process->ReceiveMessage(message, link, data);
    case sim_kind::RearmLoopStart: {
        // The index goes straight into the inputs array, so a link that is not among the incoming
        // ones must stop here.
        const int32_t i = IncomingLinkIndex(link);
        if (i < 0) {
            ShowSimMessage(view()->window, "Invalid Nex", "receive 222", MB_OK);
            return false;
        }
        // The rearm is noted in this task's own record before it goes on outside; a message
        // without context uses key 0.
        EnsureJobStateRecord(message.context != nullptr ? message.context->key : 0)->inputs[i] = sim_status::Rearm;
        return process->ReceiveMessage(message, link, data);
    }
    case sim_kind::ShowCase:
    case sim_kind::WriteCase:
        // Inside a nested process the case goes on in the process around it. At the view's current
        // process it ends, and the last link is drawn or written, but just for a path that was
        // reached (status 6 or 26); bypassed paths leave no trace.
        if (process != view()->currentProcess) return process->ReceiveMessage(message, link, data);
        if (!ReachedStatus(message.status)) return false;
        if (message.kind == sim_kind::ShowCase) LinkInCaseDiagram(link, message.sender, this, data.phi);
        else WriteCaseLink(link, message.sender, this, data.phi);
        return false;
    default: return CSimElement::ReceiveMessage(message, link, data);
    }
}

// Both expansion waves end at this task. LayOutExpansion has already been passed to the process on
// receiving, so handling it again would have nothing to add.
bool CSimFinalTask::HandleMessage(SimMessage& message) {
    if (message.kind == sim_kind::MarkExpansion || message.kind == sim_kind::LayOutExpansion) return false;
    return CSimElement::HandleMessage(message);
}

// The kinds treated here are orders to this one process: each loops over its children or
// connectors directly and sends nothing on. Other kinds take the element's usual way.
bool CSimProcess::HandleMessage(SimMessage& message) {
    switch (message.kind) {
    case sim_kind::Renumber:
        // Gives each link its position in its target's incoming list, the same order in which
        // JobStateRecord keeps its inputs. It has to run again when incoming links change, or the
        // indices point at other inputs.
        for (CSimElement* child : children)
            for (int32_t i = 0; i < child->IncomingCount(); ++i)
                if (CSimLink* link = child->IncomingLink(i)) link->runTargetIndex = i;
        return false;
    case sim_kind::DisplaySettings: {
        CSimulationView* v = view();
        if (v == nullptr) return false;
        for (CSimLink* link : connectors) {
            if (link == nullptr) continue;
            // The status here is no wave status but the connector value to mark: links with that
            // value take the marked pen's colour, the others the unmarked one's.
            link->colour = link->value == message.status ? SimPenColour(v->markedPen, link->colour)
                                                         : SimPenColour(v->unmarkedPen, link->colour);
        }
        // The own grid draws with the view's new pen (the one it had went with the old settings).
        if (ownGrid != nullptr) ownGrid->gridPen = v->gridPen;
        return false;
    }
    case sim_kind::AssignBranches:
        for (CSimLink* link : connectors) {
            CSimPhi* phi = link != nullptr ? link->phi : nullptr;
            // A state of 0 names no choice record, so the host is not asked for it.
            const int32_t state = phi != nullptr ? bytes::load_i32(phi->record.data(), kStateOfPhiUse) : 0;
            if (state == 0 || view() == nullptr) continue;
            const FoundHostRecords found = FindHostRecordsByKey(view()->host, kStateChoiceTable, 0, state);
            // The name ends at byte 39, so shorter records are passed over; the phi then keeps the
            // text it had.
            if (found.count() == 0 || found.recordSize < kStateChoiceName + kStateChoiceNameBytes) continue;
            phi->texts[1] = bytes::load_trimmed(found.record(0), kStateChoiceName, kStateChoiceNameBytes);
        }
        return false;
    case sim_kind::NumberPhiMarkers:
        for (CSimElement* child : children)
            if (child->TypeId() == sim_type::Decision) MarkDecisionPhis(static_cast<CSimDecision*>(child));
        return false;
    case sim_kind::DrawConnectors: {
        // Into the own grid, between placed elements: the connectors of records (those the expansion
        // added join no shapes), through the node of their phi when it has one. Each bends before its
        // target, one leaving a decision 0.4 of a column right of it.
        CKitGrid* grid = ownGrid.get();
        if (grid == nullptr) return false;
        auto draw = [grid](CSimLink* link, CKitCell* from, CKitCell* to) {
            // Several connectors can share a stretch, such as the one from an element to a phi's
            // node; it is drawn once.
            if (from == nullptr || to == nullptr || grid->FindLinkByCells(from, to) != nullptr) return;
            CKitLink* drawn = LinkCells(grid, link, from, to);
            // A decision in column 3 gets its bend at 3.4. The stretch from a phi's node onward
            // starts at a phi, not a decision, and keeps the usual bend.
            if (drawn != nullptr && from->element != nullptr && from->element->TypeId() == sim_type::Decision)
                drawn->bendColumn = static_cast<float>(from->column) + 0.4f;
        };
        for (CSimLink* link : connectors) {
            if (link == nullptr || link->addedByExpansion) continue;
            CKitCell* from = grid->FindCellByElement(link->sourceElement());
            CKitCell* to = grid->FindCellByElement(link->targetElement());
            CKitCell* phi = link->phi != nullptr ? grid->FindCellByElement(link->phi) : nullptr;
            if (from == nullptr || to == nullptr) continue;
            // A phi without a node of its own does not break the line: the connector is drawn
            // straight from source to target.
            if (phi == nullptr) {
                draw(link, from, to);
                continue;
            }
            draw(link, from, phi);
            draw(link, phi, to);
        }
        return false;
    }
    default: return CSimElement::HandleMessage(message);
    }
}

// Carries waves across the border between a process and its expansion. Except for MarkExpansion
// the process does not join its inputs: a message arriving on one side is delivered at once along
// each port paired with its link. The result tells just about the join and not what the deliveries
// returned.
bool CSimProcess::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) {
    bool joined = false;
    switch (message.kind) {
    case sim_kind::MarkExpansion:
        // The element joins the wave and passes it on itself once all its inputs are in; the wave
        // also enters the expansion by the entry ports and ends at its Final Task.
        joined = CSimElement::ReceiveMessage(message, link, data);
        break;
    case sim_kind::LayOutExpansion:
    case sim_kind::EnumerateChoices:
    case sim_kind::ShowCase:
    case sim_kind::WriteCase:
    case sim_kind::ProbeGoTo:
    case sim_kind::RearmLoopStart: break;
    default: return false;
    }
    // Ports are found by the link a message came over, so without one there is nowhere to pass it
    // on.
    if (link == nullptr) return joined;
    // A link ending at this element brings the wave from outside. Otherwise the link ends at the
    // Final Task, which handed the message on, and the wave is going out.
    const bool entering = link->targetElement() == this;
    // The ports are copied: a delivery may run waves that reach this element again.
    const std::vector<SimPort> ports = entering ? entryPorts : exitPorts;
    for (const SimPort& port : ports) {
        // Going in, the outer end is matched and the inner one used; going out, the other way
        // round. One link can stand in several ports, and the wave then takes each of them.
        if ((entering ? port.outer : port.inner) != link) continue;
        CSimLink* along = entering ? port.inner : port.outer;
        if (along == nullptr) continue;
        SimMessageData carried = data;
        // Beyond the border the message carries the phi of the link it takes, which may be none
        // when the ends were paired without equal phis.
        carried.phi = along->phi;
        along->Deliver(message, carried);
    }
    return joined;
}

// Builds both port lists anew, so it can be called again after links change. Without an Initial or
// Final Task it leaves them empty and does not set closed.
void CSimProcess::BuildPorts() {
    entryPorts.clear();
    exitPorts.clear();
    if (initialTask == nullptr || finalTask == nullptr) return;
    // Inner and outer ends pair by phi; an inner end whose phi no outer one carries takes the outer
    // ends without phi, so that a job always finds its way.
    auto pair = [](CSimLink* inner, std::vector<CSimLink*> outers, std::vector<SimPort>& ports) {
        bool matched = false;
        for (CSimLink* outer : outers) {
            const bool equal = inner->phi == nullptr ? outer->phi == nullptr : EqualPhis(inner->phi, outer->phi);
            if (!equal) continue;
            ports.push_back({inner, outer});
            matched = true;
        }
        // With outer links carrying A, B and no phi, an inner link with A gets one port, to A. One
        // with C matches none and is paired with the link without phi. An inner link without phi
        // never takes an outer link that has one.
        if (matched || inner->phi == nullptr) return;
        for (CSimLink* outer : outers)
            if (outer->phi == nullptr) ports.push_back({inner, outer});
    };
    // Has to come before the lists are gathered: it can add links into this process and between
    // its two tasks, and these need ports as well.
    makePassThroughs();
    std::vector<CSimLink*> incoming, outgoing;
    for (int32_t i = 0; i < IncomingCount(); ++i)
        if (CSimLink* l = IncomingLink(i)) incoming.push_back(l);
    for (int32_t i = 0; i < OutgoingCount(); ++i)
        if (CSimLink* l = OutgoingLink(i)) outgoing.push_back(l);
    for (int32_t i = 0; i < initialTask->OutgoingCount(); ++i)
        if (CSimLink* inner = initialTask->OutgoingLink(i)) pair(inner, incoming, entryPorts);
    for (int32_t i = 0; i < finalTask->IncomingCount(); ++i) {
        CSimLink* inner = finalTask->IncomingLink(i);
        if (inner == nullptr) continue;
        CSimElement* source = inner->sourceElement();
        // Links from a choice element into the Final Task get no exit port, so a wave arriving
        // over one does not go on outside.
        if (source != nullptr && source->TypeId() == sim_type::Choice) continue;
        pair(inner, outgoing, exitPorts);
    }
    closed = 1;
}

// Lets a phi that leaves the process without being made inside run through it. If an outgoing link
// carries X but no link into the Final Task does, one link is added from Initial to Final Task and
// one from the owner's Initial Task to this process, both with X. BuildPorts then finds an entry
// and an exit port for X. Relies on BuildPorts having checked both tasks; a process without an
// owner gets none.
void CSimProcess::makePassThroughs() {
    CSimProcess* owner = owningProcess();
    if (owner == nullptr || owner->initialTask == nullptr || view() == nullptr) return;
    auto carriedInside = [this](const CSimPhi* phi) {
        for (int32_t i = 0; i < finalTask->IncomingCount(); ++i) {
            CSimLink* inner = finalTask->IncomingLink(i);
            if (inner != nullptr && inner->phi != nullptr && EqualPhis(inner->phi, phi)) return true;
        }
        return false;
    };
    // A link of the list from `from` to `to` carrying an equal phi, made (into the list) when missing.
    auto ensure = [this](std::vector<CSimLink*>& list, CSimElement* from, CSimElement* to, CSimPhi* phi) {
        // An existing link is used again, so calling BuildPorts repeatedly does not pile up links.
        for (CSimLink* l : list)
            if (l != nullptr && l->sourceElement() == from && l->targetElement() == to && EqualPhis(l->phi, phi)) return;
        CSimLink* made = MakeSimLink(view(), from, to, nullptr);
        // The target may have its 127 incoming links already; the user has been told then, and the
        // phi goes without this link.
        if (made == nullptr) return;
        // The phi is shared with the outgoing link, not copied, so it must live as long as the
        // added links.
        made->phi = phi;
        // Keeps the link out of the drawing, since DrawConnectors skips those the expansion added.
        made->addedByExpansion = true;
        list.push_back(made);
    };
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* out = OutgoingLink(i);
        if (out == nullptr || out->phi == nullptr || carriedInside(out->phi)) continue;
        ensure(connectors, initialTask, finalTask, out->phi);
        ensure(owner->connectors, owner->initialTask, this, out->phi);
    }
}
