// What the frame and the host services use of the workflow export validation: the export target
// and options dialogs, the validation runs, the design-flow commands, the monitor data commands
// and three small look-ups in the current process. The diagram's own look-ups are in
// app/diagram/model/flow_lookups.h.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

// The answer of RunExportDialog.
struct ExportTarget {
    int32_t target = 0;     // 0: cancelled
    uint8_t option = 0;
};
// Target of processes of type 3, and the targets preset by editing modes 1 and 2.
constexpr int32_t kStandardProcessTarget = 14;
constexpr int32_t kFluxtenTarget = 5;
constexpr int32_t kTessawayTarget = 3;

void ImportMonitorData(HINSTANCE instance, HWND owner);
void ExportToMonitor(HINSTANCE instance, HWND owner);
ExportTarget RunExportDialog(HWND owner);
// The menu validation (variant 0 extensive, 1 quick; mode 1 shows the report): ValidateWorkflowProcess.
void RunWorkflowExportValidation(int32_t variant, int32_t mode);
// The export check of host message 4215 for the engine release level: CheckProcessForExport.
int32_t RunEngineValidation(int32_t level);

// The export-options block (21 bytes, owned by the caller, updated in place): owner window at 0,
// export organisation at 4, export process at 5 (0 no, 1 all, 2 one sub-process), sub-process key
// at 6, sub-process list count at 10 and block at 14 (240-byte entries, key then name from byte
// 4), target release at 18, server information at 19, mainframe at 20. Returns 0.
namespace export_options {
constexpr int32_t kBytes = 21;
constexpr int32_t kOwner = 0;
constexpr int32_t kOrganisation = 4;
constexpr int32_t kProcess = 5;
constexpr int32_t kSubProcess = 6;
constexpr int32_t kListCount = 10;
constexpr int32_t kList = 14;
constexpr int32_t kRelease = 18;
constexpr int32_t kServerInfo = 19;
constexpr int32_t kMainframe = 20;
constexpr int32_t kListEntryBytes = 240;
}  // namespace export_options
int32_t RunExportOptionsDialog(uint8_t* options);

// ---- Design flow ----
int32_t ValidateDesignFlow(int32_t processId, uint8_t* result);
void ShowDesignFlowResult(const uint8_t* result, int32_t flag);
// Not built in this version: it says so and answers 1 (not checked), the result record untouched.
constexpr int32_t kDesignFlowNotChecked = 1;
int32_t CheckDesignFlowVariant(int32_t processId, int32_t variant, int32_t flag, uint8_t* result);
int32_t ExportDesignFlow(int32_t processId);
void DumpDesignFlowFile();

// ---- Look-ups in the current process ----

// Empties list box 102 of the dialog and adds the current process's name with its id as item data.
void FillCurrentProcessListBox(HWND dialog);
// The first element (35 on) of the current diagram standing for the object key whose kind is the
// item data of the entry chosen in combo box 104 (state 0 or 1 only); 0 when there is no diagram
// window, no choice beyond the first entry, or no such element.
int32_t FindSelectedObjectElement(HWND dialog, int32_t objectKey);
// The kind byte (offset 132) of the current process's record, 0 when none is current.
uint8_t GetCurrentProcessKind();

// The validation report window's class, unregistered at exit when registered.
constexpr const char* kValidationReportClassName = "DupWClass";

// ---- Marks that diagram painting shows (installed as its hooks) ----

// The start task (byte 501) of the first Stop element record (kind 11) with the object id in the
// current process; 0 for an id not above 0 or when there is none.
int32_t GetStopStartTask(int32_t objectId);
// A join or split value as the text of its mark (`text` holds 12 characters): a value whose second
// byte is 255 is the one character of its low byte (answer 1); other values are written in decimal
// and answer 1 when above `limit`, else 0.
int32_t FormatMarkValue(int32_t value, char* text, int32_t limit);
