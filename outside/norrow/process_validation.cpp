// The process validations of Norrow. A process is read through the host (its steps and connectors)
// and checked for what the engines need to run it (process_checks.cpp). Asked to show the result, a
// validation that finds errors lists them in a box and one that finds none shows nothing (its caller
// says so); asked silently, it keeps what it found for MsgValidationError, which its callers call
// next. Tests can script the answers.
#include "outside/norrow/norrow.h"

#include "outside/norrow/norrow_call_host.h"
#include "outside/norrow/process_checks.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kValid = 0;
constexpr int32_t kErrorsFound = 1;
constexpr int32_t kNotChecked = 1;

struct ScriptedValidation {
    bool scripted = false;
    int32_t jy = kNotChecked;
    int32_t krovi = kNotChecked;
};

ScriptedValidation& Script() {
    static ScriptedValidation script;
    return script;
}

// What the last validation found, for the message that follows a silent one.
std::vector<std::string>& LastFindings() {
    static std::vector<std::string> findings;
    return findings;
}

struct StartingTaskUpdates {
    int32_t server = 0;
    int32_t krovi = 0;
};

StartingTaskUpdates& Updates() {
    static StartingTaskUpdates updates;
    return updates;
}

HWND Owner(HWND host) { return host ? GetParent(host) : 0; }

std::string Listed(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& f : findings) text += "\n- " + f;
    return text;
}

bool IsServerApplication(int32_t application) { return IsLumbraneApp(application, 0) == 1; }

int32_t Answer(const HostProcessFlow& flow, std::vector<std::string> findings, HWND host, int32_t showResult,
               const char* rules, const char* caption) {
    LastFindings() = findings;
    if (findings.empty()) return kValid;
    if (showResult != 0) {
        const std::string text = "The process \"" + flow.name + "\" does not meet the " + rules + ":" + Listed(findings);
        MessageBoxA(Owner(host), text.c_str(), caption, MB_OK | MB_ICONWARNING);
    }
    return kErrorsFound;
}

}  // namespace

extern "C" int32_t ValidateJyProcessC(int32_t processId, HWND host, int32_t showResult) {
    if (Script().scripted) return Script().jy;
    const NorrowCallHost call(host);
    const HostProcessFlow flow = ReadHostProcessFlow(LibraryHost(), processId);
    return Answer(flow, CheckSystemManagerProcess(flow, IsServerApplication), host, showResult,
                  "System Manager's rules", "System Manager Validation");
}

extern "C" int32_t ValidateKroviProcessC(int32_t processId, HWND host, int32_t showResult, int32_t variant) {
    if (Script().scripted) return Script().krovi;
    const NorrowCallHost call(host);
    const HostProcessFlow flow = ReadHostProcessFlow(LibraryHost(), processId);
    return Answer(flow, CheckKroviProcess(flow, variant), host, showResult,
                  variant == 1 ? "Krovi formatting rules" : "Krovi workflow rules", "Krovi Validation");
}

extern "C" void UpdateFromStartingTaskRec(uint8_t*, HWND) { ++Updates().server; }

extern "C" void UpdateFromStartingTaskRecordKrovi(uint8_t*, HWND) { ++Updates().krovi; }

extern "C" int32_t NorrowStartingTaskUpdates(int32_t* kroviUpdates) {
    if (kroviUpdates != nullptr) *kroviUpdates = Updates().krovi;
    return Updates().server;
}

extern "C" void MsgValidationError(int32_t code, const char* name, HWND host) {
    const std::string process = name != nullptr ? name : "";
    std::string text;
    switch (code) {
    case 20:
        text = "The System Manager process \"" + process +
               "\" was not validated for the System Manager, so it cannot be exported.";
        break;
    case 22:
        text = "The Krovi process \"" + process + "\" was not validated for Krovi, so it is exported as a sub-process.";
        break;
    default:
        text = "The process \"" + process +
               "\" was not validated for the System Manager, so it cannot be exported to the System Manager.";
        break;
    }
    text += Listed(LastFindings());
    MessageBoxA(Owner(host), text.c_str(), "Validation", MB_OK | MB_ICONWARNING);
}

extern "C" void SetNorrowValidationForTests(int32_t jyAnswer, int32_t kroviAnswer) {
    Script() = ScriptedValidation{true, jyAnswer, kroviAnswer};
}

void ResetNorrowValidation() {
    Script() = ScriptedValidation{};
    Updates() = StartingTaskUpdates{};
    LastFindings().clear();
}
