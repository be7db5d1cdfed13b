// The integration server's process designer for the collaboration of an application (dialog 1004,
// "Open Process Designer"): only in the integration editing mode and for an application of the
// server with a verb. The collaboration is opened in the chosen project, made there first (with an
// input and an output port) when the project does not have it.
#include "libs/integration/integration.h"

#include "libs/integration/bo_export.h"
#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/text_rules.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <string>

namespace {

constexpr int kDesignerTemplate = 1004;
constexpr int kDesignerProjects = 1000;
constexpr int kCollaborationName = 1035;
constexpr int32_t kIntegrationMode = 6;

// The texts are copied in before the dialog starts. The projects back the combo's item data, so
// they are released when the state goes, after the modal dialog has returned.
struct DesignerState {
    std::string collaboration;
    std::string input;
    std::string output;
    std::string verb;
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    ~DesignerState() { DeleteComponentList(projects); }
};

void RegisterDesignerTemplate() {
    static const DialogItem items[] = {
        {-1, "Button", "Collab Name", BS_GROUPBOX},
        {kCollaborationName, "Static", "Static", SS_SUNKEN, -1, -1, 200, 12},
        {0, nullptr},
        {-1, "Button", "Select Target SM Project", BS_GROUPBOX},
        {kDesignerProjects, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 200, 80},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Open Process Designer";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterObjaraTemplate(kDesignerTemplate, dialog);
}

// The one text serves as both name and direction, "in" or "out".
CJyPort* NewPort(const char* name, const std::string& operation, const std::string& portType) {
    auto* port = new CJyPort;
    port->Name = name;
    port->Direction = name;
    port->Operation = operation;
    port->PortType = portType;
    return port;
}

// Looks through the project's collaborations for the wanted name. The first match is opened as the
// server delivered it and ends the search; when there is no match, a collaboration is built, saved
// and then opened. Both ways close the dialog with IDOK, while a call without a selected project
// changes nothing.
void OpenInProject(HWND dialog, DesignerState& s) {
    CJyProject* project = SelectedProject(GetDlgItem(dialog, kDesignerProjects));
    if (!project) return;
    CJyComponentList* existing = nullptr;
    if (!s.collaboration.empty() && s.exchange.GetCollaborations(&existing, project) == 0 && existing) {
        for (int32_t i = 0; i < existing->GetCount(); ++i) {
            auto* collaboration = existing->At<CJyCollaboration>(i);
            if (!SameTextNoCase(collaboration->Name, s.collaboration)) continue;
            s.exchange.EditCollaboration(project, collaboration);
            ShowServerErrors(dialog, s.exchange);
            EndDialog(dialog, IDOK);
            return;
        }
    }
    CJyCollaboration built;
    built.Name = s.collaboration;
    // Both ports carry the application's verb as their operation; they differ in structure, the
    // input one for "in" and the output one for "out".
    built.AddPort(NewPort("in", s.verb, s.input));
    built.AddPort(NewPort("out", s.verb, s.output));
    CJyComponentList alone;
    alone.Add(&built);
    if (s.exchange.SaveCollaborations(project, &alone) != 0) ShowObjaraError(dialog, LoadModuleString(4));
    // Results are read from the last answer, so those of the save have to be shown before the edit
    // request replaces them.
    ShowServerErrors(dialog, s.exchange);
    s.exchange.EditCollaboration(project, &built);
    ShowServerErrors(dialog, s.exchange);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DesignerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& s = *reinterpret_cast<DesignerState*>(lParam);
        // Tested before the server is contacted, so a missing name gives its own message and no
        // project list is fetched.
        if (s.collaboration.empty()) {
            ShowObjaraError(dialog, LoadModuleString(5));
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (s.exchange.GetProjects(&s.projects) != 0) {
            ShowObjaraError(dialog, LoadModuleString(4));
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        SetDlgItemTextA(dialog, kCollaborationName, s.collaboration.c_str());
        FillProjectCombo(GetDlgItem(dialog, kDesignerProjects), s.projects);
        // No project is selected after the fill, so OK stays disabled until one is picked.
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        return TRUE;
    }
    auto* s = reinterpret_cast<DesignerState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!s || message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == kDesignerProjects && HIWORD(wParam) == CBN_SELCHANGE)
        EnableWindow(GetDlgItem(dialog, IDOK), SelectedProject(GetDlgItem(dialog, kDesignerProjects)) ? TRUE : FALSE);
    else if (id == IDOK) OpenInProject(dialog, *s);
    else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
    else return FALSE;
    return TRUE;
}

}  // namespace

// Answers -1 without an application, 0 when the application is turned down or has no verb, and 1
// once the dialog has run, whether the user confirmed or cancelled. An empty collaboration name is
// not caught here but when the dialog starts, so it also answers 1.
int32_t OpenDesignerForApplication(int32_t application) {
    const HWND host = ObjaraHostWindow();
    if (application == 0) {
        ShowObjaraError(host, LoadModuleString(7));
        return -1;
    }
    if (IsLumbraneApp(application, host) == 0) {
        ShowObjaraError(host, LoadModuleString(8));
        return 0;
    }
    // The buffers start empty, so a name that is not filled in reads as empty text and the verb
    // test below catches it.
    char collaboration[200] = "";
    char verb[200] = "";
    GetCollabAndVerbFromApp(application, collaboration, verb, host);
    if (!verb[0]) {
        ShowObjaraError(host, LoadModuleString(8));
        return 0;
    }
    char input[200] = "";
    char output[200] = "";
    GetInOutStructuresFromApp(application, input, output, host);
    // Has to come before DialogBoxParamA, which finds the template by its number.
    RegisterDesignerTemplate();
    DesignerState state;
    state.collaboration = collaboration;
    state.verb = verb;
    state.input = input;
    state.output = output;
    DialogBoxParamA(0, MAKEINTRESOURCE(kDesignerTemplate), 0, DesignerProc, reinterpret_cast<LPARAM>(&state));
    return 1;
}

// A non-zero mode means that key is already the application. Mode 0 makes key the number of a
// record in table 15, and the application is read from that record. In a different host mode the
// answer is 0 without a message.
extern "C" int32_t DisplayJyProcessDesigner(int32_t key, int32_t mode, HWND host) {
    SetObjaraHostWindow(host);
    const HostServiceClient& client = LibraryHost();
    if (client.RequestGetHostValue(4) != kIntegrationMode) return 0;
    if (mode != 0) return OpenDesignerForApplication(key);
    const int32_t byKey = client.RequestLockRepoTable(15, 1);
    if (byKey == -1) return 0;
    const int32_t byKind = client.RequestLockRepoTable(15, 20);
    // The first lock is already held here, so it must be given back before leaving. At the end the
    // two are released in reverse order.
    if (byKind == -1) {
        client.RequestReleaseRepoTable(byKey, 15, 1);
        return 0;
    }
    int32_t answer = 0;
    // This branch does not return early, so both locks are still released below.
    if (key == 0) {
        ShowObjaraError(host, LoadModuleString(6));
    } else {
        const uint8_t task = 1;
        const FoundHostRecords found = FindHostRecords(15, 20, &task, 1);
        // The furthest read is four bytes at offset 412, hence at least 416 bytes per record; that
        // also covers offsets 4 and 350. A failed search or shorter records skip the loop and
        // leave the answer 0.
        for (size_t i = 0; found.status == 0 && found.recordSize >= 416 && i < found.count(); ++i) {
            const uint8_t* record = found.record(i);
            // The number at offset 4 is compared with key; the one at offset 412 is passed on as
            // the application.
            if (record[350] == 1 && bytes::load_i32(record, 4) == key)
                answer = OpenDesignerForApplication(bytes::load_i32(record, 412));
        }
    }
    client.RequestReleaseRepoTable(byKind, 15, 20);
    client.RequestReleaseRepoTable(byKey, 15, 1);
    return answer;
}
