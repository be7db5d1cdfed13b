// What the frame and the host services use of the workflow export validation: the export target
// and options dialogs, the validation runs, the design-flow commands, the monitor data commands
// and three small look-ups in the current process. The diagram's own look-ups are in
// app/diagram/model/flow_lookups.h.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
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

// Import Monitor Data: the monitor's durations for the chosen processes go into copies named
// "<name>-Act <n>"; the processes keep their planned values.
void ImportMonitorData(HINSTANCE instance, HWND owner);
// The choice of processes for the import (ids in order); installed by the frame. Without one
// nothing is chosen.
using MonitorProcessChooser = void (*)(HWND owner, std::vector<int32_t>& ids);
MonitorProcessChooser SetMonitorProcessChooser(MonitorProcessChooser chooser);
// The first free copy name: the name without trailing blanks cut to 27 characters, "-Act " and a
// digit 0-9 (free when no open process and no process of the organisation has it); "" when all ten
// are taken.
std::string MakeActualProcessName(const std::string& processName);
// Export To Monitor: the Java exporter beside the program writes the organisation as XML into the
// chosen file, which is then opened.
void ExportToMonitor(HINSTANCE instance, HWND owner);
// The exporter's arguments, program first: Java, -jar, the jar beside the program, -zelt, the
// organisation file and the target, each one argument whatever it holds.
std::vector<std::string> MonitorExporterArguments(const std::string& java, const std::string& programFolder,
                                                  const std::string& organisationPath, const std::string& target);
// Runs the exporter and waits for it (tests replace it; null restores the real run).
using MonitorExporterRunner = void (*)(const std::vector<std::string>& argv, const std::string& folder);
MonitorExporterRunner SetMonitorExporterRunner(MonitorExporterRunner runner);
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

// The check's work record (13 bytes): collect flag (byte 0); element count (1), the work block (5)
// and the object id of the element checked last (9). With collection the block holds one 63-byte
// entry per diagram element: its 53 bytes, mark flag, mark code, branch number and done flag.
namespace design_check {
constexpr size_t kBytes = 13;
constexpr size_t kCollect = 0;
constexpr size_t kCount = 1;
constexpr size_t kBlock = 5;
constexpr size_t kObjectId = 9;
constexpr size_t kEntryBytes = 63;
}  // namespace design_check
// The record that ShowDesignFlowResult shows: result code, object id, and the task and phi lists of
// the sub-process check (0 when none).
namespace design_result {
constexpr size_t kBytes = 16;
constexpr size_t kCode = 0;
constexpr size_t kObjectId = 4;
constexpr size_t kTaskList = 8;
constexpr size_t kPhiList = 12;
}  // namespace design_result
// Validate Design Flow: 0 or positive when the process holds, else the code of the first rule broken
// (-30 when it cannot be opened). `check` may be null.
int32_t ValidateDesignFlow(int32_t processId, uint8_t* check);
// A negative code shows message 900 + |code| completed by the element; else message 900 in an
// information box.
void ShowDesignFlowResult(const uint8_t* result, int32_t flag);
// The sub-process structure check on its own (variant 1 or 2): the result record filled, 0; 1 when
// the process could not be opened (nothing to show).
constexpr int32_t kDesignFlowNotChecked = 1;
int32_t CheckDesignFlowVariant(int32_t processId, int32_t variant, int32_t flag, uint8_t* result);
// Export Design Flow: the validation result, -30 when the process cannot be opened.
int32_t ExportDesignFlow(int32_t processId);
// Debug Exported File: asks for an ".adf" file and writes it as text to "DEBUG.WRI", then opens it.
void DumpDesignFlowFile();
// The dump of one file into another: 0; 1 when the design-flow file cannot be opened; 2 when it is
// not a design-flow file (short of a header, or header and size disagree); 3 when the text file
// cannot be written.
int32_t WriteDesignFlowDump(const std::string& adfPath, const std::string& textPath);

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
