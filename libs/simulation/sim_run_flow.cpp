// The job flow of the element kinds that route rather than serve: decisions (the leader's branch for
// the job family), Go Tos (the jump back to their targets), the withdrawal of a job that was passed
// on, and process elements, which run each job that reaches them through their expansion as a
// child job, once or once per repeat, and deliver it on through their exit ports.
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_run_links.h"

#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_goto.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include <algorithm>

namespace {

// A Go To target that no Go To still names as a candidate.
bool IsFreeTarget(CSimulationView* view, CSimGoTo* target) {
    for (CSimGoTo* g : view->goTos) {
        if (g->role != 0) continue;
        if (std::find(g->candidates.begin(), g->candidates.end(), target) != g->candidates.end()) return false;
    }
    return true;
}

}  // namespace

// ---- Decisions ----

void CSimRun::decisionStartVisit(CSimDecision* d, SimQueueRecord& visit) {
    const uint8_t state = visit.get(queue_rec::state);
    if (state == 7 || state == 27) {
        AddDeferredEvent(d, &visit, state == 7 ? sim_event::PassOver : sim_event::PassOverFromOutside);
        return;
    }
    if (state != 1) return;
    SimJobRecord job;
    if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
    CSimDecision* leader = d->GroupRoot();
    int32_t branch = 0;
    if (leader == d) {
        branch = view ? ChooseBranch(*leader, view->streams, streamNumber) : 0;
    } else {
        // A member follows its leader's branch for the family, drawn once.
        SimQueueRecord led;
        if (!findVisit(leader, job.get(job_rec::familyRoot), led, false) &&
            !findVisit(leader, job.get(job_rec::familyRoot), led, true)) {
            if (records.Faulted()) return;
            records.OpenVisit(ids.IdOf(leader), job, led);
            ++leader->waiting;
            led.set(queue_rec::state, uint8_t{7});
        }
        const int32_t stored = led.get(queue_rec::choice);
        if (stored > 0) {
            branch = stored - 1;
        } else {
            branch = view ? ChooseBranch(*leader, view->streams, streamNumber) : 0;
            led.set(queue_rec::choice, branch + 1);
            led.Touch();
        }
        records.WriteQueue(led, false);
    }
    const bool none = branch < 0 || branch >= leader->BranchCount();
    visit.set(queue_rec::choice, none ? 0 : branch + 1);
    visit.set(queue_rec::state, uint8_t{6});
    visit.Touch();
    if (none) {
        AddDeferredEvent(d, &visit, sim_event::PassOver);
        visit.set(queue_rec::state, uint8_t{7});
    } else {
        AddDeferredEvent(d, &visit, sim_event::DecisionRouting);
    }
}

uint8_t CSimRun::chosenConnectorKind(CSimElement* decision, CSimLink* link, const SimQueueRecord& visit) {
    // The connectors per phi that replaced it carry the job.
    if (link->replacedBySplit) return 7;
    // A phi that did not come in goes on with the branch.
    if (link->phi == nullptr || link->phi->inMarker == 0) return 6;
    // A paired phi goes on only when the same phi came in over an input that was not passed over.
    for (int32_t i = 0; i < decision->IncomingCount(); ++i) {
        CSimLink* in = decision->IncomingLink(i);
        if (in == nullptr || !EqualPhis(in->phi, link->phi)) continue;
        const uint8_t a = records.ArrivalOf(visit, i);
        if (a != 7 && a != 27) return 6;
    }
    return 7;
}

void CSimRun::routeDecision(CSimElement* e, SimQueueRecord& visit) {
    auto* d = static_cast<CSimDecision*>(e);
    CSimDecision* leader = d->GroupRoot();
    const int32_t choice = visit.get(queue_rec::choice);
    const int32_t chosenKey = choice > 0 ? leader->BranchKey(choice - 1) : 0;
    SimJobRecord job;
    if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
    forOutgoingInFlowOrder(e, [&](CSimLink* link) {
        const bool chosen = choice > 0 && link->targetKey == chosenKey;
        sendAlong(link, job, chosen ? chosenConnectorKind(e, link, visit) : uint8_t{7});
    });
    if (job.writeNeeded()) records.WriteJob(job, false);
}

