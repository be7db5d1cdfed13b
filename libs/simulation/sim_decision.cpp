// Decisions, their bases and groups, the branch table, and the assignment of branches to the case
// being enumerated.
#include "libs/simulation/sim_decision.h"

#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <numeric>

namespace {

namespace decision_rec = records::element_record;

constexpr int32_t kChoiceTable = 47;
constexpr size_t kChoiceNameOffset = 4;
constexpr size_t kChoiceAnswerOffset = 49;
constexpr int32_t kYesNoMark = 2;
constexpr size_t kBranchKey = 0;
constexpr size_t kBranchName = 4;
constexpr size_t kBranchNameBytes = 36;
constexpr size_t kBranchProbability = 41;
constexpr int32_t kNoSplitMark = 1;

bool IsBypassed(int32_t s) { return s == sim_status::Bypassed || s == sim_status::BypassedSecond; }
bool IsReached(int32_t s) { return s == sim_status::Reached || s == sim_status::ReachedSecond; }

CSimDecisionBase* BaseOf(CSimElement* element) { return dynamic_cast<CSimDecisionBase*>(element); }

}  // namespace

// ---- The base ----

CSimDecisionBase::CSimDecisionBase(CSimulationView* view, const ElementRecord& record, CSimDecision* owner,
                                   CSimProcess* process)
    : CSimElement(view, nullptr, record, process, sim_type::Decision), decision(owner) {
    DecisionRecord();
    if (view != nullptr) view->decisionBases.push_back(this);
}

bool CSimDecisionBase::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData) {
    if (message.kind != sim_kind::AssignBranches) return false;
    const int32_t i = IncomingLinkIndex(link);
    if (i < 0 || i >= JobStateRecord::kInputs) return false;
    JobStateRecord* own = DecisionRecord();
    own->inputs[i] = static_cast<uint8_t>(message.status);
    if (message.status == sim_status::Bypassed && link->IsDecisionLink()) return false;
    bool anyArrived = false, anyReached = false;
    for (int32_t j = 0; j < std::min(IncomingCount(), JobStateRecord::kInputs); ++j) {
        const uint8_t input = own->inputs[j];
        if (input == 0) {
            CSimLink* in = IncomingLink(j);
            if (in != nullptr && in->IsDecisionLink()) continue;
            return false;  // waits for that link
        }
        anyArrived = true;
        if (input != sim_status::Bypassed) anyReached = true;
    }
    if (!anyArrived) return false;
    const int32_t result = anyReached ? sim_status::Reached : sim_status::Bypassed;
    if (result == sim_status::Bypassed && own->state > 1) return false;
    if (own->state > 10) return false;
    own->state = static_cast<uint8_t>(result + 10);
    Post(message.sender, own, result == sim_status::Bypassed ? sim_kind::AssignBypassed : sim_kind::AssignBranches,
         message.status, SimMessageData{});
    return false;
}

bool CSimDecisionBase::HandleMessage(SimMessage& message) {
    if (message.kind != sim_kind::AssignBranches && message.kind != sim_kind::AssignBypassed) return false;
    JobStateRecord* own = DecisionRecord();
    if (own->passCounter > 1) return false;
    uint8_t inputs[JobStateRecord::kInputs];
    std::memcpy(inputs, own->inputs, sizeof inputs);
    own->state = static_cast<uint8_t>(own->state - 10);
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        CSimDecisionBase* next = link != nullptr ? BaseOf(link->targetElement()) : nullptr;
        if (next == nullptr) continue;
        const int32_t at = next->IncomingLinkIndex(link);
        if (at >= 0 && at < JobStateRecord::kInputs) next->DecisionRecord()->inputs[at] = 0;
    }
    for (uint8_t& input : own->inputs)
        if (input == sim_status::Reached) input = sim_status::Bypassed;
    SimMessage out{this, own, sim_kind::AssignBranches, sim_status::Bypassed, SimMessageData{}};
    if (own->state == sim_state::Bypassed) {
        SendToSuccessors(out);
        return false;
    }

    CSimulationView* v = view();
    CSimDecision* root = decision != nullptr ? decision->GroupRoot() : nullptr;
    SimCaseRecord* current = v->currentCase;
    int32_t chosen = 0;
    if (root != nullptr && current != nullptr) {
        const int32_t pass = own->passCounter;
        const int32_t position = root->PositionForPass(pass, true);
        const uint8_t stored = position >= 0 ? current->choices[static_cast<size_t>(position)] : 0;
        if (stored != 0) chosen = stored - 1;
        else if (pass > 0) chosen = std::max(FirstFreeBranch(v, root, *current), 0);
        if (pass > 0) current->splitFlag = 1;
        if (stored == 0) {
            const float before = current->probability;
            if (position >= 0) current->choices[static_cast<size_t>(position)] = static_cast<uint8_t>(chosen + 1);
            if (pass == 0) {
                current->probability = before * root->BranchProbability(chosen);
                const bool noSplit = ((message.data.value >> 16) & 0xFFFF) == kNoSplitMark;
                if (chosen == 0 && !noSplit) {
                    for (int32_t b = 1; b < root->BranchCount(); ++b) {
                        SimCaseRecord split = current->SplitCopy();
                        split.probability = before * root->BranchProbability(b);
                        if (position >= 0) split.choices[static_cast<size_t>(position)] = static_cast<uint8_t>(b + 1);
                        v->newCases.push_back(split);
                    }
                }
            }
        }
    }
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        out.status = link->branchIndex == chosen ? BranchStatus(this, inputs, link) : sim_status::Bypassed;
        link->Deliver(out, SimMessageData{nullptr, link->phi, 0});
        v->RunPendingMessages(1);
    }
    ++own->passCounter;
    return false;
}

