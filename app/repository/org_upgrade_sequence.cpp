// The order of the data-version upgrade steps and the versions that gate them. Several steps visit
// every process; opening a process there also runs that process's own upgrade steps.
#include "app/repository/org_upgrade_sequence.h"

#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_passes.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/default_records.h"
#include "app/repository/old_org_conversion.h"
#include "app/repository/progress_window.h"
#include "app/repository/unit_procedures.h"
#include "app/store/record_store.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/presenter.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"

#include <cstdio>
#include <vector>

namespace pr = records::process_record;

namespace {

constexpr uint8_t kRetiredProcessKind = 10;
constexpr UINT kAdjustingNotesString = 1712;
constexpr UINT kAdjustingDecisionsString = 1713;
constexpr size_t kProgressTextChars = 39;
constexpr int32_t kUpgradeNotPutInPlace = 13;
constexpr char kUpgradeStepFailedText[] =
    "The organization could not be brought up to date: step %d of its upgrade could not write its changes. "
    "The organization file was left as it was.";
constexpr char kUpgradeNotPutInPlaceText[] =
    "The organization could not be brought up to date: its upgraded copy could not replace the file. "
    "The organization file was left as it was.";

// Runs the work under the progress window with that text; without the window when it cannot be
// made.
template <class Work>
void WithProgress(UINT textString, Work work) {
    HWND progress = OpenProgressWindow(MainFrameWindow(), kWaitTemplate);
    if (progress) ShowProgressText(progress, LoadFileString(textString).substr(0, kProgressTextChars).c_str());
    work();
    CloseProgressWindow(progress);
}

void DeleteRetiredProcessRecords() {
    std::vector<std::vector<uint8_t>> retired;
    const int32_t kind = kRetiredProcessKind;
    RepoTableLock byKind(records::process_record::table.number, pr::kind_index);
    if (byKind.failed()) return;
    if (FindRecords(records::process_record::table.number, pr::kind_index, &kind, retired) != repo_status::Ok || retired.empty()) return;
    for (const std::vector<uint8_t>& r : retired)
        if (WriteRepoRecord(repo_write::Delete, records::process_record::table.number, r.data()) != repo_status::Ok) break;
    SaveProcessList();
}

void UpgradeProcessesOnly(int32_t dataVersion) {
    ForEachClosedProcess([dataVersion] {
        if (dataVersion < 14) MarkMainRoleAssignments();
        ResetDataMappingTargets();
    });
}

}  // namespace

void UpgradeProcessesBefore14(int32_t dataVersion) { UpgradeProcessesOnly(dataVersion); }

void AdjustDecisions(int32_t dataVersion) {
    RefreshClassificationNames();
    EnsureDefaultDataStructures();
    DeleteRetiredProcessRecords();
    if (dataVersion <= 13) WithProgress(kAdjustingDecisionsString, PadChoiceNames);
}

void AdjustNotesStructures() { WithProgress(kAdjustingNotesString, CopyFieldNotesToMembers); }

void UpgradeOrgTablesTo15(int32_t dataVersion) {
    EnsureRedesignClassification();
    EnsureWorkPerformerObject();
    if (dataVersion > 15) return;
    MigrateUnitsToTable78();
    AddTaskNoteSection4();
    UpgradeProcessDataStructures();
    ResetTaskKind4();
}

void UpgradeOrgTablesTo32(int32_t dataVersion) {
    EnsureDefaultWorkflowSystem();
    EnsureDefaultQueueManager();
    if (dataVersion > 32) return;
    FillMemberNames();
    MoveLinkTextsToLongTexts();
    AddNoteSection6(records::task_table::table.number);
    AddNoteSection6(records::workflow_level_record::table.number);
}

void UpgradeTable79(int32_t dataVersion) {
    if (dataVersion < 41) ForEachClosedProcess(MoveMappingTextsToTextRecords);
    DeleteOrphanProcedureLinks();
}

void UpgradeEventNames(int32_t dataVersion) {
    AddEventDefinitions();
    if (dataVersion >= 43) AddContainerChangedEvent();
    if (dataVersion < 42) ForEachClosedProcess(ClearIdentifierTails);
    RemoveDuplicateTable44Records();
    CleanPhiStateDecisions();
}

void UpgradeOrgTablesTo44(int32_t dataVersion) {
    if (dataVersion < 44) {
        WriteJyFieldNames();
        WriteJyMemberNames();
        ForEachClosedProcess(MarkJyTasks);
    }
    CleanServerRecords();
}

int32_t OrganizationUpgradeSequence(int32_t v) {
    // Each step is numbered by its place in the sequence; the first whose writes failed ends it.
    int32_t step = 0;
    auto run = [&step](bool due, auto work) {
        if (step < 0) return;
        ++step;
        if (!due) return;
        const int32_t failedBefore = RepoServer().failedFileWrites;
        work();
        if (RepoServer().failedFileWrites != failedBefore) step = -step;
    };
    run(v <= 14, [v] { UpgradeProcessesBefore14(v); });
    run(true, [v] { AdjustDecisions(v); });
    // The 24-hour calendar of versions below 14 is added by the open itself.
    run(v < 15, [] { AdjustNotesStructures(); });
    run(true, [v] { UpgradeOrgTablesTo15(v); });
    run(true, [v] { UpgradeOrgTablesTo32(v); });
    run(v <= 41, [v] { UpgradeTable79(v); });
    run(true, [v] { UpgradeEventNames(v); });
    run(v <= 44, [v] { UpgradeOrgTablesTo44(v); });
    run(v <= 45, [v] { ConvertOrganizationData(v); });
    run(v == 46, [v] { UpgradeOrganizationVersion(v); });
    return step < 0 ? -step : 0;
}

int32_t RunOrganisationUpgrade(int32_t dataVersion) {
    const bool onCopy = !Organisation().workingPath.empty();
    // The converted copy is this program's alone: the open holds it in memory as the conversion
    // built it, the steps change its tables there, and the copy is written once at the end.
    const bool held = onCopy && HoldContainerOfKind('c') == 0;
    const int32_t failed = OrganizationUpgradeSequence(dataVersion);
    const bool written = failed == 0 && (!held || WriteHeldContainerOfKind('c') == 0);
    if (written && (!onCopy || CompleteOrganisationConversion() == 0)) return 0;
    if (onCopy) {
        CloseOrganization();
        AbandonOrganisationConversion();
    }
    char text[256] = {};
    if (failed != 0)
        std::snprintf(text, sizeof text, kUpgradeStepFailedText, static_cast<int>(failed));
    else
        std::snprintf(text, sizeof text, "%s", kUpgradeNotPutInPlaceText);
    ShowErrorBox(MainFrameWindow(), text, 0, MB_OK | MB_ICONERROR);
    return failed != 0 ? failed : kUpgradeNotPutInPlace;
}

void OrganizationCreationSteps(int32_t v) {
    AddDefaultClassifications();
    EnsureDefaultDataStructures();
    UpgradeOrgTablesTo15(v);
    UpgradeOrgTablesTo32(v);
    UpgradeEventNames(v);
}