// ---- Go Tos ----

void CSimRun::goToStartVisit(CSimGoTo* g, SimQueueRecord& visit) {
    const uint8_t state = visit.get(queue_rec::state);
    if (state == 7 || state == 27) {
        AddDeferredEvent(g, &visit, state == 7 ? sim_event::PassOver : sim_event::PassOverFromOutside);
        return;
    }
    if (g->role == 1) {
        if (state != 1 && state != 18) return;
        SimJobRecord job;
        if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
        visit.set(queue_rec::state, uint8_t{6});
        visit.Touch();
        records.WriteQueue(visit, false);
        PassJobOn(g, job, state == 18 ? 18 : 6);
        if (job.writeNeeded()) records.WriteJob(job, false);
        return;
    }
    if (state != 1) return;
    visit.set(queue_rec::state, uint8_t{2});
    visit.Touch();
    if (!g->confirmed.empty()) {
        AddDeferredEvent(g, &visit, sim_event::GoToJump);
        return;
    }
    SimJobRecord job;
    if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
    PassJobOn(g, job, 2);  // the connectors' transfer delivers it as completed
    visit.set(queue_rec::state, uint8_t{6});
    if (job.writeNeeded()) records.WriteJob(job, false);
}

void CSimRun::goToJump(CSimGoTo* g, SimQueueRecord& visit) {
    SimJobRecord job;
    if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
    visit.set(queue_rec::state, uint8_t{1});
    moveVisit(g, visit, false);
    records.WriteQueue(visit, false);
    job.set(job_rec::withdrawalMark, static_cast<uint8_t>(job.get(job_rec::withdrawalMark) + 1));
    job.Touch();
    records.WriteJob(job, false);
    CSimGoTo* outer = jumping;
    jumping = g;
    WithdrawFromSuccessors(g, job);
    jumping = outer;
    RunDeferredEvents();
    if (records.ReadJob(job.get(job_rec::recordNumber), job) != 0) return;
    PassJobOn(g, job, 6);
    if (job.writeNeeded()) records.WriteJob(job, false);
}

void CSimRun::goToPassJobOn(CSimGoTo* g, SimJobRecord& job, uint8_t kind) {
    const bool jumps = g->role == 0 && !g->confirmed.empty();
    forOutgoingInFlowOrder(g, [&](CSimLink* link) {
        if (jumps && kind == 6 && IsExpansionNode(link->targetElement())) return;
        sendAlong(link, job, kind);
    });
    if (g->role != 0 || kind == 7 || kind == 27) return;
    for (CSimGoTo* target : g->confirmed) ReceiveJob(target, job, 0, kind);
}

// ---- Withdrawal ----

void CSimRun::WithdrawJob(CSimElement* e, SimJobRecord& job, int32_t index) {
    if (!e || records.Faulted()) return;
    if (e->TypeId() == sim_type::Process) {
        processWithdraws(static_cast<CSimProcess*>(e), job, index);
        return;
    }
    if (IsExpansionNode(e) && e->owningProcess() && e == e->owningProcess()->finalTask) {
        finalTaskWithdraws(e, job, index);
        return;
    }
    SimQueueRecord visit;
    const int32_t family = job.get(job_rec::familyRoot);
    bool entered = false;
    if (!findVisit(e, family, visit, false)) {
        if (!findVisit(e, family, visit, true)) return;
        entered = true;
    }
    if (records.ArrivalOf(visit, index) == 0) return;
    const uint8_t state = visit.get(queue_rec::state);
    switch (state) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
        releaseAll(e, visit, false);
        visit.set(queue_rec::demandsMade, uint8_t{0});
        changeState(e, visit, 7);
        if (entered) moveVisit(e, visit, false);
        break;
    case 6:
        ++e->waiting;
        visit.set(queue_rec::demandsMade, uint8_t{0});
        if (entered) moveVisit(e, visit, false);
        break;
    case 7:
    case 27:
        if (entered) moveVisit(e, visit, false);
        break;
    default: break;
    }
    records.SetArrival(visit, index, 0);
    if (visit.get(queue_rec::state) <= 99) {
        visit.set(queue_rec::state, uint8_t{101});
        AddDeferredEvent(e, &visit, sim_event::Withdraw);
    }
    records.WriteQueue(visit, false);
}