void CSimDecisionBase::SendToSuccessors(SimMessage& message) {
    for (int32_t i = 0; i < OutgoingCount(); ++i)
        if (CSimLink* link = OutgoingLink(i)) link->Deliver(message, SimMessageData{nullptr, link->phi, 0});
}

// ---- The decision ----

CSimDecision::CSimDecision(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
    : CSimElement(view, shape, record, owner, sim_type::Decision) {
    std::fill(std::begin(positions), std::end(positions), -1);
    base = std::make_unique<CSimDecisionBase>(view, record, this, owner);
}

CSimDecision::~CSimDecision() {
    if (branchTable != 0) GlobalFree(branchTable);
    if (view() != nullptr) {
        auto& bases = view()->decisionBases;
        bases.erase(std::remove(bases.begin(), bases.end(), base.get()), bases.end());
        auto& listed = view()->decisions;
        std::replace(listed.begin(), listed.end(), this, static_cast<CSimDecision*>(nullptr));
    }
}

bool CSimDecision::IsYesNo() const { return bytes::load_i32(record.data(), decision_rec::function.offset) == kYesNoMark; }

KitExtent CSimDecision::PortExtent(CKitLinkElement* link, int32_t side) {
    auto* l = dynamic_cast<CSimLink*>(link);
    if (IsYesNo() && side == 0 && l != nullptr && l->branchAnswer == 0) return KitExtent{0.5f, 0.68f, 0, 0};
    return KitExtent{0.32f, 0.5f, 0.36f, 0};
}

float CSimDecision::SidePosition(CKitLinkElement* link, bool after) {
    auto* l = dynamic_cast<CSimLink*>(link);
    if (IsYesNo() && after && l != nullptr && l->branchAnswer == 0) return 0.5f;
    return CSimElement::SidePosition(link, after);
}

int32_t CSimDecision::BranchKey(int32_t branch) const {
    if (branch < 0 || branch >= branchCount || branchTable == 0) return 0;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(branchTable));
    const int32_t key = p != nullptr ? bytes::load_i32(p, static_cast<size_t>(branch) * kBranchEntryBytes + kBranchKey) : 0;
    GlobalUnlock(branchTable);
    return key;
}

std::string CSimDecision::BranchName(int32_t branch) const {
    if (branch < 0 || branch >= branchCount || branchTable == 0) return {};
    const auto* p = static_cast<const uint8_t*>(GlobalLock(branchTable));
    std::string name =
        p != nullptr ? bytes::load_text(p, static_cast<size_t>(branch) * kBranchEntryBytes + kBranchName, kBranchNameBytes) : "";
    GlobalUnlock(branchTable);
    return name;
}

float CSimDecision::BranchProbability(int32_t branch) const {
    if (branch < 0 || branch >= branchCount || branchTable == 0) return 0;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(branchTable));
    const float probability =
        p != nullptr ? bytes::load_f32(p, static_cast<size_t>(branch) * kBranchEntryBytes + kBranchProbability) : 0;
    GlobalUnlock(branchTable);
    return probability;
}

