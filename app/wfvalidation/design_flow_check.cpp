// The design-flow pass: a routing task splits into parallel threads (itself, or through the
// decision that follows it) or chooses among the choices of that decision; its branches are
// numbered, and the stops that end the routing must match the branches. In collect mode the pass
// visits every element and leaves marks for the export instead of stopping at the first failure.
#include "app/wfvalidation/design_flow.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/upstream_walks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "app/wfvalidation/check_support.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

namespace de = diagram_element;
namespace df = design_flow;

namespace design_flow {

uint8_t KindAt(int32_t index) {
    ElementArray array;
    return array.isElement(index) ? array.at(index)[de::kKind] : 0;
}

int32_t ObjectIdAt(int32_t index) {
    ElementArray array;
    return array.isElement(index) ? ElementObjectId(array.at(index)) : 0;
}

// The object id alone does not settle the record: of those found, the one with the shape's kind is
// taken. A record shorter than kRecordBytes is refused, which lets the callers use the fixed
// offsets of design_flow without size tests of their own.
bool ElementRecordAt(int32_t index, std::vector<uint8_t>& record) {
    const uint8_t kind = KindAt(index);
    const int32_t id = ObjectIdAt(index);
    if (kind == 0 || id == 0) return false;
    RecordCopies found;
    if (!RecordsWithKey(15, 1, id, found)) return false;
    for (auto& r : found)
        if (r.size() >= kRecordBytes && r[element_at::kKind] == kind) {
            record = std::move(r);
            return true;
        }
    return false;
}

std::vector<int32_t> OutgoingOf(int32_t index) {
    std::vector<uint8_t> shape(de::kBytes);
    {
        ElementArray array;
        if (!array.isElement(index)) return {};
        std::memcpy(shape.data(), array.at(index), shape.size());
    }
    return ShapeConnectors(shape.data(), true, 1);
}

std::vector<int32_t> IncomingOf(int32_t index) { return IncomingConnectorsOf(index); }

// One entry for each outgoing connector, so a shape reached by two connectors is listed twice. A
// connector without a valid target sorts with bottom 0; equal bottoms keep the connector order.
// Branch numbers follow from this order, so a change here renumbers branches.
std::vector<int32_t> TargetsByBottom(int32_t index) {
    std::vector<std::pair<int32_t, int32_t>> targets;
    for (int32_t c : OutgoingOf(index)) {
        const int32_t t = FindConnectorTarget(c);
        ElementArray array;
        targets.push_back({array.isElement(t) ? ElementInt(array.at(t), de::kBottom) : 0, t});
    }
    std::stable_sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> out;
    for (const auto& t : targets) out.push_back(t.second);
    return out;
}

std::string RecordName(const std::vector<uint8_t>& record, size_t limit) {
    std::string name = FixedText(record, element_at::kName, element_at::kNameBytes);
    if (name.size() > limit) name.resize(limit);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace design_flow

namespace {

constexpr uint8_t kFlowTask = 1, kFlowProcessElement = 4, kFlowDecision = 8, kFlowStop = 11, kFlowChoice = 12, kFlowPhi = 6,
                  kFlowConnector = 7, kFlowAnnotation = 13;
constexpr int32_t kRoutingDecisionType = 0, kBinaryDecisionType = 2;
constexpr size_t kDecisionDefinitionTypeAt = 48;

// Rewrites the whole element record with the one field replaced. The check thus changes stored
// records, in collect mode or not; an element without a record is passed over.
void WriteBranchNumber(int32_t index, int32_t number) {
    std::vector<uint8_t> record;
    if (!df::ElementRecordAt(index, record)) return;
    bytes::store_i32(record.data(), df::kBranchAt, number);
    RunRepoRequest(repo_op::Update, 15, 1, 1, record.data());
}

// The pass holds no state apart from the caller's work. run() walks the elements in array order
// and hands each to the check for its kind; a task pulls the decision behind it into its own
// check, and both a split and a routing decision end in checkEnds. Broken rules come back as
// negative codes, while 0 or a positive value lets the pass go on.
class DesignFlowPass {
public:
    explicit DesignFlowPass(DesignFlowWork& work) : work_(work) {}

    int32_t run() {
        int32_t first = 0, count = 0;
        {
            ElementArray array;
            if (!array.ok()) return 0;
            first = array.lastConnector() + 1;
            count = array.count();
            if (work_.collect) {
                work_.elements.clear();
                for (int32_t i = 0; i < count; ++i)
                    work_.elements.emplace_back(array.at(i), array.at(i) + de::kBytes);
                work_.marks.assign(static_cast<size_t>(count), DesignElementMark{});
            }
        }
        int32_t result = 0;
        for (int32_t i = std::max(first, de::kFirstElement); i < count; ++i) {
            {
                ElementArray array;
                if (!array.isElement(i) || IsElementDeleted(array.at(i))) continue;
            }
            // Set before the check, so that after a stop it names the element whose check failed;
            // a decision that fails inside checkTask is reported under the task.
            work_.objectId = df::ObjectIdAt(i);
            switch (df::KindAt(i)) {
            case kFlowTask: result = checkTask(i); break;
            case 3:
            case 5: result = -1; break;
            case kFlowProcessElement: result = checkProcessElement(i); break;
            // A decision is checked here on its own as well as through its task. This call sets no
            // marks, so those set through the task stand.
            case kFlowDecision: result = checkDecision(i, nullptr); break;
            case kFlowStop: result = checkStop(i); break;
            default: break;
            }
            if (!work_.collect && result < 0) break;
        }
        return result;
    }

private:
    void mark(int32_t index, uint8_t code, int32_t branch = 0) {
        if (!work_.collect || index < 0 || static_cast<size_t>(index) >= work_.marks.size()) return;
        DesignElementMark& m = work_.marks[static_cast<size_t>(index)];
        m.flag = 1;
        m.code = code;
        m.branch = branch;
    }

    int32_t checkTask(int32_t index) {
        std::vector<uint8_t> record;
        if (!df::ElementRecordAt(index, record)) return -1;
        const uint8_t routing = record[df::kRoutingAt];
        if (routing != 1 && routing != 2) return 0;
        const std::vector<int32_t> out = df::OutgoingOf(index);
        int32_t decision = 0;
        // With none or several connectors decision stays 0, so a task with routing 1 goes to
        // checkSplit even if one of its targets is a decision.
        if (out.size() == 1) decision = FindConnectorTarget(out[0]);
        const bool throughDecision = decision > 0 && df::KindAt(decision) == kFlowDecision;
        if (routing == 2) {
            if (out.size() != 1) return -60;
            if (!throughDecision) return -61;
        }
        if (throughDecision) {
            Branches branches;
            const int32_t r = checkDecision(decision, &branches);
            // Covers 181 and 182 from checkEnds as well as decision types other than routing.
            if (r > 0) return -62;
            if (r < 0) return r;
            mark(index, routing == 2 ? design_mark::kChooses : design_mark::kSplitsThroughDecision);
            mark(decision, design_mark::kFoldedDecision);
            markBranches(branches);
            return r;
        }
        return checkSplit(index, record, out);
    }

    struct Branches {
        int32_t fixedTarget = 0;  // the join target or the default choice
        std::vector<std::pair<int32_t, int32_t>> numbered;  // element, branch number
    };

    void markBranches(const Branches& b) {
        if (b.fixedTarget > 0) mark(b.fixedTarget, design_mark::kJoinOrDefault);
        for (const auto& [element, number] : b.numbered) mark(element, design_mark::kBranch, number);
    }

    // Numbers the targets counting down: the count of targets from this one on, less one while the
    // fixed target (join or default) is still to come. `isFixed` tells the fixed target; a second
    // one gives `secondFixed`.
    template <typename IsFixed>
    int32_t numberTargets(const std::vector<int32_t>& targets, IsFixed isFixed, int32_t secondFixed, Branches& out) {
        const auto n = static_cast<int32_t>(targets.size());
        for (int32_t i = 0; i < n; ++i) {
            const int32_t t = targets[static_cast<size_t>(i)];
            if (isFixed(t)) {
                // Targets are listed once per connector, so a join reached by two connectors
                // counts as a second one.
                if (out.fixedTarget > 0) return secondFixed;
                out.fixedTarget = t;
                continue;
            }
            // For targets X, join, Y, n is 3: X gets 3 - 0 - 1 = 2 and Y, behind the join, 3 - 2 =
            // 1. With one fixed target the numbers run down to 1 wherever it lies.
            const int32_t number = out.fixedTarget > 0 ? n - i : n - i - 1;
            // Stored at once, so targets ahead of a second fixed one keep their new numbers
            // although the call fails.
            WriteBranchNumber(t, number);
            out.numbered.push_back({t, number});
        }
        return 0;
    }

    // An element that is no task or has no record gives 0, which none of the tests for routing 1,
    // 2 or 3 matches.
    static uint8_t RoutingOf(int32_t element) {
        std::vector<uint8_t> r;
        return df::KindAt(element) == kFlowTask && df::ElementRecordAt(element, r) ? r[df::kRoutingAt] : 0;
    }

    int32_t checkSplit(int32_t index, const std::vector<uint8_t>&, const std::vector<int32_t>& out) {
        if (out.empty()) return -76;
        const std::vector<int32_t> targets = df::TargetsByBottom(index);
        for (int32_t t : targets) {
            if (df::KindAt(t) != kFlowTask) return -77;
            const uint8_t routing = RoutingOf(t);
            if (routing == 1 || routing == 2) return -78;
        }
        Branches branches;
        const int32_t second = numberTargets(targets, [](int32_t t) { return RoutingOf(t) == 3; }, -79, branches);
        if (second != 0) return second;
        // A branch may also be entered from other elements, but not from a second routing task;
        // the join target is exempt.
        for (int32_t t : targets) {
            if (t == branches.fixedTarget) continue;
            for (int32_t c : df::IncomingOf(t)) {
                const int32_t source = FindConnectorSource(c);
                if (source == index) continue;
                const uint8_t routing = RoutingOf(source);
                if (routing == 1 || routing == 2) return -80;
            }
        }
        // Without a join, two targets were numbered 1 and 0 above; the split is refused here,
        // after the numbers are stored.
        if (branches.fixedTarget == 0) return -81;
        // The marks are set before the stops are compared, so in collect mode a split whose stops
        // do not match is marked all the same. Through a decision, the marks wait until
        // checkDecision has returned 0.
        mark(index, design_mark::kSplitsItself);
        markBranches(branches);
        // Each connector but the one to the join needs a stop: 3 connectors ask for 2. The -1 is
        // no decision kind, so the number of stops is compared in any case.
        return checkEnds(index, static_cast<int32_t>(out.size()) - 1, branches.fixedTarget, -1);
    }

    // The stops naming the routing task (field 501) must number `ends`; the routing task lies
    // upstream of each, the join or default target of none.
    int32_t checkEnds(int32_t routingTask, int32_t ends, int32_t fixedTarget, int32_t decisionKind) {
        const int32_t taskId = df::ObjectIdAt(routingTask);
        std::vector<int32_t> stops;
        int32_t count = 0;
        {
            ElementArray array;
            count = array.count();
        }
        for (int32_t i = de::kFirstElement; i < count; ++i) {
            if (df::KindAt(i) != kFlowStop) continue;
            std::vector<uint8_t> r;
            // The test for a nonzero id keeps stops with 0 in the field, which name no task, from
            // matching a task without an id.
            if (df::ElementRecordAt(i, r) && bytes::load_i32(r.data(), df::kStopAt) == taskId && taskId != 0)
                stops.push_back(i);
        }
        // A decision of kind 0 wants no stop that names its task; the count and the upstream tests
        // are then skipped.
        if (decisionKind == 0) return stops.empty() ? 0 : -87;
        if (static_cast<int32_t>(stops.size()) != ends) return -73;
        for (int32_t s : stops) {
            const int32_t stopKey = df::ObjectIdAt(s);
            // 182 says that the routing task is not upstream of the stop, 181 that the fixed
            // target is. Being positive, neither ends run() when a split returns it.
            if (!IsElementBeforeStop(stopKey, routingTask)) return 182;
            if (fixedTarget > 0 && IsElementBeforeStop(stopKey, fixedTarget)) return 181;
        }
        return 0;
    }

    int32_t checkDecision(int32_t index, Branches* branches) {
        std::vector<uint8_t> record;
        if (!df::ElementRecordAt(index, record)) return -1;
        std::vector<uint8_t> definition;
        if (!RecordByKey(39, 0, bytes::load_i32(record.data(), df::kDefinitionAt), definition) ||
            definition.size() <= kDecisionDefinitionTypeAt)
            return -1;
        const int32_t type = definition[kDecisionDefinitionTypeAt];
        if (type == kBinaryDecisionType) return 2;
        // Another type is handed back as it is: run() goes on past it, but checkTask does not
        // accept it behind a routing task.
        if (type != kRoutingDecisionType) return type;
        Branches local;
        return checkRoutingDecision(index, record, branches ? *branches : local);
    }

    int32_t checkRoutingDecision(int32_t index, const std::vector<uint8_t>& record, Branches& branches) {
        const uint8_t kind = record[df::kDecisionKindAt];
        if (kind == 1) return -86;
        const std::vector<int32_t> in = df::IncomingOf(index);
        if (in.empty()) return -65;
        if (in.size() > 1) return -66;
        const int32_t task = FindConnectorSource(in[0]);
        if (df::KindAt(task) != kFlowTask) return -67;
        const uint8_t routing = RoutingOf(task);
        if (routing != 1 && routing != 2) return -68;
        // Kind 2 with flag 1 belongs to a splitting task (routing 1), anything else that gets this
        // far to a choosing one (routing 2); the two mismatches give -84 and -88.
        const bool parallelDecision = kind == 2 && record[df::kDecisionFlagAt] == 1;
        if (routing == 1 && !parallelDecision) return -84;
        if (routing == 2 && parallelDecision) return -88;
        const int32_t required = bytes::load_i32(record.data(), df::kCountAt);
        const std::vector<int32_t> out = df::OutgoingOf(index);
        if (out.empty()) return -69;
        const std::vector<int32_t> targets = df::TargetsByBottom(index);
        for (int32_t t : targets)
            if (df::KindAt(t) != kFlowChoice) return -70;
        // RoutingOf cannot serve here: it reads tasks alone and answers 0 for a choice.
        const auto isDefault = [](int32_t t) {
            std::vector<uint8_t> r;
            return df::ElementRecordAt(t, r) && r[df::kRoutingAt] == 3;
        };
        const int32_t second = numberTargets(targets, isDefault, -71, branches);
        if (second != 0) return second;
        // The default is compulsory for kind 2. A kind 0 decision passes without one, and its
        // choices are then numbered down to 0.
        if (kind == 2 && branches.fixedTarget == 0) return -72;
        if (static_cast<int32_t>(out.size()) < required) return -64;
        return checkEnds(task, static_cast<int32_t>(out.size()) - 1, branches.fixedTarget, kind);
    }

    int32_t checkStop(int32_t index) {
        std::vector<uint8_t> record;
        if (!df::ElementRecordAt(index, record)) return -1;
        if (bytes::load_i32(record.data(), df::kStopAt) != 0 && df::IncomingOf(index).empty()) return -63;
        return 0;
    }

    int32_t checkProcessElement(int32_t index) {
        std::vector<uint8_t> record;
        if (!df::ElementRecordAt(index, record)) return -1;
        const int32_t sub = bytes::load_i32(record.data(), df::kProcessAt);
        const uint8_t mode = record[df::kProcessRoutingAt];
        if (mode != 1 && mode != 2) return -1;
        // The element's phis, read before the sub-process becomes current.
        std::vector<int32_t> inputs, outputs;
        for (int32_t c : df::IncomingOf(index)) {
            const int32_t s = FindConnectorSource(c);
            if (df::KindAt(s) == kFlowPhi) inputs.push_back(PhiOf(s));
        }
        for (int32_t c : df::OutgoingOf(index)) {
            const int32_t t = FindConnectorTarget(c);
            // Each outgoing connector must lead to a phi, while an incoming one from another kind
            // of element is passed over.
            if (df::KindAt(t) != kFlowPhi) return -34;
            outputs.push_back(PhiOf(t));
        }
        SubprocessLists lists;
        // During this call the sub-process is current and an index means one of its elements; on
        // return its scope has selected the former process again. The lists hold copies and stay
        // usable. Negative codes are passed on unchanged.
        const int32_t r = CheckSubprocessStructure(sub, mode, bytes::load_i32(record.data(), df::kCountAt), lists);
        if (r < 0) return r;
        // Each phi that the element feeds must be an output of the sub-process with the same
        // definition; an input phi with that definition does not count.
        for (int32_t phi : outputs) {
            const bool matched = std::any_of(lists.phis.begin(), lists.phis.end(), [&](const SubprocessEntry& e) {
                return e.connector == 2 && e.definition == phi;
            });
            if (!matched) return -35;
        }
        return r;
    }

    static int32_t PhiOf(int32_t element) {
        std::vector<uint8_t> use;
        return RecordByKey(16, 0, df::ObjectIdAt(element), use) ? RecordInt(use, 4) : 0;
    }

    DesignFlowWork& work_;
};

}  // namespace

// ok_ stays false on an early return, but the object exists all the same and its destructor runs.
// opened_ is therefore set before SelectCurrentProcess, so that a process opened ahead of a failed
// selection is closed again.
DesignFlowScope::DesignFlowScope(int32_t processId) : remembered_(CurrentProcessId()), id_(processId) {
    if (processId == 0) return;
    if (processId != remembered_) {
        if (FindProcessSlot(processId) < 0) {
            if (OpenProcess(processId, nullptr, false, false) != 0) return;
            opened_ = true;
        }
        if (SelectCurrentProcess(processId) != 0) return;
    }
    ok_ = CurrentProcessId() == processId;
}

DesignFlowScope::~DesignFlowScope() {
    if (opened_) CloseProcess(id_);
    // The current process is asked for after closing, so a change that closing brings about is
    // made good as well. If no process was current before, none is selected.
    if (remembered_ != 0 && CurrentProcessId() != remembered_) SelectCurrentProcess(remembered_);
}

int32_t RunDesignFlowCheck(int32_t processId, DesignFlowWork& work) {
    DesignFlowScope current(processId);
    if (!current.ok()) return -30;
    return DesignFlowPass(work).run();
}

int32_t CheckSubprocessStructure(int32_t processId, int32_t mode, int32_t phiFilter, SubprocessLists& lists) {
    lists = {};
    if (mode != 1 && mode != 2) return -1;
    DesignFlowScope current(processId);
    if (!current.ok()) return -29;
    struct Shape {
        int32_t index, top;
    };
    std::vector<Shape> tasks;
    std::vector<int32_t> phis;
    {
        ElementArray array;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (IsElementDeleted(e)) continue;
            const uint8_t kind = e[de::kKind];
            // Anything but tasks, phis, connectors and annotations, e.g. a decision or a stop,
            // refuses the whole sub-process.
            if (kind != kFlowTask && kind != kFlowPhi && kind != kFlowConnector && kind != kFlowAnnotation) return -1;
            if (kind == kFlowTask) tasks.push_back({i, ElementInt(e, de::kTop)});
            if (kind == kFlowPhi) phis.push_back(i);
        }
    }
    // The numbers of the tasks follow their height, so two tasks with the same top edge have no
    // order and are refused with -2. After sorting, comparing neighbours finds such a pair
    // wherever it lies.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Shape& a, const Shape& b) { return a.top < b.top; });
    for (size_t i = 1; i < tasks.size(); ++i)
        if (tasks[i].top == tasks[i - 1].top) return -2;
    int32_t number = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const int32_t t = tasks[i].index;
        int32_t incomingPhis = 0, outgoingPhis = 0;
        for (int32_t c : df::IncomingOf(t)) {
            if (df::KindAt(FindConnectorSource(c)) != kFlowPhi) return -4;
            ++incomingPhis;
        }
        for (int32_t c : df::OutgoingOf(t)) {
            if (df::KindAt(FindConnectorTarget(c)) != kFlowPhi) return -4;
            ++outgoingPhis;
        }
        // Mode 1 wants an incoming phi at each task; mode 2 excuses the topmost one.
        if (mode == 1 && incomingPhis == 0) return -3;
        if (mode == 2 && i > 0 && incomingPhis == 0) return -23;
        if (outgoingPhis > 1) return -6;
        std::vector<uint8_t> record;
        SubprocessEntry entry;
        entry.kind = kFlowTask;
        entry.objectId = df::ObjectIdAt(t);
        // A task whose record is not found uses up no number: its order stays -1 and the next task
        // with a record continues without a gap.
        if (df::ElementRecordAt(t, record)) {
            entry.definition = RecordInt(record, df::kDefinitionAt);
            entry.name = df::RecordName(record, 35);
            WriteBranchNumber(t, ++number);
            entry.order = static_cast<int8_t>(number);
        }
        lists.tasks.push_back(entry);
    }
    // Tested after the tasks are numbered, so the numbers are stored even when too few tasks give
    // -7. Mode 2 has no least number.
    if (mode == 1 && static_cast<int32_t>(lists.tasks.size()) < phiFilter) return -7;
    for (int32_t p : phis) {
        // A phi is either an input or an output of the sub-process, so a phi fed by one task and
        // leading to another gives -9.
        const bool in = !df::IncomingOf(p).empty(), out = !df::OutgoingOf(p).empty();
        if (in && out) return -9;
        if (!in && !out) return -10;
        SubprocessEntry entry;
        entry.kind = kFlowPhi;
        entry.objectId = df::ObjectIdAt(p);
        std::vector<uint8_t> use;
        if (RecordByKey(16, 0, entry.objectId, use)) entry.definition = RecordInt(use, 4);
        // A phi that a task feeds leaves the sub-process: it matches an output of the element.
        entry.connector = in ? 2 : 1;
        lists.phis.push_back(entry);
    }
    return 0;
}