void CSimRun::withdrawOnward(CSimElement* e, SimQueueRecord& visit) {
    visit.set(queue_rec::state, static_cast<uint8_t>(visit.get(queue_rec::state) - 100));
    visit.Touch();
    records.WriteQueue(visit, false);
    SimJobRecord job;
    if (records.ReadJob(visit.get(queue_rec::job), job) != 0) return;
    WithdrawFromSuccessors(e, job);
    if (job.writeNeeded()) records.WriteJob(job, false);
}

void CSimRun::WithdrawFromSuccessors(CSimElement* e, SimJobRecord& job) {
    if (!e) return;
    if (e->TypeId() == sim_type::Process) {
        processWithdrawOnward(static_cast<CSimProcess*>(e), job);
        return;
    }
    if (e->TypeId() == sim_type::GoTo) {
        auto* g = static_cast<CSimGoTo*>(e);
        for (int32_t i = 0; i < g->OutgoingCount(); ++i) {
            CSimLink* link = g->OutgoingLink(i);
            if (link && link->targetElement()) WithdrawJob(link->targetElement(), job, link->targetElement()->IncomingLinkIndex(link));
        }
        if (g->role == 0 && jumping == g)
            for (CSimGoTo* target : g->confirmed) WithdrawJob(target, job, 0);
        return;
    }
    forOutgoingInFlowOrder(e, [&](CSimLink* link) {
        if (CSimElement* target = link->targetElement()) WithdrawJob(target, job, target->IncomingLinkIndex(link));
    });
}

void CSimRun::finalTaskWithdraws(CSimElement* f, SimJobRecord& job, int32_t index) {
    SimQueueRecord visit;
    const int32_t family = job.get(job_rec::familyRoot);
    bool entered = false;
    if (!findVisit(f, family, visit, false)) {
        if (!findVisit(f, family, visit, true)) return;
        entered = true;
    }
    const uint8_t state = visit.get(queue_rec::state);
    if (state == 6) {
        ++f->waiting;
        visit.set(queue_rec::demandsMade, uint8_t{0});
    }
    if (entered && (state == 6 || state == 7 || state == 27)) moveVisit(f, visit, false);
    records.SetArrival(visit, index, 0);
    visit.set(queue_rec::state, uint8_t{1});
    records.WriteQueue(visit, false);
    CSimLink* link = index >= 0 && index < f->IncomingCount() ? f->IncomingLink(index) : nullptr;
    processExitWithdrawn(f->owningProcess(), job, link);
}

// ---- Process elements ----

bool CSimRun::processVisit(CSimProcess* p, int32_t familyRoot, SimQueueRecord& out) {
    return findVisit(p, familyRoot, out, false) || findVisit(p, familyRoot, out, true);
}

void CSimRun::startTokens(CSimProcess* p, SimJobRecord& job) {
    if (!view || !p) return;
    for (CSimGoTo* target : view->goTos)
        if (target->role == 1 && target->owningProcess() == p && IsFreeTarget(view, target))
            ReceiveJob(target, job, 0, 18);
}

// What the inner connector of entry ports takes: the join of the arrivals over every outer connector
// that feeds it (0 while one has not delivered). Branches of a decision that meet at the element are
// joined there, as at any element: the pass enters once, when the branch taken is in.
uint8_t CSimRun::entryArrival(CSimProcess* p, const SimQueueRecord& visit, const CSimLink* inner) {
    int32_t result = 0;
    for (const SimPort& port : p->entryPorts) {
        if (port.inner != inner) continue;
        const int32_t i = p->IncomingLinkIndex(port.outer);
        if (i < 0) continue;
        const uint8_t a = records.ArrivalOf(visit, i);
        if (a == 0) return 0;
        result = JoinArrival(result, a);
    }
    return static_cast<uint8_t>(result);
}