void CSimDecision::AddBranch(int32_t key, const std::string& name, float probability) {
    const size_t bytesNeeded = static_cast<size_t>(branchCount + 1) * kBranchEntryBytes;
    HGLOBAL grown = branchTable == 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytesNeeded)
                                     : GlobalReAlloc(branchTable, bytesNeeded, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == 0) return;
    branchTable = grown;
    auto* p = static_cast<uint8_t*>(GlobalLock(branchTable));
    if (p == nullptr) return;
    uint8_t* entry = p + static_cast<size_t>(branchCount) * kBranchEntryBytes;
    std::memset(entry, 0, kBranchEntryBytes);
    bytes::store_i32(entry, kBranchKey, key);
    bytes::store_text(entry, kBranchName, kBranchNameBytes, name);
    bytes::store_f32(entry, kBranchProbability, probability);
    GlobalUnlock(branchTable);
    ++branchCount;
}

void CSimDecision::SortAndNormaliseBranches() {
    if (branchTable == 0 || branchCount == 0) return;
    auto* p = static_cast<uint8_t*>(GlobalLock(branchTable));
    if (p == nullptr) return;
    std::vector<std::array<uint8_t, kBranchEntryBytes>> entries(static_cast<size_t>(branchCount));
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(entries[i].data(), p + i * kBranchEntryBytes, kBranchEntryBytes);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return bytes::load_f32(a.data(), kBranchProbability) < bytes::load_f32(b.data(), kBranchProbability);
    });
    float sum = 0;
    for (const auto& e : entries) sum += bytes::load_f32(e.data(), kBranchProbability);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (sum != 0)
            bytes::store_f32(entries[i].data(), kBranchProbability, bytes::load_f32(entries[i].data(), kBranchProbability) / sum);
        std::memcpy(p + i * kBranchEntryBytes, entries[i].data(), kBranchEntryBytes);
    }
    GlobalUnlock(branchTable);
}

int32_t CSimDecision::BuildBranchTable() {
    std::map<int32_t, uint8_t> answers;
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        const int32_t key = link->targetKey;
        if (auto known = answers.find(key); known != answers.end()) {
            link->branchAnswer = known->second;
            continue;
        }
        const FoundHostRecords found = FindHostRecordsByKey(view()->host, kChoiceTable, 0, key);
        const bool have = found.status == 0 && found.count() > 0 && found.recordSize > kChoiceAnswerOffset;
        std::string name;
        uint8_t answer = 0;
        float probability = 0;
        if (have) {
            name = bytes::load_trimmed(found.record(0), kChoiceNameOffset, kBranchNameBytes);
            answer = found.record(0)[kChoiceAnswerOffset];
            if (IsYesNo()) {
                link->branchAnswer = answer;
                probability = bytes::load_f32(record.data(), answer == 1 ? decision_rec::elapsed_duration.offset
                                                                         : decision_rec::working_duration.offset);
            } else if (CSimElement* target = link->targetElement(); target != nullptr && target->TypeId() == sim_type::Choice) {
                probability = bytes::load_f32(target->record.data(), decision_rec::elapsed_duration.offset);
            }
        }
        answers[key] = link->branchAnswer;
        AddBranch(key, name, probability);
    }
    SortAndNormaliseBranches();
    return branchCount;
}

int32_t CSimDecision::PositionForPass(int32_t pass, bool take) {
    if (pass < 0 || pass >= kMostPasses) return -1;
    auto& listed = view()->decisions;
    if (positions[pass] < 0 && take && static_cast<int32_t>(listed.size()) < CSimulationView::kMostDecisions) {
        positions[pass] = static_cast<int32_t>(listed.size());
        listed.push_back(this);
    }
    return positions[pass];
}

