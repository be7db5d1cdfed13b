// The order of the checks, their progress texts, and what the two entries make of the results.
#include "app/wfvalidation/validation_driver.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_checks.h"
#include "app/wfvalidation/validation_findings.h"
#include "app/wfvalidation/validation_progress.h"
#include "app/wfvalidation/validation_report.h"

namespace vs = validation_step;

namespace {

ValidationReportOpener g_reportOpener = OpenValidationReport;

struct Step {
    const char* text;
    int32_t (*check)(FindingList&);
};

int32_t NoopStep(FindingList&) { return IsNoopApplicationValid() ? 0 : 1; }

const Step kErrorSteps[vs::kErrorSteps] = {
    {"Check Expressions", CheckExpressions},
    {"Check Mapping", CheckMappings},
    {"Check Init Values", CheckInitialValues},
    {"Check Index Values", CheckIndexValues},
    {"Check Queue Manager", CheckPrexilQueues},
    {"Check InputContainer", CheckInputContainerFields},
    {"Check Blocks Global Containers", CheckGlobalContainers},
    {"Check Tasks with Invalid Prexil", CheckTasksWithInvalidPrexil},
    {"Check NOOP Application", NoopStep},
    {"Check End Expressions", CheckEndExpressions},
};

const Step kWarningSteps[vs::kCount - vs::kErrorSteps] = {
    {"Check Tasks", CheckTaskAndProcessNames},
    {"Check Fields", CheckFieldNames},
    {"Check Org. Units", CheckOrgUnitNames},
    {"Check Resources", CheckResourceNames},
    {"Check Servers", CheckServerNames},
    {"Check Employees", CheckEmployeeNames},
    {"Check Managers", CheckUnitsWithoutManager},
    {"Check Decisions", CheckTaskConnections},
    {"Check Applications", CheckApplicationStructures},
    {"Check Application's Platform", CheckApplicationPlatforms},
    {"Check Prexil", CheckPrexilNames},
    {"Check Tasks with No Application", CheckTasksWithoutApplication},
    {"Check Long Names", CheckLongNames},
};

void RunStep(ValidationResults& results, int32_t index, const Step& step) {
    SetValidationProgressText(step.text);
    FindingList& list = results.lists[index];
    const int32_t count = step.check(list);
    if (count == kCheckNotRun) results.notRun[index] = true;
    if (index == vs::kNoopApplication) {
        results.noopCount = count > 0 ? count : 0;
        list.clear();
    }
}

bool AnyReleaseAbove(int32_t table, int32_t key, size_t releaseAt, int32_t release, bool* readable) {
    RecordCopies records;
    *readable = RecordsWithKey(table, 2, key, records);
    for (const auto& r : records)
        if (static_cast<int8_t>(RecordByte(r, releaseAt)) > release) return true;
    return false;
}

}  // namespace

void SetValidationReportOpener(ValidationReportOpener opener) {
    g_reportOpener = opener ? opener : OpenValidationReport;
}

const char* ValidationStepText(int32_t step) {
    if (step >= 0 && step < vs::kErrorSteps) return kErrorSteps[step].text;
    if (step >= vs::kErrorSteps && step < vs::kCount) return kWarningSteps[step - vs::kErrorSteps].text;
    return "";
}

int32_t RunValidationErrorChecks(ValidationResults& results) {
    OpenValidationProgressDialog("Drenn Validation", vs::kErrorSteps);
    for (int32_t s = 0; s < vs::kErrorSteps; ++s) RunStep(results, s, kErrorSteps[s]);
    CloseValidationProgressDialog();
    return results.total(0, vs::kErrorSteps);
}

int32_t RunValidationWarningChecks(ValidationResults& results, int32_t quick) {
    OpenValidationProgressDialog("Drenn Warnings", vs::kCount - vs::kErrorSteps);
    for (int32_t s = vs::kErrorSteps; s < vs::kCount; ++s) {
        const Step& step = kWarningSteps[s - vs::kErrorSteps];
        if (quick && s == vs::kConnections) {
            SetValidationProgressText(step.text);
            continue;
        }
        RunStep(results, s, step);
    }
    CloseValidationProgressDialog();
    return results.total(vs::kErrorSteps, vs::kCount);
}

void ReadMonitorReadiness(ValidationResults& results) {
    results.auditFlagValid = 0;
    results.validFromValid = 0;
    uint8_t header[kProcessHeaderSize] = {};
    const int32_t id = CurrentProcessId();
    if (id == 0 || ReadCurrentProcessHeader(header) != 0) return;
    // The audit flag: byte 10 of the last workflow setting whose one-byte key at byte 8 is 0.
    RecordCopies settings;
    if (RecordsInOrder(94, 0, settings))
        for (const auto& r : settings)
            if (RecordByte(r, 8) == 0) results.auditFlagValid = RecordByte(r, 10) == 1 ? 1 : 0;
    uint8_t process[kProcessRecordSize] = {};
    if (ReadOpenProcessRecord(id, process) == 0) results.validFromValid = header[292] != 0 && process[605] != 0 ? 1 : 0;
}

int32_t HasNewerEngineRelease(int32_t release) {
    bool readable = false;
    if (AnyReleaseAbove(91, 4, 250, release, &readable)) return 1;
    if (!readable) return 0;
    return AnyReleaseAbove(90, 2, 40, release, &readable) ? 1 : 0;
}

int32_t ValidateWorkflowProcess(int32_t quick, int32_t show) {
    ValidationResults results;
    ReadMonitorReadiness(results);
    const int32_t errors = RunValidationErrorChecks(results);
    const int32_t warnings = RunValidationWarningChecks(results, quick);
    if (show && g_reportOpener) g_reportOpener(results);
    results.clear();
    return errors + warnings;
}

int32_t CheckProcessForExport(int32_t release) {
    ValidationResults results;
    const int32_t errors = RunValidationErrorChecks(results);
    const int32_t conflict = HasNewerEngineRelease(release);
    bool unchecked = false;
    for (int32_t s = 0; s < vs::kErrorSteps; ++s)
        if (results.notRun[s] || results.lists[s].incomplete()) unchecked = true;
    if (errors + conflict == 0 && !unchecked) return FindRepeatedTaskConnection();
    const int32_t engine = results.count(vs::kQueueManager) + results.count(vs::kNoopApplication);
    results.clear();
    if (engine > 0 && conflict) return -3;
    if (conflict) return -2;
    if (engine > 0) return -1;
    return errors > 0 ? errors : -1;
}