void CSimRun::enterPass(CSimProcess* p, SimJobRecord& passJob, const SimQueueRecord& visit, const CSimLink* inner) {
    const uint8_t joined = entryArrival(p, visit, inner);
    if (joined == 0) return;
    for (const SimPort& port : p->entryPorts)
        if (port.inner == inner) {
            sendAlong(port.inner, passJob, joined == 7 ? uint8_t{27} : joined);
            return;
        }
}

// The inner connectors of the entry ports fed by the outer connector, each once.
std::vector<CSimLink*> CSimRun::entryInners(CSimProcess* p, const CSimLink* outer) {
    std::vector<CSimLink*> inners;
    for (const SimPort& port : p->entryPorts)
        if ((outer == nullptr || port.outer == outer) && port.inner != nullptr &&
            std::find(inners.begin(), inners.end(), port.inner) == inners.end())
            inners.push_back(port.inner);
    return inners;
}

// Whether the pass is still the process's running one: a pass whose Initial Task leads straight to
// its Final Task may be through (or the whole job with it) before its start tokens go, and a token
// sent for it then opens visits nothing ever closes.
bool CSimRun::passStillRuns(CSimProcess* p, const SimJobRecord& job, const SimJobRecord& pass) {
    SimQueueRecord visit;
    if (!processVisit(p, job.get(job_rec::familyRoot), visit)) return false;
    return visit.get(queue_rec::passJob) == pass.get(job_rec::recordNumber) && visit.get(queue_rec::state) != 6;
}

void CSimRun::processReceives(CSimProcess* p, SimJobRecord& job, int32_t index, uint8_t kind) {
    SimQueueRecord visit;
    const bool known = processVisit(p, job.get(job_rec::familyRoot), visit);
    if (!known) {
        if (records.Faulted()) return;
        records.OpenVisit(ids.IdOf(p), job, visit);
        ++p->waiting;
        visit.set(queue_rec::state, uint8_t{7});
        moveVisit(p, visit, true);
        // The child job runs the expansion; with repeats each pass has a job of its own under it.
        SimJobRecord child;
        CreateJobRecord(&job, child);
        child.set(job_rec::processElement, ids.IdOf(p));
        child.set(job_rec::repeatNumber, -1);
        child.Touch();
        records.WriteJob(child, false);
        visit.set(queue_rec::childJob, child.get(job_rec::recordNumber));
        visit.set(queue_rec::passJob, child.get(job_rec::recordNumber));
        visit.set(queue_rec::choice, 0);  // the pass counter
        if (p->Repeats() > 0) {
            SimJobRecord pass;
            CreateJobRecord(&child, pass);
            pass.set(job_rec::processElement, ids.IdOf(p));
            pass.set(job_rec::repeatNumber, 0);
            pass.Touch();
            records.WriteJob(pass, false);
            visit.set(queue_rec::passJob, pass.get(job_rec::recordNumber));
        }
        visit.Touch();
        records.WriteQueue(visit, false);
    }
    records.SetArrival(visit, index, kind);
    CSimLink* outer = index >= 0 && index < p->IncomingCount() ? p->IncomingLink(index) : nullptr;
    const std::vector<CSimLink*> inners = entryInners(p, outer);
    bool runs = false;
    for (CSimLink* inner : inners)
        if (!IsExpansionNode(inner->targetElement()) && entryArrival(p, visit, inner) == 6) runs = true;
    if (visit.get(queue_rec::state) == 7 && runs) {
        visit.set(queue_rec::state, uint8_t{0});
        ++p->inService;
        p->NoteStart(clock);
    }
    records.WriteQueue(visit, false);
    SimJobRecord pass;
    if (records.ReadJob(visit.get(queue_rec::passJob), pass) != 0) return;
    for (CSimLink* inner : inners) enterPass(p, pass, visit, inner);
    if (!known && p != SimTopProcess(view) && passStillRuns(p, job, pass)) startTokens(p, pass);
    if (pass.writeNeeded()) records.WriteJob(pass, false);
}

bool CSimRun::passSettled(const SimJobRecord& job) {
    for (int32_t n = job.get(job_rec::firstVisit); n >= 0;) {
        SimQueueRecord v;
        if (records.ReadQueue(n, v) != 0) return false;
        const uint8_t s = v.get(queue_rec::state);
        if (s != 6 && s != 7 && s != 27) return false;
        n = v.get(queue_rec::nextOfJob);
    }
    return true;
}

