// Go To elements in the waves, and the pairing of Go Tos with their targets.
#include "libs/simulation/sim_goto.h"

#include "libs/simulation/sim_diagrams.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_view.h"

#include "shared/records/process_records.h"

#include <algorithm>

namespace {

namespace goto_rec = records::element_record;

constexpr int32_t kProbeKey = 333;

bool Bypassed(int32_t s) { return s == sim_status::Bypassed || s == sim_status::BypassedSecond; }

void MoveBetween(std::vector<CSimGoTo*>& from, std::vector<CSimGoTo*>& to, CSimGoTo* partner) {
    from.erase(std::remove(from.begin(), from.end(), partner), from.end());
    if (std::find(to.begin(), to.end(), partner) == to.end()) to.push_back(partner);
}

}  // namespace

CSimGoTo::CSimGoTo(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
    : CSimElement(view, shape, record, owner, sim_type::GoTo) {}

std::string CSimGoTo::TargetText() const {
    return records::RecordView(record.data(), record.size()).get(goto_rec::target_text);
}

void CSimGoTo::SendToPartners(SimMessage& message) {
    for (int32_t i = 0; i < OutgoingCount(); ++i)
        if (CSimLink* link = OutgoingLink(i)) link->Deliver(message, SimMessageData{nullptr, nullptr, link->value});
    if (role != 0) return;
    for (const auto* list : {&candidates, &confirmed})
        for (CSimGoTo* partner : *list)
            if (partner->role == 1) {
                JobStateRecord* theirs = partner->EnsureJobStateRecord(message.context != nullptr ? message.context->key : 0);
                partner->Post(this, theirs, message.kind, message.status, message.data);
            }
}

void CSimGoTo::SendToSuccessors(SimMessage& message) {
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        if (role == 1 && message.kind == sim_kind::LayOutExpansion) MarkLinkInExpansion(link, this, link->phi);
        link->Deliver(message, SimMessageData{nullptr, link->phi, message.data.value});
    }
    if (role != 0 || message.kind <= sim_kind::LayOutExpansion || confirmedHidden) return;
    const bool caseKind = message.kind == sim_kind::ShowCase || message.kind == sim_kind::WriteCase;
    if (caseKind && Bypassed(message.status)) return;
    const int32_t key = message.context != nullptr ? message.context->key : 0;
    for (CSimGoTo* partner : confirmed) {
        if (partner->role != 1) continue;
        JobStateRecord* theirs = partner->EnsureJobStateRecord(key);
        if (caseKind) {
            SimMessage direct = message;
            direct.context = theirs;
            partner->HandleMessage(direct);
        } else {
            partner->Post(this, theirs, message.kind, message.status, message.data);
        }
    }
}

bool CSimGoTo::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) {
    const int32_t k = message.context != nullptr ? message.context->key : 0;
    const int32_t i = IncomingLinkIndex(link);
    if (message.kind == sim_kind::EnumerateChoices && role == 1) {
        JobStateRecord* own = EnsureJobStateRecord(k);
        if (i >= 0) own->inputs[i] = static_cast<uint8_t>(message.status);
        if (choiceList == nullptr) choiceList = std::make_unique<BranchChoiceList>();
        MergeChoices(*choiceList, data.choices);
        if (Join(*own) != 0) Post(message.sender, own, message.kind, message.status, data);
        return false;
    }
    if (message.kind == sim_kind::ShowCase || message.kind == sim_kind::WriteCase) {
        JobStateRecord* own = EnsureJobStateRecord(k);
        if (i >= 0) own->inputs[i] = static_cast<uint8_t>(message.status);
        if (role == 0 && message.status == sim_status::Reached) {
            // Each pass round the loop counts once; after 20 per incoming link the case stops here.
            if (i >= 0) own->inputs[i] = sim_status::Bypassed;
            ++own->passCounter;
            if (own->passCounter / std::max(IncomingCount(), 1) < kMostLoopPasses)
                Post(message.sender, own, message.kind, message.status, data);
            return false;
        }
        const int32_t joined = Join(*own);
        if (joined != 0 && joined != sim_status::Rearm) Post(message.sender, own, message.kind, sim_status::Bypassed, data);
        return false;
    }
    return CSimElement::ReceiveMessage(message, link, data);
}