bool CSimDecision::ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) {
    const int32_t k = message.context != nullptr ? message.context->key : 0;
    const int32_t i = IncomingLinkIndex(link);
    switch (message.kind) {
    case sim_kind::MarkExpansion: {
        JobStateRecord* own = EnsureJobStateRecord(k);
        if (i >= 0) own->inputs[i] = sim_status::Reached;
        if (Join(*own) != 0) Post(message.sender, own, message.kind, message.status, data);
        return link != nullptr && link->phi != nullptr && !link->backLink;
    }
    case sim_kind::EnumerateChoices: {
        if (data.choices == nullptr) return false;
        JobStateRecord* own = EnsureJobStateRecord(k);
        if (choiceList == nullptr) choiceList = std::make_unique<BranchChoiceList>();
        else choiceList->clear();
        CopyChoices(*choiceList, data.choices, link != nullptr ? link->phi : nullptr);
        const bool arrivedBefore = i >= 0 && own->inputs[i] != 0;
        const int32_t caseStatus = arrivedBefore ? 1 : (choiceList->empty() ? 0 : choiceList->front().status);
        const bool made = MakeDecisionLinks(this, *choiceList, caseStatus);
        choiceList->clear();
        if (i >= 0) own->inputs[i] = static_cast<uint8_t>(message.status);
        if (made && (own->state != sim_state::Reached || caseStatus != 0)) {
            SimMessage now = message;
            now.context = own;
            now.status = caseStatus;
            HandleMessage(now);
        }
        return false;
    }
    case sim_kind::ShowCase:
    case sim_kind::WriteCase: {
        if (i < 0) return false;
        JobStateRecord* own = EnsureJobStateRecord(k);
        if (message.status == sim_status::WeakBypass) {
            own->inputs[i] = sim_status::WeakBypass;
            return false;
        }
        if (IsReached(own->inputs[i]) && IsBypassed(message.status)) return false;
        own->inputs[i] = static_cast<uint8_t>(message.status);
        if (own->state != sim_state::LaidOut) {
            own->state = sim_state::LaidOut;
            SimMessage now = message;
            now.context = own;
            HandleMessage(now);
        }
        return false;
    }
    case sim_kind::RearmLoopStart: {
        const bool result = CSimElement::ReceiveMessage(message, link, data);
        std::fill(sendCounters.begin(), sendCounters.end(), 0);
        return result;
    }
    default: return CSimElement::ReceiveMessage(message, link, data);
    }
}

bool CSimDecision::HandleMessage(SimMessage& message) {
    if (message.kind == sim_kind::EnumerateChoices) {
        CSimDecision* root = GroupRoot();
        for (int32_t b = 0; b < root->BranchCount(); ++b) {
            const int32_t key = root->BranchKey(b);
            for (int32_t i = 0; i < OutgoingCount(); ++i) {
                CSimLink* link = OutgoingLink(i);
                if (link == nullptr || link->targetKey != key) continue;
                BranchChoiceList one{BranchChoice{this, b, static_cast<uint8_t>(message.status), link->phi, link->backLink}};
                SimMessage out = message;
                out.sender = this;
                out.status = sim_status::Reached;
                out.data.choices = &one;
                link->Deliver(out, out.data);
            }
        }
        return false;
    }
    if (message.kind != sim_kind::ShowCase && message.kind != sim_kind::WriteCase) return CSimElement::HandleMessage(message);

    JobStateRecord* own = message.context;
    if (own == nullptr) return false;
    own->state = sim_state::Reached;
    const int32_t joined = Join(*own);
    CSimDecision* root = GroupRoot();
    const int32_t position = root->PositionForPass(own->passCounter, false);
    const SimCaseRecord* shown = view()->currentCase;
    const uint8_t stored = position >= 0 && shown != nullptr ? shown->choices[static_cast<size_t>(position)] : 0;
    const bool haveTarget = stored != 0;
    const int32_t targetKey = haveTarget ? root->BranchKey(stored - 1) : 0;
    if (IsReached(joined)) ++own->passCounter;
    sendCounters.resize(static_cast<size_t>(OutgoingCount()), 0);
    const SimMessageData came = message.data;
    const int32_t cameStatus = message.status;
    CSimElement* cameSender = message.sender;
    for (int32_t i = 0; i < OutgoingCount(); ++i) {
        CSimLink* link = OutgoingLink(i);
        if (link == nullptr) continue;
        SimMessage out = message;
        if (haveTarget && link->targetKey == targetKey) {
            if (link->phi != nullptr) {
                if (link->phi != came.phi) continue;
                out.sender = cameSender;
                out.status = cameStatus;
                out.data = came;
            } else {
                if (came.phi != nullptr || cameStatus == sim_status::Bypassed) continue;
                // A written case holds no decision, so its link must come from the element the path
                // came from, or the case process loses its flow through the decision.
                out.sender = message.kind == sim_kind::WriteCase ? cameSender : this;
                out.status = sim_status::Reached;
                out.data = SimMessageData{};
            }
        } else {
            out.sender = nullptr;
            out.status = sim_status::Bypassed;
            out.data = SimMessageData{};
        }
        ++sendCounters[static_cast<size_t>(i)];
        link->Deliver(out, out.data);
    }
    if (joined != 0) {
        for (int32_t i = 0; i < OutgoingCount(); ++i) {
            CSimLink* link = OutgoingLink(i);
            if (link == nullptr || sendCounters[static_cast<size_t>(i)] != 0) continue;
            SimMessage out = message;
            out.sender = nullptr;
            out.status = sim_status::Bypassed;
            out.data = SimMessageData{};
            link->Deliver(out, out.data);
        }
        std::fill(sendCounters.begin(), sendCounters.end(), 0);
    }
    return false;
}

