// The process validations of Norrow. The integration-server and integrator rules are the outside
// library's own; this version checks nothing and answers 1 (not checked), so that no caller reports
// a process as free of errors that was never checked. A caller that asks silently (the export,
// which needs to know whether a process stands in the way of the System Manager) gets 0 for a
// process that is no integration-server process: the System Manager's rules concern those alone, so
// nothing in another process could fail them. Asked to show its result, the validation says it is
// not available, whatever the process. With showResult set it says so; without, it
// shows nothing and the caller reports through MsgValidationError. Tests script the answers.
#include "outside/norrow/norrow.h"

#include "outside/norrow/norrow_call_host.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <string>

namespace {

constexpr int32_t kNotChecked = 1;
constexpr int32_t kIntegrationServerProcess = 3;  // the process record's kind byte
constexpr char kCaption[] = "Validation";

struct ScriptedValidation {
    bool scripted = false;
    int32_t jy = kNotChecked;
    int32_t krovi = kNotChecked;
};

ScriptedValidation& Script() {
    static ScriptedValidation script;
    return script;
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

int32_t NotChecked(HWND host, int32_t showResult, const char* what) {
    if (showResult != 0) MessageBoxA(Owner(host), what, kCaption, MB_OK | MB_ICONINFORMATION);
    return kNotChecked;
}

}  // namespace

extern "C" int32_t ValidateJyProcessC(int32_t processId, HWND host, int32_t showResult) {
    if (Script().scripted) return Script().jy;
    if (showResult == 0) {
        const NorrowCallHost call(host);
        if (LibraryHost().hostWindow() != 0 &&
            LibraryHost().RequestGetProcessDiagramKind(processId) != kIntegrationServerProcess)
            return 0;
    }
    return NotChecked(host, showResult, "The System Manager validation is not available in this version.");
}

extern "C" int32_t ValidateKroviProcessC(int32_t, HWND host, int32_t showResult, int32_t) {
    if (Script().scripted) return Script().krovi;
    return NotChecked(host, showResult, "The Krovi validation is not available in this version.");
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
    text += "\nThe validation is not available in this version.";
    MessageBoxA(Owner(host), text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
}

extern "C" void SetNorrowValidationForTests(int32_t jyAnswer, int32_t kroviAnswer) {
    Script() = ScriptedValidation{true, jyAnswer, kroviAnswer};
}

void ResetNorrowValidation() {
    Script() = ScriptedValidation{};
    Updates() = StartingTaskUpdates{};
}
