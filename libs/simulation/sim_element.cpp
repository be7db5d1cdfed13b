// The common behaviour of the simulation elements in the message waves: the job-state records per
// key, the join of the inputs, posting, the receive and handle of every kind an element takes part
// in, and the delivery along the outgoing links.
#include "libs/simulation/sim_element.h"

#include "libs/simulation/element_factory.h"
#include "libs/simulation/sim_diagrams.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/diagramkit/slot_pool.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>

namespace {

namespace elem_rec = records::element_record;

// Carries the message waves through a simulation element. ReceiveMessage notes an arriving status
// in the job-state record of the message's key, at the index of the incoming link, and for the
// joining kinds posts the message to the view once no input is missing. HandleMessage later works
// on the record in message.context, moves its state on and calls SendToSuccessors, which delivers
// along the outgoing links. Showing and writing a case go through ReceiveShowCase and
// HandleShowCase, where the record's passCounter picks the element itself or one of its clones for
// each further pass.
constexpr int32_t kCloneKeyStep = 10000;
constexpr char kNotIncomingCaption[] = "\t  if (ii < 0) return(0)";

bool IsReachedStatus(int32_t s) { return s == sim_status::Reached || s == sim_status::ReachedSecond; }
bool IsBypassedStatus(int32_t s) { return s == sim_status::Bypassed || s == sim_status::BypassedSecond; }

}  // namespace

// Gives 0 while one input is still 0, whatever the others hold. Otherwise a reached input
// outweighs bypassed ones, and WeakBypass counts just when nothing before it gave a result. So
// Bypassed, Reached gives Reached, while Reached, 0 gives 0. Between Bypassed and BypassedSecond
// the later input wins.
int32_t JoinInputs(const JobStateRecord& record, int32_t inputCount) {
    const int32_t n = std::min(inputCount, JobStateRecord::kInputs);
    // An element without incoming links joins to 0, so a join alone never sets it going.
    if (n <= 0) return 0;
    int32_t result = 0;
    for (int32_t i = 0; i < n; ++i) {
        switch (record.inputs[i]) {
        case 0: return 0;
        case sim_status::Reached:
        case sim_status::ReachedSecond: result = sim_status::Reached; break;
        case sim_status::Bypassed:
            if (result != sim_status::Reached) result = sim_status::Bypassed;
            break;
        case sim_status::WeakBypass:
            if (result == 0) result = sim_status::Bypassed;
            break;
        case sim_status::BypassedSecond:
            if (result != sim_status::Reached) result = sim_status::BypassedSecond;
            break;
        default: break;
        }
    }
    return result;
}

// The number text "00" means no suffix: a record named Pay with "02" shows as "Pay 02", with "00"
// as "Pay".
std::string ElementDisplayName(const ElementRecord& record) {
    const records::RecordView r(record.data(), record.size());
    std::string name = r.get(elem_rec::name);
    const std::string number = r.get(elem_rec::number_text);
    if (number != "00") name += " " + number;
    return name;
}

CSimElement::CSimElement(CSimulationView* view, CKitShape* shape, const ElementRecord& elementRecord,
                         CSimProcess* owningProcess, int32_t typeId)
    : CKitElement(view, shape), record(elementRecord), typeId_(typeId), view_(view), owningProcess_(owningProcess) {
    // The member record is already filled by the initialiser list, and key() reads from it. The
    // display name has to be set before InitialiseWithPointer, which is handed its characters.
    displayName = ElementDisplayName(record);
    InitialiseWithPointer(owningProcess, displayName.c_str(), key());
    sequenceNumber = view != nullptr ? view->NextSequenceNumber() : 0;
    concurrencyLimit = bytes::load_i32(record.data(), 392);
}

CSimElement::~CSimElement() {
    // Clones go with their origin; phi copies with the element they were made for.
    clones.clear();
    phiCopies.clear();
    // The clones are destroyed by now, and each has reported itself to the view through this same
    // destructor.
    if (view_ != nullptr) view_->ForgetRunObject(this);
}

