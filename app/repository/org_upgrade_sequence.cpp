// The order of the data-version upgrade steps and the versions that gate them. Several steps visit
// every process; opening a process there also runs that process's own upgrade steps.
#include "app/repository/org_upgrade_sequence.h"

#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/documents/process_list.h"
#include "app/documents/process_passes.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/default_records.h"
#include "app/repository/progress_window.h"
#include "app/repository/unit_procedures.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"

#include <vector>

namespace pr = records::process_record;

namespace {

constexpr uint8_t kRetiredProcessKind = 10;
constexpr UINT kAdjustingNotesString = 1712;
constexpr UINT kAdjustingDecisionsString = 1713;
constexpr size_t kProgressTextChars = 39;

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

void OrganizationUpgradeSequence(int32_t v) {
    if (v <= 14) UpgradeProcessesBefore14(v);
    AdjustDecisions(v);
    // The 24-hour calendar of versions below 14 is added by the open itself.
    if (v < 15) AdjustNotesStructures();
    UpgradeOrgTablesTo15(v);
    UpgradeOrgTablesTo32(v);
    if (v <= 41) UpgradeTable79(v);
    UpgradeEventNames(v);
    if (v <= 44) UpgradeOrgTablesTo44(v);
    if (v <= 45) ConvertOrganizationData(v);
    if (v == 46) UpgradeOrganizationVersion(v);
}

void OrganizationCreationSteps(int32_t v) {
    AddDefaultClassifications();
    EnsureDefaultDataStructures();
    UpgradeOrgTablesTo15(v);
    UpgradeOrgTablesTo32(v);
    UpgradeEventNames(v);
}