void CSimRun::completeWithin(CSimProcess* p, SimJobRecord& inner, const SimQueueRecord& outerVisit) {
    const bool passedOver = outerVisit.get(queue_rec::state) == 7;
    inner.set(job_rec::state, uint8_t{static_cast<uint8_t>(passedOver ? 7 : 6)});
    inner.setTime(job_rec::completed, clock);
    inner.Touch();
    records.WriteJob(inner, false);
    if (!passedOver) p->NoteCompletion(clock);
    SimQueueRecord v;
    if (records.ReadQueue(outerVisit.get(queue_rec::recordNumber), v) != 0) return;
    if (v.get(queue_rec::state) == 0) {
        v.set(queue_rec::state, uint8_t{6});
        --p->inService;
        v.Touch();
        records.WriteQueue(v, false);
    }
}

void CSimRun::deliverExit(CSimProcess* p, SimJobRecord& outer, CSimLink* link, uint8_t kind) {
    CSimProcess* owner = p->owningProcess();
    for (const SimPort& port : p->exitPorts) {
        if (port.inner != link || !port.outer) continue;
        CSimElement* target = port.outer->targetElement();
        // The plain connector to the owner's Final Task closes when the pass is settled.
        if (owner && target == owner->finalTask && port.outer->phi == nullptr) continue;
        if (kind == 9) {
            if (target) WithdrawJob(target, outer, target->IncomingLinkIndex(port.outer));
        } else {
            sendAlong(port.outer, outer, kind);
        }
    }
}

void CSimRun::closeToOwnersFinalTask(CSimProcess* p, SimJobRecord& outer, uint8_t kind) {
    CSimProcess* owner = p->owningProcess();
    if (!owner) return;
    for (int32_t i = 0; i < p->OutgoingCount(); ++i) {
        CSimLink* link = p->OutgoingLink(i);
        if (!link || link->phi != nullptr || link->targetElement() != owner->finalTask) continue;
        if (kind == 9)
            WithdrawJob(link->targetElement(), outer, link->targetElement()->IncomingLinkIndex(link));
        else
            sendAlong(link, outer, kind);
    }
}

bool CSimRun::processExit(CSimProcess* p, SimJobRecord& q, CSimLink* link, uint8_t kind) {
    if (!p) return false;
    const int32_t repeats = p->Repeats();
    SimJobRecord parent;
    if (records.ReadJob(q.get(job_rec::parent), parent) != 0) return false;
    SimJobRecord outer = parent;
    if (repeats > 0 && records.ReadJob(parent.get(job_rec::parent), outer) != 0) return false;
    SimQueueRecord visit;
    if (!processVisit(p, outer.get(job_rec::familyRoot), visit)) return false;
    const bool settled = passSettled(q);
    const bool passThrough = link && link->sourceElement() == p->initialTask;
    // What the connectors to the owner's Final Task get when the job is through: the exit's kind
    // when the expansion ended there, passed over otherwise.
    const uint8_t closing = kind == 6 || kind == 27 ? kind : uint8_t{7};
    if (repeats > 0) {
        const int32_t counter = visit.get(queue_rec::choice);
        const int exitKind = kind == 27 || passThrough ? 1 : 0;
        if ((exitKind == 1 && counter == 0) || (exitKind == 0 && counter == repeats)) deliverExit(p, outer, link, kind);
        if (!settled) return true;
        q.set(job_rec::state, uint8_t{6});
        q.setTime(job_rec::completed, clock);
        q.Touch();
        records.WriteJob(q, false);
        if (counter < repeats) {
            visit.set(queue_rec::choice, counter + 1);
            SimJobRecord next;
            CreateJobRecord(&parent, next);
            next.set(job_rec::processElement, ids.IdOf(p));
            next.set(job_rec::repeatNumber, counter + 1);
            next.Touch();
            records.WriteJob(next, false);
            visit.set(queue_rec::passJob, next.get(job_rec::recordNumber));
            visit.Touch();
            records.WriteQueue(visit, false);
            // Every way in again, but what came passed over from outside (the pass before carried it).
            for (CSimLink* inner : entryInners(p, nullptr))
                if (entryArrival(p, visit, inner) != 27) enterPass(p, next, visit, inner);
            startTokens(p, next);
            if (next.writeNeeded()) records.WriteJob(next, false);
            return true;
        }
        if (records.ReadJob(parent.get(job_rec::recordNumber), parent) != 0) return true;
        completeWithin(p, parent, visit);
        if (records.ReadJob(outer.get(job_rec::recordNumber), outer) != 0) return true;
        closeToOwnersFinalTask(p, outer, closing);
        if (outer.writeNeeded()) records.WriteJob(outer, false);
        return true;
    }
    if (settled) completeWithin(p, q, visit);
    if (records.ReadJob(outer.get(job_rec::recordNumber), outer) != 0) return true;
    deliverExit(p, outer, link, kind);
    if (settled) closeToOwnersFinalTask(p, outer, closing);
    if (outer.writeNeeded()) records.WriteJob(outer, false);
    return true;
}

