// The design-flow pass over the current process (routing tasks, their decisions and choices, the
// stops that end them, sub-process elements) and what the export and the dump of the design-flow
// file share with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Marks that the collecting pass leaves on the elements for the export.
namespace design_mark {
constexpr uint8_t kSplitsItself = 1, kChooses = 2, kJoinOrDefault = 3, kFoldedDecision = 4, kBranch = 5,
                  kSplitsThroughDecision = 9;
}  // namespace design_mark

struct DesignElementMark {
    uint8_t flag = 0;
    uint8_t code = 0;
    int32_t branch = 0;
    int32_t done = 0;
};

// The caller's work: collect the marks (and go on after a failure) or stop at the first failure.
struct DesignFlowWork {
    bool collect = false;
    std::vector<std::vector<uint8_t>> elements;  // copies of the diagram elements (53 bytes each)
    std::vector<DesignElementMark> marks;        // one per element
    int32_t objectId = 0;                        // of the element checked last
};

// One entry of the sub-process lists: a task or a phi of the sub-process.
struct SubprocessEntry {
    uint8_t kind = 0;
    int32_t objectId = 0;
    int32_t definition = 0;  // a task's definition (table 10), a phi use's phi (table 12)
    int8_t order = -1;
    int32_t connector = 0;   // a phi: 1 an input, 2 an output
    std::string name;
};
struct SubprocessLists {
    std::vector<SubprocessEntry> tasks;  // top-down
    std::vector<SubprocessEntry> phis;
};

// Opens the process when it is not open and makes it current for the scope's life; then makes the
// process current before it current again and closes what it opened.
class DesignFlowScope {
public:
    explicit DesignFlowScope(int32_t processId);
    ~DesignFlowScope();
    DesignFlowScope(const DesignFlowScope&) = delete;
    DesignFlowScope& operator=(const DesignFlowScope&) = delete;
    bool ok() const { return ok_; }

private:
    int32_t remembered_ = 0;
    int32_t id_ = 0;
    bool opened_ = false;
    bool ok_ = false;
};

// The pass over the process (opened for the time of the check when it is not open, and made
// current): 0 or a positive value when it holds, the negative code of the first rule broken.
int32_t RunDesignFlowCheck(int32_t processId, DesignFlowWork& work);
// The sub-process check on its own (mode 1 or 2; phiFilter the least number of tasks in mode 1).
int32_t CheckSubprocessStructure(int32_t processId, int32_t mode, int32_t phiFilter, SubprocessLists& lists);

// ---- Shared reads of the current diagram ----
namespace design_flow {
constexpr size_t kRecordBytes = 667;
constexpr size_t kRoutingAt = 511, kDecisionKindAt = 510, kDecisionFlagAt = 512, kCountAt = 497, kStopAt = 501,
                 kBranchAt = 492, kProcessRoutingAt = 496, kJoinAt = 371, kSplitAt = 375, kAutomaticAt = 509,
                 kAbbreviationAt = 277, kInstancesAt = 505, kDefinitionAt = 8, kProcessAt = 273;
uint8_t KindAt(int32_t index);
int32_t ObjectIdAt(int32_t index);
// The element record (table 15) of the element at the index: its object id and its kind.
bool ElementRecordAt(int32_t index, std::vector<uint8_t>& record);
// Outgoing and incoming connectors of the shape at the index, in index order.
std::vector<int32_t> OutgoingOf(int32_t index);
std::vector<int32_t> IncomingOf(int32_t index);
// The targets (sources) of those connectors, sorted by the bottom edge of the shapes.
std::vector<int32_t> TargetsByBottom(int32_t index);
// The name of an element record, trimmed and cut at `limit` characters.
std::string RecordName(const std::vector<uint8_t>& record, size_t limit);
}  // namespace design_flow

// ---- Shapes inside shapes ----
// Whether the element's rectangle lies wholly inside the shape's (each edge within the shape's).
bool IsElementInsideShape(int32_t element, int32_t shape);
// The elements after the last connector that lie wholly inside the shape, in array order.
std::vector<int32_t> ListElementsInsideShape(int32_t shape);
// The activity groups (kind 15) of the diagram, in array order.
std::vector<int32_t> ListActivityGroups();