int32_t CSimElement::key() const { return bytes::load_i32(record.data(), elem_rec::key.offset); }
uint8_t CSimElement::kind() const { return record[elem_rec::kind.offset]; }

CKitObject* CSimElement::OwningProcessElement() { return owningProcess_; }

// The mark's number and the stored flag run opposite ways: 0 sets flag 2 with the second pointer,
// 1 sets flag 1 with the first, and other values clear both.
void CSimElement::MarkLinkExpansion(CKitLinkElement* link, CKitObject* mark, int32_t which) {
    auto* simLink = dynamic_cast<CSimLink*>(link);
    if (simLink == nullptr) return;
    if (which == 0) simLink->SetMarks(2, nullptr, mark);
    else if (which == 1) simLink->SetMarks(1, mark, nullptr);
    else simLink->SetMarks(0, nullptr, nullptr);
}

JobStateRecord* CSimElement::FindJobStateRecord(int32_t k) {
    for (auto& r : jobStates_)
        if (r->key == k) return r.get();
    return nullptr;
}

// A key without a record counts as settled, since no input has arrived under it.
bool CSimElement::IsJobStateSettled(int32_t k) {
    const JobStateRecord* r = FindJobStateRecord(k);
    return r == nullptr || r->state == sim_state::Reached || r->state == sim_state::Bypassed;
}

// Each record is allocated on its own, so pointers held by posted messages stay valid while the
// list grows.
JobStateRecord* CSimElement::EnsureJobStateRecord(int32_t k) {
    if (JobStateRecord* r = FindJobStateRecord(k)) return r;
    jobStates_.push_back(std::make_unique<JobStateRecord>(k));
    return jobStates_.back().get();
}

// An element keeps inputs for its first 200 incoming links only (the loading refuses more than 127).
int32_t CSimElement::IncomingLinkIndex(CKitLinkElement* link) {
    const int32_t i = link != nullptr && IncomingLinks() != nullptr ? IncomingLinks()->SlotListFind(link) : -1;
    return i < JobStateRecord::kInputs ? i : -1;
}

int32_t CSimElement::IncomingCount() { return IncomingLinks() != nullptr ? IncomingLinks()->count() : 0; }
int32_t CSimElement::OutgoingCount() { return OutgoingLinks() != nullptr ? OutgoingLinks()->count() : 0; }
CSimLink* CSimElement::IncomingLink(int32_t i) { return dynamic_cast<CSimLink*>(IncomingLinks()->SlotListGetAt(i)); }
// The index must be below OutgoingCount(), which is 0 without a list; the list itself is not
// checked here. A slot holding something other than a CSimLink gives null, which callers have to
// skip.
CSimLink* CSimElement::OutgoingLink(int32_t i) { return dynamic_cast<CSimLink*>(OutgoingLinks()->SlotListGetAt(i)); }

int32_t CSimElement::Join(const JobStateRecord& r) { return JoinInputs(r, IncomingCount()); }

void CSimElement::Post(CSimElement* sender, JobStateRecord* own, int32_t kind, int32_t status, SimMessageData data) {
    // A choice list lives only while its wave delivers it; a posted message never carries one.
    data.choices = nullptr;
    // The pending message holds a plain pointer to the record, so the record has to outlive it.
    // The status is narrowed to 16 bits.
    view_->PostSimMessage(PendingSimMessage{sender, own, kind, static_cast<int16_t>(status), data, this});
}

// Pass 0 is the element itself and pass n is clones[n - 1]. Null for a pass without a clone tells
// ReceiveShowCase to make one.
CSimElement* CSimElement::GetClone(int32_t n) {
    if (n == 0) return this;
    if (n < 0 || n > static_cast<int32_t>(clones.size())) return nullptr;
    return clones[static_cast<size_t>(n - 1)].get();
}