// ---- Groups, branches and decision links ----

CSimDecisionBase* MakeCaseLeader(CSimulationView* view) {
    if (view->leader != nullptr) return view->leader;
    ElementRecord record{};
    record[decision_rec::kind.offset] = 8;
    std::memset(record.data() + decision_rec::name.offset, ' ', decision_rec::name.width - 1);
    std::memcpy(record.data() + decision_rec::name.offset, "Leader Param", 12);
    std::memcpy(record.data() + decision_rec::number_text.offset, "00", 2);
    record[decision_rec::resource_requirements.offset] = 1;
    view->ownBases.push_back(std::make_unique<CSimDecisionBase>(view, record, nullptr, nullptr));
    view->leader = view->ownBases.back().get();
    return view->leader;
}

int32_t JoinDecisionGroup(CSimDecision* decision, CSimDecision* root) {
    if (decision == nullptr || root == nullptr || decision == root) return -1;
    if (root->groupRoot == decision) return -1;
    std::vector<CSimDecision*> joining{decision};
    for (size_t i = 0; i < joining.size(); ++i)
        for (CSimDecision* member : joining[i]->members)
            if (std::find(joining.begin(), joining.end(), member) == joining.end()) joining.push_back(member);
    if (std::find(joining.begin(), joining.end(), root) != joining.end()) return -1;
    for (CSimDecision* d : joining) {
        d->groupRoot = root;
        d->members.clear();
        if (std::find(root->members.begin(), root->members.end(), d) == root->members.end()) root->members.push_back(d);
    }
    return 0;
}

int32_t FirstFreeBranch(CSimulationView* view, CSimDecision* decision, const SimCaseRecord& caseRecord) {
    std::vector<int32_t> collected;
    const auto& listed = view->decisions;
    for (size_t p = 0; p < listed.size() && p < caseRecord.choices.size(); ++p)
        if (listed[p] == decision && caseRecord.choices[p] != 0) collected.push_back(caseRecord.choices[p] - 1);
    if (collected.empty()) return -1;
    for (int32_t b = 0; b < decision->BranchCount(); ++b)
        if (std::find(collected.begin(), collected.end(), b) == collected.end()) return b;
    return collected.back();
}

int32_t BranchStatus(CSimDecisionBase* base, const uint8_t* inputs, CSimLink* link) {
    if (link == nullptr || link->phi == nullptr) return sim_status::Reached;
    for (int32_t j = 0; j < std::min(base->IncomingCount(), JobStateRecord::kInputs); ++j) {
        CSimLink* in = base->IncomingLink(j);
        if (in == nullptr || in->phi == nullptr || in->phi == link->phi) continue;
        if (!IsBypassed(inputs[j])) return sim_status::Reached;
    }
    return sim_status::Bypassed;
}

bool MakeDecisionLinks(CSimDecision* decision, const BranchChoiceList& choices, int32_t status) {
    CSimulationView* v = decision->view();
    CSimDecisionBase* into = decision->base.get();
    bool made = false;
    for (const BranchChoice& choice : choices) {
        CSimDecisionBase* from = choice.decision != nullptr ? choice.decision->base.get() : v->leader;
        if (from == nullptr) continue;
        const int32_t caseStatus = status != 0 ? status : choice.status;
        bool exists = false;
        for (int32_t j = 0; j < into->IncomingCount() && !exists; ++j) {
            CSimLink* in = into->IncomingLink(j);
            exists = in != nullptr && in->sourceElement() == from && in->branchIndex == choice.branchIndex &&
                     in->caseStatus == caseStatus && in->phi == choice.targetPhi;
        }
        if (exists) continue;
        if (into->IncomingCount() >= JobStateRecord::kInputs) {
            v->decisionTreeFailed = true;
            continue;
        }
        auto link = std::make_unique<CSimLink>(v, from, into, nullptr);
        link->branchIndex = choice.branchIndex;
        link->caseStatus = caseStatus;
        link->phi = choice.targetPhi;
        link->backLink = choice.backLink;
        v->decisionLinks.push_back(std::move(link));
        made = true;
    }
    return made;
}