bool CSimGoTo::HandleMessage(SimMessage& message) {
    CSimulationView* v = view();
    const int32_t k = message.context != nullptr ? message.context->key : 0;
    switch (message.kind) {
    case sim_kind::LayOutExpansion:
        if (role == 0) return CSimElement::HandleMessage(message);
        if (message.sender == nullptr) {
            PlaceInExpansion(nullptr, this);
            message.sender = this;
            SendToSuccessors(message);
        }
        return false;
    case sim_kind::EnumerateChoices: {
        BranchChoiceList none;
        if (role == 1) {
            JobStateRecord* own = EnsureJobStateRecord(k);
            own->state = sim_state::Reached;
            message.context = own;
            message.sender = this;
            message.data.choices = choiceList != nullptr ? choiceList.get() : &none;
            SendToSuccessors(message);
            choiceList.reset();
            return false;
        }
        JobStateRecord* own = FindJobStateRecord(k);
        if (own != nullptr && own->state != sim_state::Reached && own->passCounter == 0) {
            own->passCounter = 1;
            v->RunPendingMessages(0);
            v->StartVisitedList();
            v->LoopGuardAccepts(this);
            SimMessage rearm{this, own, sim_kind::RearmLoopStart, sim_status::Rearm, SimMessageData{nullptr, nullptr, 9}};
            SendToSuccessors(rearm);
            v->RunPendingMessages(1);
            v->EndVisitedList();
            own->state = sim_state::Reached;
            if (choiceList == nullptr) choiceList = std::make_unique<BranchChoiceList>();
            for (BranchChoice& choice : *choiceList) choice.status = 1;
            message.context = own;
            message.sender = this;
            message.data.choices = choiceList.get();
            SendToSuccessors(message);
            for (CSimGoTo* partner : confirmed) {
                if (partner->role != 1) continue;
                SimMessage direct = message;
                direct.context = partner->EnsureJobStateRecord(k);
                partner->HandleMessage(direct);
            }
        }
        choiceList.reset();
        return false;
    }
    case sim_kind::ShowCase:
    case sim_kind::WriteCase: {
        if (role == 1) {
            JobStateRecord* own = EnsureJobStateRecord(k);
            own->state = sim_state::Reached;
            message.context = own;
            SendToSuccessors(message);
            return false;
        }
        JobStateRecord* own = FindJobStateRecord(k);
        if (own == nullptr) return false;
        message.context = own;
        if (Bypassed(message.status)) {
            message.data = SimMessageData{};
            SendToSuccessors(message);
            return false;
        }
        v->StartVisitedList();
        SimMessage rearm{this, own, sim_kind::RearmLoopStart, sim_status::Rearm, SimMessageData{nullptr, nullptr, 9}};
        SendToSuccessors(rearm);
        // The loop is re-armed before the case goes round it again.
        v->RunPendingMessages(1);
        message.status = sim_status::Reached;
        SendToSuccessors(message);
        shownCount = own->passCounter;
        own->state = sim_state::Reached;
        return false;
    }
    case sim_kind::RearmLoop:
    case sim_kind::RearmLoopStart: {
        if (!v->LoopGuardAccepts(this)) return false;
        JobStateRecord* own = EnsureJobStateRecord(k);
        own->state = sim_state::Initial;
        message.context = own;
        confirmedHidden = role == 0;
        SendToSuccessors(message);
        confirmedHidden = false;
        return false;
    }
    case sim_kind::ProbeGoTo: {
        if (role == 1) {
            JobStateRecord* own = EnsureJobStateRecord(k);
            message.context = own;
            if (message.status == 0) SendToSuccessors(message);
            else if (v->LoopGuardAccepts(this)) SendToPartners(message);
            return false;
        }
        if (FindJobStateRecord(k) == nullptr) return false;
        if (v->probeOrigin == this) closedMark = true;
        else if (v->probeOrigin != nullptr && v->LoopGuardAccepts(this)) SendToPartners(message);
        return false;
    }
    default: return CSimElement::HandleMessage(message);
    }
}

void FindGoToCandidates(CSimulationView* view) {
    for (CSimGoTo* goTo : view->goTos) {
        if (goTo->role != 0) continue;
        for (CSimGoTo* target : view->goTos) {
            if (target->role != 1 || target->owningProcess() != goTo->owningProcess()) continue;
            if (target->TargetText() != goTo->TargetText()) continue;
            const bool known = std::find(goTo->confirmed.begin(), goTo->confirmed.end(), target) != goTo->confirmed.end();
            if (known) continue;
            if (std::find(goTo->candidates.begin(), goTo->candidates.end(), target) == goTo->candidates.end())
                goTo->candidates.push_back(target);
            if (std::find(target->candidates.begin(), target->candidates.end(), goTo) == target->candidates.end())
                target->candidates.push_back(goTo);
        }
    }
}

void PairGoTo(CSimGoTo* goTo) {
    if (goTo == nullptr || goTo->role != 0) return;
    CSimulationView* v = goTo->view();
    const std::vector<CSimGoTo*> targets = goTo->candidates;
    for (CSimGoTo* target : targets) {
        if (target->role != 1) continue;
        v->probeOrigin = goTo;
        goTo->closedMark = false;
        v->StartVisitedList();
        JobStateRecord* probe = target->EnsureJobStateRecord(kProbeKey);
        SimMessage message{nullptr, probe, sim_kind::ProbeGoTo, goTo->key(), SimMessageData{}};
        target->HandleMessage(message);
        v->RunPendingMessages(9);
        v->EndVisitedList();
        if (goTo->closedMark) {
            MoveBetween(goTo->candidates, goTo->confirmed, target);
            MoveBetween(target->candidates, target->confirmed, goTo);
        }
    }
    v->probeOrigin = nullptr;
}