CSimElement* CSimElement::CloneElement() {
    ElementRecord copy = record;
    // The step is added to the origin's key, so an origin with key 37 gives 10037 to each of its
    // clones. Clones are therefore told apart by pointer or position, not by key.
    bytes::store_i32(copy.data(), elem_rec::key.offset, key() + kCloneKeyStep);
    std::unique_ptr<CSimElement> clone(MakeSimElement(view_, owningProcess_, copy));
    if (clone == nullptr) return nullptr;
    clone->cloneOrigin = this;
    clone->requirements = requirements;
    clone->activityData = activityData;
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        // Each clone adds one block of copies, in the order of the outgoing links that carry a
        // phi. SendToSuccessors computes its index from this layout, so the order and number of
        // those links must not change between clones.
        if (link != nullptr && link->phi != nullptr) phiCopies.push_back(link->phi->Copy());
    }
    clones.push_back(std::move(clone));
    return clones.back().get();
}

// Clones and phi copies have to go together, because a clone's place in clones determines which
// entries of phiCopies are its own.
void CSimElement::ForgetCaseData() {
    DeleteJobStateRecords();
    choiceList.reset();
    clones.clear();
    phiCopies.clear();
}

bool CSimElement::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) {
    const int32_t k = message.context != nullptr ? message.context->key : 0;
    JobStateRecord* own = FindJobStateRecord(k);
    if (own == nullptr) {
        // RearmLoop makes no record, so an element the wave has not touched under this key stays
        // untouched.
        if (message.kind == sim_kind::RearmLoop) return false;
        own = EnsureJobStateRecord(k);
    }
    const int32_t i = IncomingLinkIndex(link);
    switch (message.kind) {
    case sim_kind::MarkExpansion:
        if (i < 0) return false;
        own->inputs[i] = sim_status::Reached;
        // Inputs are kept after posting, so a later arrival posts again; HandleMessage then finds
        // the state Reached and does not send a second time.
        if (Join(*own) != 0) Post(message.sender, own, message.kind, message.status, data);
        return true;
    case sim_kind::LayOutExpansion:
        if (i < 0 || own->state == sim_state::Reached) return false;
        own->inputs[i] = sim_status::Reached;
        // The first arrival places the element; further ones add just their link.
        if (own->state != sim_state::LaidOut) {
            PlaceInExpansion(message.sender, this);
            own->state = sim_state::LaidOut;
        }
        // The link cannot be null here, because IncomingLinkIndex gives -1 for a null link.
        if (link->markFlag) LinkInExpansion(link, message.sender, this, data.phi);
        if (Join(*own) != 0) Post(message.sender, own, message.kind, message.status, data);
        return false;
    case sim_kind::EnumerateChoices:
        if (i < 0) return false;
        own->inputs[i] = static_cast<uint8_t>(message.status);
        if (choiceList == nullptr) choiceList = std::make_unique<BranchChoiceList>();
        // The lists of the inputs are merged on the element itself, since Post drops the list from
        // the message. HandleMessage sends the merged one on.
        MergeChoices(*choiceList, data.choices);
        if (Join(*own) != 0) Post(message.sender, own, message.kind, message.status, data);
        return false;
    case sim_kind::ShowCase:
    case sim_kind::WriteCase: return ReceiveShowCase(message, link, data, i);
    case sim_kind::ProbeGoTo:
        if (i < 0) return false;
        own->inputs[i] = sim_status::Reached;
        if (Join(*own) != 0) Post(message.sender, own, message.kind, message.status, data);
        return false;
    case sim_kind::RearmLoopStart: {
        if (i < 0) return false;
        own->inputs[i] = 0;
        // HandleShowCase stores its join result as the state, so BypassedSecond can stand here
        // beside Bypassed.
        const bool settled = own->state == sim_state::Reached || own->state == sim_state::Bypassed ||
                             own->state == sim_status::ReachedSecond || own->state == sim_state::BypassedSecond;
        own->state = sim_state::Initial;
        // Only an element that had settled passes the wave on. As the state is now Initial, a
        // second arrival round the loop stops here.
        if (settled) Post(message.sender, own, message.kind, message.status, data);
        return false;
    }
    default: return false;
    }
}

