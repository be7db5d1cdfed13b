// The application sheet (dialog code 17): the organisation's applications (the programs that tasks
// use; operations in editing mode 2) with their name, costs, currency and calendar, node addresses,
// active platform, bitmap file and notes, on the property sheet template. Which pages it has depends
// on the editing mode; the General page loads the application's record and its parameter, link,
// document and rule buffers, which the other pages edit.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs the sheet modally. The key is only read by the pages' opening checks (1 hides the buttons
// that open other sheets); the sheet starts empty in Add mode.
void RunApplicationSheet(HWND owner, int32_t applicationKey);

// The path of the attachment record (table 44) of `key`, at most 255 characters; `path` is left as
// it was when there is no such record.
void GetAttachmentPath(int32_t key, std::string& path);
// Deletes the attachment record of `key` (nothing for key 0); 0 or the failing status.
int32_t DeleteAttachmentRecord(int32_t key);

// For the sheet's pages: the sheet window, the application's key and trimmed name, its record
// (218 bytes), the editing mode, and the parameter buffer: 27-byte record images of table 60, the
// application's structures and parameters.
HWND ApplicationSheetWindow();
int32_t ApplicationSheetKey();
std::string ApplicationSheetName();
uint8_t* ApplicationSheetRecord();
int32_t ApplicationSheetEditingMode();
std::vector<std::vector<uint8_t>>& ApplicationSheetParameters();
// The application's documents (table 44 records of kind 8, 369 bytes), business-rule links (table
// 82, 38 bytes), database links (table 73 records of kind 0, 26 bytes) and model links (table 95).
std::vector<std::vector<uint8_t>>& ApplicationSheetDocuments();
std::vector<std::vector<uint8_t>>& ApplicationSheetRuleLinks();
std::vector<std::vector<uint8_t>>& ApplicationSheetDatabaseLinks();

// The details page ("TABRESDET35"): its grid storage is made before the page. `DeleteApplicationLinks`
// deletes the application's database links (table 73, kind 0) that the database-link buffer no
// longer holds, or with `all` every link of the application; 0 or the failing status.
bool PrepareApplicationDetailsGrid();
void FreeApplicationDetailsGrid();
INT_PTR TabResDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterApplicationDetailsTemplate();
int32_t DeleteApplicationLinks(int32_t applicationKey, bool all);

// The documents and business rules page ("TABRESDOC"): its grid storage is made before the page.
bool PrepareApplicationDocumentsGrid();
void FreeApplicationDocumentsGrid();
INT_PTR TabResDocDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterApplicationDocumentsTemplate();

// The Parameters page (templates "TABRESFLDGEN" and "TABRESFLDDOCUVANE"): its grid storage is made
// before the page (false when it cannot be allocated) and freed when the page or the sheet closes.
bool PrepareApplicationParameterGrid();
void FreeApplicationParameterGrid();
INT_PTR TabResFldDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterApplicationParameterTemplates();

// The program-details pages ("PROGDET", init value the platform 1 to 6): the first page loads and
// stores every platform's program (table 44 records owned by the application, kinds 1 to 6).
INT_PTR TabProgDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterProgramDetailTemplates();
void FreeProgramDetails();
// Deletes the application's attachment records whose kind is not `keptKind` (255 keeps none), with
// their working-directory records and command-line and environment texts; 0 or the failing status
// (1 when table 44 cannot be locked).
int32_t DeleteApplicationAttachments(int32_t applicationKey, uint8_t keptKind);

// The mainframe program page ("PROGMainvault"). `DeleteApplicationProgram` deletes the application's
// program record (table 93) with its mapping texts: the status of the record's delete, else 0.
INT_PTR MainvaultProgramDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterMainvaultProgramTemplate();
int32_t DeleteApplicationProgram(int32_t applicationKey);
// Valid: 1 to 8 characters, capitals A-Z, digits, "#", "$", "@", not starting with a digit.
bool IsValidShortIdentifier(const std::string& text);
