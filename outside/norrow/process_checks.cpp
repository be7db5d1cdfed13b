/*
 * Turns the flow of a process into sentences for the user, one per finding; an empty list means
 * that nothing was found. The checks build on each other: the name check is the base, the flow
 * check adds the structure, and the two engine checks add demands on the starting task. A flow
 * whose status is not 0 yields just the sentence about opening, so each layer tests the status
 * again before it looks at steps.
 */
#include "outside/norrow/process_checks.h"

#include "outside/norrow/norrow.h"

#include <algorithm>
#include <map>

namespace {

constexpr uint8_t kTask = 1, kSubProcess = 4;
// A kind of process, compared with the flow's kind, while the two constants above are kinds of
// step.
constexpr uint8_t kServerProcess = 3;
constexpr int32_t kValidName = 0;

// Steps of other kinds need no name, yet they still count as starts, ends and steps to be reached.
bool IsTask(const HostProcessStep& s) { return s.kind == kTask || s.kind == kSubProcess; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A step as the user finds it in the diagram: its name, or its number when it has none.
std::string Named(const HostProcessStep& s) {
    if (!s.name.empty()) return Quoted(s.name);
    // The key stands in for a missing number, so that a finding can still point at a step: key 12
    // gives "task 12".
    return "task " + (s.number.empty() ? std::to_string(s.key) : s.number);
}

std::string NameList(const std::vector<const HostProcessStep*>& steps) {
    std::string text;
    for (const HostProcessStep* s : steps) text += (text.empty() ? "" : ", ") + Named(*s);
    return text;
}

// The one starting task, or null when the flow has none or several.
const HostProcessStep* StartingTask(const HostProcessFlow& flow) {
    const std::vector<const HostProcessStep*> starts = flow.starts();
    return starts.size() == 1 ? starts[0] : nullptr;
}

}  // namespace

std::vector<std::string> CheckTaskNames(const HostProcessFlow& flow) {
    std::vector<std::string> found;
    if (flow.status != 0) {
        found.push_back("The process could not be opened.");
        return found;
    }
    // Counts exact names, so "Pay" and "pay" differ. The finding is added when a count reaches 2,
    // so three tasks of one name give one sentence.
    std::map<std::string, int> names;
    for (const HostProcessStep& s : flow.steps) {
        if (!IsTask(s)) continue;
        if (s.name.empty()) found.push_back("The " + Named(s) + " has no name.");
        else if (++names[s.name] == 2) found.push_back("More than one task is named " + Quoted(s.name) + ".");
    }
    return found;
}

std::vector<std::string> CheckProcessFlow(const HostProcessFlow& flow) {
    // The status is tested first so that a process that could not be opened is reported as such
    // and not as one without tasks. A flow without steps ends here too, as none_of holds for an
    // empty range.
    if (flow.status == 0 && std::none_of(flow.steps.begin(), flow.steps.end(), IsTask))
        return {"The process has no tasks."};
    std::vector<std::string> found = CheckTaskNames(flow);
    if (flow.status != 0) return found;
    const std::vector<const HostProcessStep*> starts = flow.starts();
    if (starts.empty()) found.push_back("The process has no starting task: every step follows another.");
    else if (starts.size() > 1) found.push_back("The process has more than one starting task: " + NameList(starts) + ".");
    if (flow.ends().empty()) found.push_back("The process has no end: every step leads to another.");
    // Reach has a meaning from a single start; with none or several, the finding above stands for
    // it.
    if (starts.size() == 1) {
        const std::vector<int32_t> reached = flow.reachedFrom(starts[0]->key);
        for (const HostProcessStep* s : flow.inFlowOrder())
            if (std::find(reached.begin(), reached.end(), s->key) == reached.end())
                found.push_back(Named(*s) + " cannot be reached from the starting task " + Named(*starts[0]) + ".");
    }
    return found;
}

std::vector<std::string> CheckSystemManagerProcess(const HostProcessFlow& flow, bool (*isServerApplication)(int32_t)) {
    if (flow.kind != kServerProcess) return CheckTaskNames(flow);
    std::vector<std::string> found = CheckProcessFlow(flow);
    if (flow.status != 0) return found;
    const HostProcessStep* start = StartingTask(flow);
    if (start == nullptr) return found;
    // The order keeps application 0 away from the callback. A sub-process as the starting step is
    // refused even when it has an application.
    if (start->kind != kTask || start->application == 0 || !isServerApplication(start->application))
        found.push_back("The starting task " + Named(*start) + " names no application of the System Manager.");
    return found;
}

std::vector<std::string> CheckKroviProcess(const HostProcessFlow& flow, int32_t variant) {
    std::vector<std::string> found = CheckProcessFlow(flow);
    if (flow.status != 0) return found;
    if (const HostProcessStep* start = StartingTask(flow); start != nullptr && start->application == 0)
        found.push_back("The starting task " + Named(*start) + " names no program.");
    if (variant != 1) return found;
    // Tasks without a name are skipped, because CheckTaskNames has already reported them.
    for (const HostProcessStep& s : flow.steps)
        if (IsTask(s) && !s.name.empty() && ValidateJyName(s.name.c_str(), nullptr, nullptr) != kValidName)
            found.push_back("The task name " + Quoted(s.name) + " holds more than letters, digits and \"_\", or starts with a digit.");
    return found;
}