bool CSimElement::ReceiveShowCase(SimMessage& message, CSimLink* link, SimMessageData data, int32_t i) {
    const bool showing = message.kind == sim_kind::ShowCase;
    if (i < 0) {
        if (showing) ShowSimMessage(view_->window, Name(), kNotIncomingCaption, MB_OK);
        return false;
    }
    JobStateRecord* own = EnsureJobStateRecord(message.context != nullptr ? message.context->key : 0);
    const int32_t status = message.status;
    // A reached input is not overwritten by a later bypass over the same link.
    const bool keepReached = IsReachedStatus(own->inputs[i]) && IsBypassedStatus(status);
    CSimElement* target = GetClone(own->passCounter);
    if (target == nullptr) {
        // Writing makes no clones: a pass for which showing made none ends here.
        if (!showing) return false;
        while (static_cast<int32_t>(clones.size()) < own->passCounter)
            if (CloneElement() == nullptr) return false;
        target = GetClone(own->passCounter);
        // The new clone has no cell yet, so the next reached status has to place it.
        own->shownOnce = 0;
    }
    if (!keepReached) own->inputs[i] = static_cast<uint8_t>(status);
    if (IsReachedStatus(status)) {
        if (showing) {
            if (!own->shownOnce) {
                PlaceInCaseDiagram(target);
                own->shownOnce = 1;
            }
            // A back link is not drawn on arrival. It waits in the list until the target acts and
            // CompleteDeferredCaseLinks decides on it; a plain link is drawn at once and listed
            // with a null link.
            CSimLink* deferred = link != nullptr && link->backLink ? link : nullptr;
            view_->deferredCaseLinks.push_back(DeferredCaseLink{message.sender, target, deferred});
            if (deferred == nullptr) LinkInCaseDiagram(link, message.sender, target, data.phi);
        } else {
            // While writing, shownOnce counts passes instead of serving as a flag. At 0 and 0 the
            // element is written and the count becomes 1, so further arrivals in that pass add
            // just links; when HandleShowCase raises passCounter to 1, the two match again.
            if (own->passCounter == own->shownOnce) {
                WriteCaseElement(target);
                ++own->shownOnce;
            }
            WriteCaseLink(link, message.sender, target, data.phi);
        }
    }
    const int32_t joined = Join(*own);
    if (joined == 0) return false;
    if (own->state <= 60) {
        own->state = IsBypassedStatus(joined) ? sim_state::Held : sim_state::ReadyToAct;
    } else {
        // Past the first decision, only a reached join can still change the outcome, raising Held
        // to ReadyToAct. An element already due to act is not posted twice.
        if (IsBypassedStatus(joined) || own->state == sim_state::ReadyToAct) return false;
        own->state = sim_state::ReadyToAct;
    }
    // The join is reached but no arrival has placed or written the element, so it is held, and
    // HandleShowCase passes it on as bypassed.
    if (IsReachedStatus(joined) && own->shownOnce == 0) own->state = sim_state::Held;
    Post(message.sender, own, message.kind, message.status, data);
    return false;
}

