// The export view's start: the organisation's objects, the current process and every sub-process
// it calls, their windows, their validation for the engine, the work path, the processes the
// loading opened closed again, and the first layout.
#include "libs/wfexport/export_view.h"

#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/repository_loading.h"
#include "libs/wfexport/space_window.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

namespace el = records::element_record;
namespace pr = records::process_record;

// Where the process record holds the bytes that StartRoutine copies unchanged into the element's
// target_text, and how many there are.
constexpr uint32_t kProcessTextOffset = 565;
constexpr uint32_t kProcessTextBytes = 11;
constexpr uint8_t kSubProcessKind = 4;

// The box text of a validation answer (-1 errors, -2 version conflict, -3 both, others errors).
std::string ValidationText(int32_t answer, int32_t releaseCode, const std::string& processName) {
    // Releases below FirstMessagingRelease are sent to the other validation tool. The choice shows
    // in the -1 and default texts; the -3 text names its tool outright.
    const std::string tool = releaseCode < kvl_view::FirstMessagingRelease ? "Fluxten Validation." : "Drenn Workflow Validation.";
    switch (answer) {
    case -2:
        return "Version conflict !!\nPrexil server or System version is more recent than KVL file version, Export will "
               "be disabled";
    case -3:
        return "Errors found !!Prexil server or System version is more recent than KVL file version,\nand other errors, "
               "run \"Drenn Workflow Validation.\"  Export will be disabled";
    case -1: return "Errors found !!\nFor details, run \"" + tool + "\"  Export will be disabled";
    default: return "Process \"" + processName + "\" has errors \nFor details, run \"" + tool + "\"  Export will be disabled";
    }
}

}  // namespace

// Runs the whole start in one fixed order: load, link, create windows, walk, place, validate,
// close, arrange. Later steps use what earlier ones leave behind; placing and arranging, for
// instance, need the windows created before them. It returns while the first layout is still under
// way, and LayoutDone completes the work.
void CKvlExportView::StartRoutine() {
    processes.clear();
    const HostServiceClient& host = hostClient();
    const KvlLoadContext context{host, objects, *model, targetByte, optionByte};
    // The tables stay locked from the loading of the organisation's objects until the program
    // structures are linked, and are released before any window is made.
    lockedTables = std::make_unique<KvlLockedTables>(host);
    LoadOrganisationObjects(context);

    // The current process enters the list through an element record that calls it.
    const int32_t current = host.RequestCurrentProcessId();
    std::array<uint8_t, kvl_view::ProcessRecordBlock> record{};
    host.RequestReadOpenProcessRecord(current, record.data());
    records::RecordBuffer element(el::size);
    // AddProcess takes an element record, which the current process does not have because nothing
    // calls it. One is put together here from its process record.
    element.set(records::TextField{el::name.offset, el::name.width}, bytes::load_text(record.data(), pr::name.offset, pr::name.width));
    // These bytes are copied as they stand, not as a text field, so a terminator or padding among
    // them survives.
    std::memcpy(element.data() + el::target_text.offset, record.data() + kProcessTextOffset, kProcessTextBytes);
    element.set(el::kind, kSubProcessKind);
    element.set(el::process, current);
    element.set(el::number_text, "00");
    element.set(el::calendar, 1);
    // The null second argument marks the root: it has no enclosing process.
    root = AddProcess(element.data(), nullptr);
    // Loading a graph can add the sub-processes it calls to the end of the list. The size is
    // therefore read again on each pass, and an index is used because growth would invalidate
    // iterators. If the root adds two processes, the loop goes on to 1 and 2.
    for (size_t i = 0; i < processes.size(); ++i) processes[i]->LoadProcessGraph();
    // A refused process loses its call but stays in the list, so the later loops still meet it.
    for (const auto& process : processes)
        if (process->refused) {
            // The caller's flow goes on past the call, which no file may name.
            if (process->enclosing != nullptr) process->enclosing->LeaveOutCall(process.get());
            const std::string text = "The process \"" + process->name +
                                     "\" could not be opened. It is left out of the export.";
            ShowProgramMessageBox(window, text.c_str(), MB_OK | MB_ICONWARNING);
        }
    if (processes.size() < 2) SetButton(kvl_button::Tree, KitButtonDisabled);

    LinkProgramStructures(context);
    lockedTables->release();

    const int32_t half = (height - kvl_view::ToolBarHeight) / 2;
    for (const auto& process : processes) {
        // All process windows take the same rectangle, the upper half below the tool bar, and
        // start hidden; the connector table gets the lower half. The process and processWindows
        // hold the same pointer.
        auto* space = new CKvlSpaceWindow(this, 0, kvl_view::ToolBarHeight, width, half);
        space->CreateKitWindow();
        space->toolBar = toolBar;
        if (space->window != 0) ShowWindow(space->window, SW_HIDE);
        process->window = space;
        // The false matches the hidden state set above. ShowProcess relies on this flag and
        // shownCount agreeing with what is on the screen.
        processWindows.push_back(ProcessWindow{space, process.get(), false});
    }

    RunWalks();
    for (const auto& process : processes) PlaceExportGraph(process.get());
    validateProcesses();

    // validateProcesses leaves the last process it checked selected, so the root is selected again
    // before its name and path are requested.
    host.selectProcess(root->processId);
    host.workFilePaths(window, 1, nullptr, &processName, &workPath);
    // Cuts trailing blanks: "Order  " becomes "Order". For a name of blanks only, the search gives
    // npos, npos + 1 wraps to 0, and the whole text is erased.
    processName.erase(processName.find_last_not_of(' ') + 1);
    root->name = processName;

    host.selectProcess(root->processId);
    // Closing waits until validation is over, because validation selects each loaded process in
    // turn.
    closeOpenedProcesses();
    if (checkIntegrationServerUse() == 0) SetButton(kvl_button::IntegrationServer, KitButtonDisabled);

    // The countdown starts at the last index, so three processes start at 2.
    layoutCountdown = static_cast<int32_t>(processes.size()) - 1;
    startLayout();
}

