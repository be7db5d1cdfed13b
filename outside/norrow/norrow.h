// The outside library Norrow: integration-server names and verbs, workflow-process validation. Its
// window setter, which the main program calls once at start-up with its host-services window, the
// integration-server names of data fields and structure members, the default verbs of a new data
// structure, the test whether an application belongs to the integration server, and the two process
// validations.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndOfNorrow(HWND window);
// The window SetCommWndOfNorrow stored (0 before).
HWND NorrowHostWindow();
// Writes the integration-server name of a 348-byte data-field record, or of a 222-byte structure
// member record, into the record; the caller stores the record as it is left. A data field whose
// system-manager name is empty gets its own name there when that name is a valid one.
int32_t Write_jy(uint8_t* record);
// The verdict on an integration-server (system-manager) name; trailing blanks are ignored. 0 valid
// (ASCII letters, digits and "_", not starting with a digit); 2 not valid, but a name may be
// generated; 3 not valid at all (empty, or longer than the 99 characters a record holds). The
// verdict is also written through `result` when it is given; `same` is not read.
int32_t ValidateJyName(const char* name, const char* same, int32_t* result);
// The verb records (table 117) of a data field, through the host-services window `host`: the
// default verbs of a new structure are added, and every verb of a field that goes is deleted.
void CreateFieldDefaultVerbs(int32_t dataFieldKey, HWND host);
void DeleteAllRelatedVerbs(int32_t dataFieldKey, HWND host);
int32_t WriteStructJyName(uint8_t* record);
// The default verb records (120 bytes each) of a new data structure in a new movable block, and
// their count; a null block and 0 when the structure gets none.
HGLOBAL CreateFieldDefaultVerbsRecs(int32_t dataFieldKey, int32_t* count);
// From now on until ResetNorrowForTests a new structure gets `count` default verbs "Verb1", ... (tests).
void SetNorrowDefaultVerbsForTests(int32_t count);
// 1 when the 218-byte resource record is an application of the integration server, else 0.
int32_t IsLumbraneAppRec(const uint8_t* resource, HWND host);
// 1 when a program's command line is a command of the integration server, else 0 (this version knows
// no such commands but the one a test names).
int32_t IsLumbraneCommand(const char* commandLine, HWND host);
// The one command line IsLumbraneCommand accepts from now on, until ResetNorrowForTests; and how
// often it was asked, the last text it was asked about copied into `last` (tests).
void SetNorrowCommandForTests(const char* commandLine);
int32_t NorrowCommandQuestions(char* last, int32_t room);
// Validate a process for the integration server and for the integrator, read through the host
// window: 0 when the process has no errors, 1 when it has or could not be opened. Both want every
// task named and named once. The integration server's own processes (kind 3) and the integrator's
// also want tasks, one starting task, an end and every step reached from the start; the server's
// start with one of its applications, the integrator's starting task names a program (with variant
// 1 its task names are engine names too).
// With showResult 1 the errors found are listed in a box (nothing is shown for none); with 0 nothing
// is shown and MsgValidationError lists them.
int32_t ValidateJyProcessC(int32_t processId, HWND host, int32_t showResult);
int32_t ValidateKroviProcessC(int32_t processId, HWND host, int32_t showResult, int32_t variant);
// The element record (667 bytes) of an activity that starts a process which passed the integration
// server's validation (UpdateFromStartingTaskRec) or the integrator's (...RecordKrovi); the record may
// be changed in place, and the caller builds its program activity from it as it is left. This version
// leaves it as it is.
void UpdateFromStartingTaskRec(uint8_t* element, HWND host);
void UpdateFromStartingTaskRecordKrovi(uint8_t* element, HWND host);
// How many element records reached UpdateFromStartingTaskRec, and ...RecordKrovi (tests).
int32_t NorrowStartingTaskUpdates(int32_t* kroviUpdates);
// Tells the user that the process (named) did not pass, with the errors the last validation found:
// code 20 an integration-server process, 21 another process, 22 an integrator process.
void MsgValidationError(int32_t code, const char* name, HWND host);
// The integration server's collaboration and verb of an application (resource key), read from the
// note of its collaboration attachment (table 44, kind 5), into two outputs of which at most 99
// characters and the terminator are written; 0, or 1 with an empty collaboration when it names none.
// `host` 0 uses the window the window setter stored.
int32_t GetCollabAndVerbFromApp(int32_t applicationKey, char* collaboration, char* verb, HWND host);
// 1 when the application (a table-3 record of kind 3) has a collaboration attachment, else 0.
int32_t IsLumbraneApp(int32_t applicationKey, HWND host);
// The system-manager names of the application's input and output structures (its table-60 links),
// at most 99 characters each; 0 when both were found, else 1.
int32_t GetInOutStructuresFromApp(int32_t applicationKey, char* input, char* output, HWND host);
// The folder of the server's schema files, without a trailing separator, into a 256-byte buffer:
// "norrow.ini" [System Manager] SchemaFolder in the settings folder, by default its "xsd" folder.
void GetJyXSDPath(char* folder, HWND host);
// Adds a verb (table 117) to a structure, its application-specific information as a new note; 0 when
// it was written, 1 when not.
int32_t CreateVerbAndSave(int32_t structureKey, const char* verbName, const char* appInfo, HWND host);
// How many data-field records reached Write_jy, and the key (first 4 bytes) of the last (for tests).
int32_t NorrowWriteJyCalls();
int32_t NorrowLastWriteJyKey();
void ResetNorrowForTests();
// The two validations answer these from now on, without a box, until ResetNorrowForTests.
void SetNorrowValidationForTests(int32_t jyAnswer, int32_t kroviAnswer);
}  // extern "C"