bool CSimElement::HandleMessage(SimMessage& message) {
    JobStateRecord* own = message.context;
    if (own == nullptr) return false;
    switch (message.kind) {
    case sim_kind::MarkExpansion:
        if (own->state != sim_state::Reached) {
            message.sender = this;
            SendToSuccessors(message);
        }
        own->state = sim_state::Reached;
        return false;
    case sim_kind::LayOutExpansion:
        if (own->state == sim_state::Reached) return false;
        // The phis need their cells before the message goes on: LinkInExpansion in the successor
        // starts from the phi's cell if there is one, and straight from the sender otherwise.
        for (int32_t i = 0; i < OutgoingCount(); ++i) {
            CSimLink* link = OutgoingLink(i);
            if (link != nullptr && link->markFlag) MarkLinkInExpansion(link, this, link->phi);
        }
        // Set before sending, so that a message coming back round a loop is refused by
        // ReceiveMessage.
        own->state = sim_state::Reached;
        message.sender = this;
        SendToSuccessors(message);
        return false;
    case sim_kind::ResetForRun:
        waiting = ready = inService = waitingForResources = completed = 0;
        heldResources[0] = heldResources[1] = heldResources[2] = 0;
        serviceTime = offHoursTime = resourceWaitTime = readyTime = resourceCost = 0;
        queueSamples = longestQueue = lastQueueLength = 0;
        meanQueue = meanQueueSeconds = 0;
        inProgress = 0;
        firstStart = 0;
        firstStartTime = lastCompletionTime = view_->clock;
        lastSampleTime = SimMomentOf(view_->clock);
        // The context may be one of the records deleted here, so own must not be used after this
        // line.
        DeleteJobStateRecords();
        enteredHead = enteredTail = arrivalHead = arrivalTail = -1;
        return false;
    case sim_kind::EnumerateChoices: {
        JobStateRecord* r = EnsureJobStateRecord(own->key);
        r->state = sim_state::Reached;
        ++r->passCounter;
        // Stands in for a missing list, so successors get an empty list rather than null. It has
        // to live until SendToSuccessors returns.
        BranchChoiceList none;
        message.data.choices = choiceList != nullptr ? choiceList.get() : &none;
        message.status = sim_status::Reached;
        message.context = r;
        SendToSuccessors(message);
        // Dropped after delivery, so the next pass merges into a fresh list.
        choiceList.reset();
        return false;
    }
    case sim_kind::ShowCase:
    case sim_kind::WriteCase: return HandleShowCase(message, false);
    case sim_kind::RearmLoop:
    case sim_kind::RearmLoopStart:
        // Round a loop the wave would have no end of its own; it goes on just as long as the
        // view's guard accepts this element.
        if (view_->LoopGuardAccepts(this)) SendToSuccessors(message);
        return false;
    case sim_kind::ProbeGoTo:
        // With status 0 the guard is not asked at all, because the condition is already true
        // before the call.
        if (Join(*own) != 0 && (message.status == 0 || view_->LoopGuardAccepts(this))) SendToSuccessors(message);
        return false;
    default: return false;
    }
}

bool CSimElement::HandleShowCase(SimMessage& message, bool keepSender) {
    JobStateRecord* own = message.context;
    // An element posted twice acts once: the first handling leaves both of these states.
    if (own->state != sim_state::ReadyToAct && own->state != sim_state::Held) return false;
    // Held stands for a bypass whatever the inputs say; otherwise the join is taken afresh, as
    // inputs may have changed since posting.
    const int32_t result = own->state == sim_state::Held ? sim_status::Bypassed : Join(*own);
    own->state = static_cast<uint8_t>(result);
    if (IsBypassedStatus(result)) {
        message.sender = this;
        message.status = result;
        SendToSuccessors(message);
        return false;
    }
    own->state = sim_state::Reached;
    CSimElement* target = GetClone(own->passCounter);
    if (target == nullptr) target = this;
    if (message.kind == sim_kind::ShowCase) CompleteDeferredCaseLinks(target);
    // Raised before sending, so an arrival coming back round a loop belongs to the next pass.
    // After the element's own pass the counter is 1, and the next arrival looks for clone 1.
    ++own->passCounter;
    if (message.kind == sim_kind::ShowCase) shownCount = own->passCounter;
    // The sender tells SendToSuccessors which clone is acting, and successors draw their link from
    // its cell. With keepSender the caller's sender stays.
    if (!keepSender) message.sender = target;
    message.status = result;
    SendToSuccessors(message);
    return false;
}