// Has the host window validate each loaded process and turns Generate off if one fails. It does
// not restore the selection; the caller must do that.
void CKvlExportView::validateProcesses() {
    const HostServiceClient& host = hostClient();
    for (const auto& process : processes) {
        if (!process->loaded) continue;
        // The validation message carries the level but no process id, so the process to be checked
        // has to be selected first.
        host.selectProcess(process->processId);
        HGLOBAL handle = 0;
        // Without a host window the answer counts as -1, so a process that could not be checked is
        // treated as one with errors.
        const int32_t answer = hostWindow() != 0
                                   ? static_cast<int32_t>(SendMessageA(hostWindow(), kvl_msg::EngineValidation,
                                                                       static_cast<WPARAM>(ValidationLevelOfTarget(targetByte)),
                                                                       reinterpret_cast<LPARAM>(&handle)))
                                   : -1;
        // The host may hand back a memory block through the handle. It is freed here unread, since
        // the answer alone decides.
        if (handle != 0) GlobalFree(handle);
        const int32_t kind = host.RequestGetProcessDiagramKind(process->processId);
        // For these two process kinds the answer does not count, even when it reports errors.
        if (kind == kvl_view::IntegrationServerProcess || kind == kvl_view::IntegratorProcess || answer == 0) continue;
        ShowFieldsErrorBox(window, ValidationText(answer, releaseCode, process->name).c_str(), "", MB_OK | MB_ICONERROR);
        // One failing process is enough to disable Generate, but the loop goes on so that every
        // failing process gets its own box.
        SetButton(kvl_button::Generate, KitButtonDisabled);
    }
}

// Closes what the export itself opened and leaves alone the processes that were open before.
// Clearing the flag keeps a second call from closing a process twice.
void CKvlExportView::closeOpenedProcesses() {
    for (const auto& process : processes)
        if (process.get() != root && process->openedByExport) {
            hostClient().closeProcess(process->processId);
            process->openedByExport = false;
        }
    // Closing may leave no process current: the current process is the root's again.
    hostClient().selectProcess(root->processId);
}

// Answers 2 for a process of the integration server kind, 1 for an activity marked for it, and 0
// for neither. The first hit in list order decides, so an activity in an early process gives 1
// even if a later process would give 2. StartRoutine asks only whether the answer is 0.
int32_t CKvlExportView::checkIntegrationServerUse() const {
    for (const auto& process : processes) {
        if (hostClient().RequestGetProcessDiagramKind(process->processId) == kvl_view::IntegrationServerProcess) return 2;
        for (const CKvlActivityNode* node : process->activities)
            if (node->element.get(el::integration_application) == 1) return 1;
    }
    return 0;
}
