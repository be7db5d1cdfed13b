// Decisions in the waves. A CSimDecision keeps the table of its branches (the targets of its
// outgoing links, with their probabilities summing to 1, in ascending order) and owns a
// CSimDecisionBase, the part that takes part in the case enumeration: bases are joined by decision
// links along which branch assignments (111) travel, and each base assigns its decision a branch
// in the case being enumerated, splitting off one new case per further branch. The hidden leader
// of an enumeration is a base without decision. Decisions may form groups that share the branch
// table and the case positions of their root.
#pragma once

#include "libs/simulation/sim_cases.h"
#include "libs/simulation/sim_element.h"

#include "platform/win32/types.h"

#include <memory>
#include <string>
#include <vector>

class CSimDecision;

class CSimDecisionBase : public CSimElement {
public:
    static constexpr int32_t kRecordKey = 1;

    CSimDecisionBase(CSimulationView* view, const ElementRecord& record, CSimDecision* decision, CSimProcess* owner);
    bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) override;
    bool HandleMessage(SimMessage& message) override;
    void SendToSuccessors(SimMessage& message) override;

    // Its one record (key 1) of the inputs over the decision links.
    JobStateRecord* DecisionRecord() { return EnsureJobStateRecord(kRecordKey); }

    CSimDecision* decision;  // none for the leader
};

class CSimDecision : public CSimElement {
public:
    static constexpr size_t kBranchEntryBytes = 45;
    static constexpr int32_t kMostPasses = 10;

    CSimDecision(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner);
    ~CSimDecision() override;

    KitExtent Extent() override { return KitExtent{0.32f, 0.32f, 0.36f, 0.36f}; }
    KitExtent PortExtent(CKitLinkElement* link, int32_t side) override;
    float SidePosition(CKitLinkElement* link, bool after) override;
    bool IsDecision() override { return true; }
    bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) override;
    bool HandleMessage(SimMessage& message) override;

    // The branch table (45-byte entries: target key, name, 0, probability).
    int32_t BranchCount() const { return branchCount; }
    int32_t BranchKey(int32_t branch) const;
    std::string BranchName(int32_t branch) const;
    float BranchProbability(int32_t branch) const;
    void AddBranch(int32_t key, const std::string& name, float probability);
    // Ascending by probability (equal ones keep their order), divided by their sum when it is not 0.
    void SortAndNormaliseBranches();
    // One entry per distinct target key of the outgoing links, named and weighed from table 47 and
    // the decision's record; the number of branches.
    int32_t BuildBranchTable();

    CSimDecision* GroupRoot() { return groupRoot != nullptr ? groupRoot : this; }
    // The place in the view's decision list for pass n; `take` gives it one when it has none.
    int32_t PositionForPass(int32_t pass, bool take);
    bool IsYesNo() const;

    std::unique_ptr<CSimDecisionBase> base;
    HGLOBAL branchTable = 0;
    int32_t branchCount = 0;
    CSimDecision* groupRoot = nullptr;
    std::vector<CSimDecision*> members;
    std::vector<int32_t> sendCounters;  // per outgoing link, while a case is routed
    int32_t positions[kMostPasses];
    uint8_t faulty = 0;
};

// The hidden leader of a case enumeration: a base without decision, kept by the view, from which
// the decision links of the choices without decision start.
CSimDecisionBase* MakeCaseLeader(CSimulationView* view);
// Joins the decision and all its members to the root's group: -1 for itself or a group it leads.
int32_t JoinDecisionGroup(CSimDecision* decision, CSimDecision* root);
// The lowest branch of the decision not yet chosen in the case; when all are, the last one
// collected; -1 when the case holds none of its choices.
int32_t FirstFreeBranch(CSimulationView* view, CSimDecision* decision, const SimCaseRecord& caseRecord);
// What a decision link of the chosen branch carries: 7 when every other phi reaching the base
// arrived bypassed, else 6.
int32_t BranchStatus(CSimDecisionBase* base, const uint8_t* inputs, CSimLink* link);
// Decision links into the decision's base for the choices not seen before; true when one was made.
bool MakeDecisionLinks(CSimDecision* decision, const BranchChoiceList& choices, int32_t status);
