// The global containers along the sub-process hierarchy: a block shares its parent's global
// container, and a parent of a block with one must have one. The walk opens each referred process
// on its way and closes it again; a process that cannot be opened is reported and not walked.
#include "app/wfvalidation/validation_checks.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_findings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The result of OpenProcess for a process that was open before the walk reached it; such a process
// must not be closed by the walk.
constexpr int32_t kAlreadyOpen = 10;

// The other fields hold their defaults while read is false and say nothing about the process then.
struct ProcessFacts {
    bool read = false;
    std::string name;
    int8_t globalContainer = 0;
    uint8_t type = 0;
};

// Tries the open process first and falls back to the stored record by key, so a referred process
// can be compared before the walk opens it.
ProcessFacts ReadFacts(int32_t id) {
    std::vector<uint8_t> record(kProcessRecordSize, 0);
    ProcessFacts facts;
    if (ReadOpenProcessRecord(id, record.data()) != 0 && !RecordByKey(45, 0, id, record)) return facts;
    facts.read = true;
    facts.name = FixedText(record, process_at::kName, 236);
    facts.globalContainer = static_cast<int8_t>(RecordByte(record, process_at::kGlobal));
    facts.type = RecordByte(record, process_at::kType);
    return facts;
}

// Goes depth first through the sub-process elements. visited_ lets each process be walked once,
// which also ends circular references, and reported_ limits the message about a missing container
// to one for each parent.
class CProcessHierarchyWalk {
public:
    explicit CProcessHierarchyWalk(FindingList& list) : list_(list) {}

    // The root has no parent above it, so it stands in as its own.
    void run(int32_t root) {
        visited_.push_back(root);
        walk(root, root);
    }

private:
    bool reported(int32_t id) const { return std::find(reported_.begin(), reported_.end(), id) != reported_.end(); }

    // Compares one block with the process it must agree with. It passes silently if either record
    // is unreadable or the type of the first is not 1.
    void compare(int32_t block, int32_t parent) {
        const ProcessFacts b = ReadFacts(block), p = ReadFacts(parent);
        if (!b.read || !p.read || b.type != 1) return;
        if (b.globalContainer != 0 && p.globalContainer == 0 && !reported(parent)) {
            list_.append(0, 0, "No Global Container is defined for the Process \"" + p.name + "\"");
            reported_.push_back(parent);
            status_ = 0;
        }
        // Runs after the test above, not instead of it: a block with 1 under a parent with 0 can
        // give both findings, a block with 0 under a parent with 2 gives this one alone.
        if (b.globalContainer != p.globalContainer) {
            list_.append(0, 0, "Global Container of Block \"" + b.name + "\" should be the same as the Process \"" +
                                   p.name + "\"");
            if (!reported(parent)) reported_.push_back(parent);
            status_ = 0;
        }
    }

    // p is the process to walk, q the one whose container applies if p is itself a block. Each way
    // out restores the process that was current on entry.
    void walk(int32_t p, int32_t q) {
        const int32_t remembered = CurrentProcessId();
        bool opened = false;
        if (p != remembered) {
            const int32_t result = OpenProcess(p, nullptr, false, false);
            if (result != 0 && result != kAlreadyOpen) {
                const ProcessFacts facts = ReadFacts(p);
                list_.append(0, 0, "The Process \"" + (facts.read ? facts.name : std::to_string(p)) +
                                       "\" could not be opened (" + std::to_string(result) + ") and was not checked");
                // The failed open may have changed the current process, and the caller goes on
                // with its own.
                if (CurrentProcessId() != remembered) SelectCurrentProcess(remembered);
                return;
            }
            // Only what this call opened is closed at its end; a process the user had open stays
            // open.
            opened = result == 0;
            if (CurrentProcessId() != p && SelectCurrentProcess(p) != 0) {
                if (opened) CloseProcess(p);
                SelectCurrentProcess(remembered);
                return;
            }
        }
        RecordCopies elements;
        if (RecordsWithKey(15, 20, element_kind::kProcess, elements)) {
            if (elements.empty()) status_ = 1;
            const uint8_t type = ReadFacts(p).type;
            // A block hands down its parent instead of itself. If process A holds block B and B
            // holds block C, then C is compared with A.
            const int32_t parent = type == 1 ? q : p;
            for (const auto& e : elements) {
                const int32_t s = RecordInt(e, element_at::kProcess);
                if (s == 0) continue;
                // Stands before the visited test, so a process used in several places is compared
                // with each parent although it is walked once.
                compare(s, parent);
                if (std::find(visited_.begin(), visited_.end(), s) == visited_.end()) {
                    // Marked before the descent, or processes that refer to each other would
                    // recurse without end.
                    visited_.push_back(s);
                    walk(s, parent);
                    // The sub-walk restored the current process; keep reading this process's tables.
                }
            }
        }
        if (opened) CloseProcess(p);
        if (CurrentProcessId() != remembered && remembered != 0) SelectCurrentProcess(remembered);
    }

    FindingList& list_;
    std::vector<int32_t> visited_;
    std::vector<int32_t> reported_;
    uint8_t status_ = 0;
};

}  // namespace

int32_t CheckGlobalContainers(FindingList& list) {
    const int32_t root = CurrentProcessId();
    if (root == 0) return 0;
    CProcessHierarchyWalk(list).run(root);
    if (CurrentProcessId() != root) SelectCurrentProcess(root);
    return list.count();
}
