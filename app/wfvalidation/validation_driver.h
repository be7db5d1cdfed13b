// The workflow validation runs: the checks in their fixed order under the progress dialog, into one
// ValidationResults block, and either the export check's code or the report window.
#pragma once

#include <cstdint>

struct ValidationResults;

// The ten error checks (group total, NOOP count included) and the thirteen warning checks (a quick
// run shows "Check Decisions" but does not run it).
int32_t RunValidationErrorChecks(ValidationResults& results);
int32_t RunValidationWarningChecks(ValidationResults& results, int32_t quick);
// The menu validation: both groups and, with show, the report window. The total number of findings.
int32_t ValidateWorkflowProcess(int32_t quick, int32_t show);
// The export check of host message 4215: 0 permission to export; 2 two tasks connected twice
// through different conditions; -1 engine errors; -2 a newer engine release; -3 both; otherwise
// the number of errors. An error step that could not run never gives 0: the code is then -1.
int32_t CheckProcessForExport(int32_t release);
// 1 when a Prexil server (table 91) or a workflow level (table 90) has a release above `release`.
int32_t HasNewerEngineRelease(int32_t release);
// Sets the two monitor readiness flags of the results.
void ReadMonitorReadiness(ValidationResults& results);

// The progress text of a step (validation_step numbering).
const char* ValidationStepText(int32_t step);

// The report that a menu run shows: the report window, or the opener a test installs (null: the
// report window again).
using ValidationReportOpener = void (*)(const ValidationResults& results);
void SetValidationReportOpener(ValidationReportOpener opener);