void CSimRun::processExitWithdrawn(CSimProcess* p, SimJobRecord& q, CSimLink* link) {
    if (!p || p == SimTopProcess(view)) return;
    SimJobRecord outer;
    if (records.ReadJob(q.get(job_rec::parent), outer) != 0) return;
    if (p->Repeats() > 0) {
        if (records.ReadJob(outer.get(job_rec::parent), outer) != 0) return;
        deliverExit(p, outer, link, 9);
    } else {
        deliverExit(p, outer, link, 9);
        q.set(job_rec::state, uint8_t{0});
        q.Touch();
        records.WriteJob(q, false);
        closeToOwnersFinalTask(p, outer, 9);
    }
    if (outer.writeNeeded()) records.WriteJob(outer, false);
}

void CSimRun::processWithdraws(CSimProcess* p, SimJobRecord& job, int32_t index) {
    SimQueueRecord visit;
    if (!processVisit(p, job.get(job_rec::familyRoot), visit)) return;
    const uint8_t a = records.ArrivalOf(visit, index);
    if (a == 0 || a == 9) return;
    records.SetArrival(visit, index, 9);
    if (!job.get(job_rec::withdrawalMark)) {
        job.set(job_rec::withdrawalMark, uint8_t{1});
        job.Touch();
        records.WriteJob(job, false);
    }
    bool stillIn = false;
    for (int32_t i = 0; i < p->IncomingCount(); ++i) stillIn |= records.ArrivalOf(visit, i) == 6;
    const uint8_t before = visit.get(queue_rec::state);
    if (before < 100) {
        visit.set(queue_rec::state, uint8_t{static_cast<uint8_t>(stillIn ? 100 : 107)});
        AddDeferredEvent(p, &visit, sim_event::Withdraw);
    } else {
        visit.set(queue_rec::state, uint8_t{static_cast<uint8_t>(stillIn ? 100 : 107)});
    }
    records.WriteQueue(visit, false);
}

void CSimRun::processWithdrawOnward(CSimProcess* p, SimJobRecord& job) {
    SimQueueRecord visit;
    if (!processVisit(p, job.get(job_rec::familyRoot), visit)) return;
    SimJobRecord pass;
    if (records.ReadJob(visit.get(queue_rec::passJob), pass) != 0) return;
    if (!pass.get(job_rec::withdrawalMark)) {
        pass.set(job_rec::withdrawalMark, uint8_t{1});
        pass.Touch();
    }
    for (int32_t i = 0; i < p->IncomingCount(); ++i) {
        if (records.ArrivalOf(visit, i) != 9) continue;
        records.SetArrival(visit, i, 0);
        CSimLink* outer = p->IncomingLink(i);
        for (const SimPort& port : p->entryPorts)
            if (port.outer == outer && port.inner->targetElement())
                WithdrawJob(port.inner->targetElement(), pass, port.inner->targetElement()->IncomingLinkIndex(port.inner));
    }
    records.WriteQueue(visit, false);
    if (pass.writeNeeded()) records.WriteJob(pass, false);
}