void CSimElement::SendToSuccessors(SimMessage& message) {
    // Kept aside because status and data are set back before each link and after the last, so what
    // one delivery changes reaches neither the next link nor the caller.
    const int32_t status = message.status;
    const SimMessageData data = message.data;
    // The position of each phi-carrying link among them, for the phi copies of a clone.
    int32_t phiLinks = 0;
    for (int32_t i = 0; i < OutgoingCount(); ++i)
        if (CSimLink* l = OutgoingLink(i); l != nullptr && l->phi != nullptr) ++phiLinks;
    int32_t cloneNumber = 0;
    // The origin sends on behalf of its clones over its own links. The number stays 0 when the
    // sender is not one of them, and the links' own phis are then used.
    if (message.sender != nullptr && message.sender->cloneOrigin == this)
        for (size_t c = 0; c < clones.size(); ++c)
            if (clones[c].get() == message.sender) cloneNumber = static_cast<int32_t>(c) + 1;
    int32_t phiPosition = 0;
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        message.status = status;
        message.data = data;
        SimMessageData along = data;
        if (message.kind == sim_kind::LayOutExpansion || message.kind == sim_kind::WriteCase) along = {nullptr, link->phi, 0};
        if (message.kind == sim_kind::ShowCase) {
            along = {nullptr, link->phi, 0};
            if (cloneNumber > 0) {
                // With 2 phi links, clone 2 at its second such link takes (2 - 1) * 2 + 1 = 3, the
                // last entry of its block in phiCopies. An index past the end gives no phi.
                const size_t at = static_cast<size_t>((cloneNumber - 1) * phiLinks + phiPosition);
                along.phi = link->phi != nullptr && at < phiCopies.size() ? phiCopies[at].get() : nullptr;
            }
        }
        // Counted for each link with a phi, whatever the message kind, to keep step with the order
        // in which CloneElement made the copies.
        if (link->phi != nullptr) ++phiPosition;
        link->Deliver(message, along);
    }
    message.status = status;
    message.data = data;
}

void CSimElement::RefreshElement(uint8_t mode) {
    if (view_->animation < 0 || owningProcess_ == nullptr || !owningProcess_->expansionShown) return;
    CKitGrid* grid = view_->ShownDiagram();
    const bool mainShown = grid != nullptr && (grid == view_->expandedDiagram.get() ||
                                               (!view_->processes.empty() && grid == view_->processes.front()->ownGrid.get()));
    // When neither the expanded diagram nor the first process's own grid is shown, just elements
    // of the current process are redrawn.
    if (!mainShown && owningProcess_ != view_->currentProcess) return;
    if (grid == nullptr || view_->pane == nullptr || view_->pane->window == 0) return;
    const CKitCell* cell = grid->FindCellByElement(this);
    if (cell == nullptr) return;
    RECT r = grid->GetCellRect(cell->row, cell->column);
    const int32_t h = r.bottom - r.top;
    // Mode 0 covers the element's own extent, given in fractions of a cell. Mode 1 covers the top
    // quarter of the cell and other modes the top three quarters: 20 or 60 pixels of a cell 80
    // high.
    if (mode == 0) {
        const KitExtent e = Extent();
        const POINT a = grid->CellToPixel(static_cast<float>(cell->row) + e.row, static_cast<float>(cell->column) + e.column);
        const POINT b = grid->CellToPixel(static_cast<float>(cell->row) + e.row + e.height,
                                          static_cast<float>(cell->column) + e.column + e.width);
        r = RECT{a.x, a.y, b.x, b.y};
    } else {
        r.bottom = r.top + (mode == 1 ? h / 4 : h * 3 / 4);
    }
    // Marks the area for the next paint, with its background erased; nothing is drawn here.
    InvalidateRect(view_->pane->window, &r, TRUE);
}
