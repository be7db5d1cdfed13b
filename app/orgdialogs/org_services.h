// What the repository and the frame use of the organisation dialogs, trees and options: the
// organisation preferences and the program's working values taken from them, object notes, the
// settings buffers of the bar and drawing options, organisation-chart links, date and time
// pictures, small drawing helpers, and the entries of the organisation dialogs.
// ReleaseRepoTable, the other half of LockRepoTable, lives with it in app/repository/repository.h.
#pragma once

#include "shared/calendar/locale_date_formats.h"
#include "app/base/frame_drawing.h"
#include "app/base/org_values.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- Preferences and the program's working values ----


// Puts the organisation's current preference set (a kind-1 record of table 53 named by the set
// number at byte 394 of the settings record) into effect, falling back to set 1; reads the current
// calendar and currency from the settings. With no organisation open the defaults take effect.
void LoadOrganizationPreferences();
// Copies the working preference record into the working values, taking the time separator, the
// decimal and thousands signs and the digit count from the system default locale where it gives
// them, and refreshes the help bar.
void ApplyPreferences();
// The working preference record (109 bytes) that ApplyPreferences applies.
uint8_t* WorkingPreferenceRecord();
// The "PREFERENCE" dialog's Apply: the edited record is put into effect as the organisation's
// current set (its number stored in the settings) without being stored in table 53.
void ApplyPreferenceRecord(const uint8_t* record);
constexpr int32_t kPreferenceRecordBytes = 109;
// Byte offsets of the preferences in the organisation settings record (table 1).
namespace org_settings_prefs {
constexpr int32_t kCalendar = 3;
constexpr int32_t kCurrency = 11;
constexpr int32_t kCodePage = 184;
constexpr int32_t kMarkerText = 269;
constexpr int32_t kMarkerBytes = 125;
constexpr int32_t kPreferenceSet = 394;
}  // namespace org_settings_prefs

// The version fix-ups of the organisation header for data version 46.
void UpgradeOrganizationVersion(int32_t dataVersion);
// The locale and code-page conversion of organisations below data version 46; takes the confirmed
// ConvertedCurrencies block over table 5.
void ConvertOrganizationData(int32_t dataVersion);
// The currencies converted from an old organisation file, kept until the upgrade takes them.
struct ConvertedCurrenciesBlock {
    HGLOBAL records = 0;     // count x 69 bytes
    int32_t count = 0;
    bool confirmed = false;
};
ConvertedCurrenciesBlock& ConvertedCurrencies();
void ReleaseConvertedCurrencies();

// ---- Settings buffers of the bar and drawing options ----
constexpr int32_t kBarOptionBytes = 672;
constexpr int32_t kBarOptionBytes2 = 4080;
constexpr int32_t kDrawOptionBytes = 1858;
constexpr int32_t kDrawOptionBytes2 = 1768;
int32_t AllocBarOptionBuffers();    // 0
int32_t AllocDrawOptionBuffers();   // 0, or 1 on failure
void FreeBarOptionBuffers();
void FreeDrawOptionBuffers();
// The buffers while allocated (0 otherwise): index 0 the first, 1 the second.
HGLOBAL BarOptionBuffer(int32_t index);
HGLOBAL DrawOptionBuffer(int32_t index);
// The drawing options of a diagram: set 1 for a new process (record values only) and a new
// window (stored as defaults when missing), the process's own set (else set 1) for an opened one.
void InitDrawOptionsForNewProcess();
void ApplyDrawOptionsToDiagram();
void ApplyDrawOptionFonts();


// ---- Notes of objects ----

// Notes fields of an object record: text handle at 261, length at 265, a value at 269, state at
// 273, text key at 277.
namespace object_notes {
constexpr int32_t kTextHandle = 261;
constexpr int32_t kTextLength = 265;
constexpr int32_t kReserved = 269;
constexpr int32_t kState = 273;
constexpr int32_t kTextKey = 277;
// A notes block (293 bytes) also names its owner: kind at 281 (0 none; 6, 17, 18 a phi; else a
// task), key at 285, and at 289 whether the owner refers to no text of its own.
constexpr int32_t kBlockBytes = 293;
constexpr int32_t kOwnerKind = 281;
constexpr int32_t kOwnerKey = 285;
constexpr int32_t kInheritedFlag = 289;
constexpr int32_t kStateNew = 1;
constexpr int32_t kStateLoaded = 2;
constexpr int32_t kStateDelete = 3;
}  // namespace object_notes

// `record` is the object record that holds the notes fields at the offsets above.
void LoadObjectNotes(uint8_t* record);
int32_t SaveObjectNotes(uint8_t* record);
void FreeObjectNotes(uint8_t* record);
// The text a loaded notes block holds ("" for none or length 0, as an emptied notes tab leaves it).
std::string ObjectNotesText(const uint8_t* record);
void LoadSecondaryNotes(uint8_t* record);
int32_t SaveSecondaryNotes(uint8_t* record);

// The block's text key into its owner's record: the phi (table 12, byte 102) for owner kinds 6, 17
// and 18, else the task (table 10, byte 284), which is then written back to its file. 0 for no
// owner or a missing owner record; else the status of the update or the write-back.
int32_t StoreNotesReference(const uint8_t* block);
// The notes of the block's owner in the plain notes dialog; on OK they are saved, the text table
// written back and the key stored in the owner. Nothing for a block without an owner. 1 on OK.
int32_t EditObjectNotes(HWND owner, uint8_t* block);
// State 1; a block without a text takes a copy of the notes of the open process of the owner key:
// state 2 when they are not empty, else an empty text (also when that process is not open).
void LoadNotesByOwner(uint8_t* block);
// The stored text of the key (table 57) into the buffer of `size` bytes, cut to fit; the key, or 0
// for key 0 or a text that cannot be read (the buffer then holds an empty text).
int32_t ReadNoteTextInto(int32_t key, char* buffer, int32_t size);

// One section of the stored note `key` (table 57) for a report: section 0 the general section, n the
// note's section n-1. The section's text in a new movable block at *block that the caller frees;
// the length of the whole stored text, 0 (and no block) when there is no text.
int32_t CopyNoteSectionForReport(int32_t key, HGLOBAL* block, int32_t section);
// The same section as a text; empty when the note or the section is missing.
std::string NoteSectionText(int32_t key, int32_t section);
// A copy of the organisation long text under a new key; 0 for key 0 or on failure.
int32_t CopyNoteText(int32_t key);
// Stores the text as a new organisation long text; the new key, 0 on failure.
int32_t StoreNewNoteText(const char* text);
// Replaces the text stored under the key (table 57) by the given one: the key's chunks are deleted,
// the text stored under the same key. The key; 0 for key 0 or a failure.
int32_t UpdateNoteText(const char* text, int32_t key);
// Deletes the note text (table 57) of the first member record of the structure (table 59, filed
// under the structure key on field 1) whose fields at bytes 8 and 12 hold the two values: the
// delete status, 0 when no member matches, -1 when table 59 cannot be locked.
int32_t DeleteStructureMemberNotes(int32_t structureKey, int32_t value8, int32_t value12);
// Copies of the 136-byte pieces of the key (table 57, or 77 with a non-zero flag) in a new block;
// null and count 0 when none.
HGLOBAL ReadTextPieces(int32_t key, int32_t* count, int32_t processFlag);

// ---- Records tied to elements and processes ----
void ClearElementBackReferences(int32_t elementId);
// Deletes the partner-role records (table 87) whose first or second element is the element: 0 or the
// status of the delete that failed.
int32_t DeletePartnerRoleRecords(int32_t elementId);
// Gives the partner-role records of the element its partner role (551) and type (555) again, on the
// side it stands (50/54 first, 58/62 second): 0 or the failing status.
int32_t UpdatePartnerRoleValues(int32_t elementId);
// 1 when the process reaches itself through its sub-process elements, or when the check could not
// finish (a table that cannot be locked, a failing search); 0 when it is free of loops. The current
// process is current again afterwards and the processes it opened are closed.
int32_t CheckProcessNesting(int32_t processId);
bool ProcessHasSubOrExternalProcesses(int32_t processId);
// 1 when, in a design flow, the element record's shape lies in a row that assigns something and the
// record (667 bytes, passed as it would be written) disagrees with it; else 0. Nothing changes.
int32_t BreaksDesignRow(const uint8_t* record);
// 0 when the element record may take its values, 1 when they would break its design row.
int32_t IsDesignElementAllowed(const uint8_t* element);
void GetDesignOwnerName(uint8_t ownerType, int32_t ownerKey, char* text);
// The label text of a diagram shape for catalogue message 720: the type name (variant 0) or the owner
// name (1) of the design row under its top; empty when no row lies there or the process is no
// design flow. The message catalogue reaches it through the hook this library installs.
void GetDesignShapeLabel(int32_t shapeIndex, int32_t variant, char* buffer);
// The design-type label (variant 0) or owner name (1) of the design row at the diagram height y, for
// the status box; empty when no row lies there.
void GetDesignElementLabel(int32_t y, int32_t variant, char* text);
// The name of a design type (strings 1500 + type; type 5 reads "Partner Type" in editing mode 4),
// at most 30 characters.
void LoadDesignTypeName(int32_t type, char* text);
// Finds the design row at the diagram height y: its index with the 21-byte row (type at byte 4,
// owner key at byte 5), or -1. The design-flow validation installs it; without it no row is found.
using DesignRowFinder = int32_t (*)(int32_t y, uint8_t* row);
DesignRowFinder SetDesignRowFinder(DesignRowFinder finder);
// The design-flow validation's row rules (installed by it; without them no row assigns anything):
// what the row under a shape assigns (four keys: role, organisation unit, application, function;
// 0 when it assigns something) and whether an element record disagrees with it (-1, else 0).
struct DesignRuleChecks {
    int32_t (*getRowAssignment)(int32_t shapeIndex, int32_t* assignment) = nullptr;
    int32_t (*checkRowConsistency)(int32_t shapeIndex, const uint8_t* record) = nullptr;
    // The shape of an element record by its kind and key (0 none).
    int32_t (*findShape)(int32_t kind, int32_t objectId) = nullptr;
};
DesignRuleChecks SetDesignRuleChecks(const DesignRuleChecks& checks);
// In a design flow (current process kind 4): when the row under the shape assigns something and the
// element record (667 bytes) disagrees with it, shows catalogue message 720 with the shape index
// over `owner` and answers 720; else 0. Nothing of the record changes.
int32_t CheckDesignElementRules(HWND owner, int32_t shapeIndex, const uint8_t* record);
// How a page shows an owner: each selects the key in its control (the organisation unit also gets
// the caller's mode); one left out shows nothing.
struct DesignOwnerSelectors {
    void (*role)(HWND page, int32_t key) = nullptr;
    void (*orgUnit)(HWND page, int32_t key, int32_t mode) = nullptr;
    void (*application)(HWND page, int32_t key) = nullptr;
    void (*function)(HWND page, int32_t key) = nullptr;
};
// In a design flow, shows in the page the first owner that the row under the shape assigns (a role,
// else an organisation unit, else an application, else a function) and answers its key; 0 when no
// row assigns one.
int32_t ShowDesignOwnerInPage(HWND page, int32_t mode, int32_t shapeIndex, const DesignOwnerSelectors& selectors);
// Deletes one shape of the current diagram with its records and connectors, the array compacted;
// the area to repaint in `region` (the caller frees it). 0 when it was deleted. The diagram editor
// installs it; without it nothing is deleted.
using BandShapeDeleter = int32_t (*)(int32_t slot, HRGN* region);
BandShapeDeleter SetBandShapeDeleter(BandShapeDeleter deleter);
// Deletes, one at a time, every shape of the window's diagram that lies strictly inside the band,
// is not protected (state 0 or 1) and lies on the level the window shows (the top level at depth 1,
// an inner one at depth 2), repainting what each deletion frees. 0 when the band was used; 1 without
// a current process or a band (left edge -1).
int32_t DeleteShapesInsideBand(HWND window, const RECT& band, int32_t levelDepth);

// ---- Staff-assignment priority of the task and process element pages ----

// Reads the priority controls into the element record (667 bytes): source at 442 (0 the number,
// 1 from the input container, 2 from the predefined members), number at 408, the input
// container's data field at 607 (read in editing mode 6 only). 0; 20 when that data field is not
// chosen; 181 when a typed number is not a whole number from 0 to 2147483647 (the focus then sits
// on the control). Nothing is read, and 0 answered, while the number's edit (733) is absent or
// hidden.
int32_t ReadPriorityControls(HWND page, uint8_t* element);
// Shows (SW_SHOW) or hides (SW_HIDE) the priority controls 1004, 1036, 733, their label 286 and
// frame 135; always hidden in editing mode 5.
void ShowPriorityControls(HWND page, int32_t show);

// ---- Organisation chart and hierarchy trees ----

// 9-byte links {upper key int32, lower key int32, flag byte}.
namespace hierarchy_link {
constexpr int32_t kBytes = 9;
constexpr int32_t kUpper = 0;
constexpr int32_t kLower = 4;
constexpr int32_t kFlag = 8;
}  // namespace hierarchy_link

// The hierarchy displays (class CTreeDisplay, tree_display.h). Each builder adds the links in order
// (the first that would close a cycle ends the list and shows "Error ! <parent> cannot be parent of
// <child>" in the state bar), opens the display's frame in the owner and answers the frame window;
// 0 without an owner.
HWND BuildOrgChartTree(HWND owner, const uint8_t* links, int32_t count);
HWND BuildProcessTree(HWND owner, const uint8_t* links, int32_t count);
HWND BuildInstructionSheetTree(HWND owner, const uint8_t* links, int32_t count);
// The message text of the current organisation chart display, empty when none.
const char* OrgChartErrorText();
// 0 when a listed link closes a cycle; else nonzero when `child` may go under `parent`.
int32_t CanLinkOrgUnits(const uint8_t* links, int32_t count, int32_t parent, int32_t child);
// The windowless link check of structure nesting (host services 2099 to 2102).
void CreateLinkCheckTree();
void DestroyLinkCheckTree();
// 1 added; 0 refused with a beep (the link would close a cycle).
int32_t AddTreeLink(int32_t parent, int32_t child);
void RemoveTreeLink(int32_t parent, int32_t child, int32_t position);
// A new link check holding the structure-to-member links of the organisation.
void FillFieldTree();
// Printing (mode 0) and preview (mode 1) of the process tree, organisation chart or Structure Fields
// display whose title the active window carries; the display's character width afterwards, 0 when
// nothing was printed. The frame installs the print engine.
using TreePrintEngine = std::array<int32_t, 4> (*)(int32_t mode, HWND owner, uint8_t* request);
void SetTreePrintEngine(TreePrintEngine engine);
bool IsTreePrintEngineInstalled();
int32_t PrintTreeDisplay(int32_t mode);
int32_t PrintTreeDisplayOfWindow(HWND window, int32_t mode);
// Whether the window's title names a printable tree display.
bool IsTreeDisplayWindow(HWND window);
// Opens a list of processes chosen in the process tree (block of int32 ids, freed by the caller).
void SetTreeProcessOpener(void (*opener)(HGLOBAL ids, int32_t count));
bool IsTreeProcessOpenerInstalled();
// The expression-tree host class: every data field with its members, or the structures of a given
// field list (a block of 8-byte records, data-field key second) and the fields an expression may
// name. A count of -1 sets path mode: a chosen row sends its path (2261) instead of its name (2260)
// to the host's parent.
void RegisterTreeHostClass(HINSTANCE instance, const char* className, int32_t fields, int32_t count);
// Removes the tree of the expression-tree host.
void ClearExpressionTreeHost();
void RegisterFieldTreeHostClass(HINSTANCE instance, const char* className);
// The procedure of the field-tree host class (GetHostCallback kind 2).
WNDPROC FieldTreeHostProc();
// Shows, in the field-tree host, the chooser of a structure (`value`): the structure with its members,
// then the other fields that the entry kind (`mode`) offers; entry kinds 10 to 19 show the procedure
// tree of kind entry - 10. A chosen field is sent to the reply window as 2258 (entry kind 0) or 2259
// with wParam the path's length and lParam a block of two handles: the path's records (data field
// key, occurrence index) and its 245-byte names, top-level field first (the receiver frees them).
LRESULT ShowFieldTreeInHost(HWND replyWindow, WPARAM value, int32_t mode);
// Removes the tree from the field-tree host.
void ClearFieldTreeHost();



// ---- Dialogs and commands (each reports its own failures) ----
int32_t RunCalendarDialog(HWND owner);
int32_t ShowOrgHeaderDialog(HWND owner);
int32_t ShowCurrencyAddDialog(HWND owner);
int32_t OpenStructureListDialog(HWND owner, int32_t value, int32_t kind);
// Mode 1 traces a classification value chosen in "PHICLASS", 0 the selected phi, 9 clears the trace;
// 0 done, 1 not done (also without a current process). The title of the last trace or clear.
int32_t TraceElementsCommand(HWND owner, int32_t mode);
std::string CurrentTraceTitle();
// The procedure report of the process's procedure (nothing when it has none), or with process id 0
// of the procedures chosen in "PROCEDSEL", written into one RTF document with a page break between
// procedures: 0, or -1 when no file was chosen or it could not be created (and when the report is
// not available).
int32_t ProcedureReportCommand(HWND owner, int32_t processId);
// The report of one procedure for a library: 0 (also for procedure 0, which does nothing) or -1 as
// above.
int32_t WriteProcedureReportFor(HWND owner, int32_t procedure);
// What the report commands use of the layers above: the RTF document (the file's Save As dialog,
// creating, a page break, closing and showing it), the report body, and the filler of the procedure
// list. Installed by the frame; returns the services installed before.
struct ProcedureReportServices {
    int32_t (*askFileName)(HWND owner, std::string* path) = nullptr;
    int32_t (*createDocument)(const char* path) = nullptr;
    int32_t (*writeReport)(int32_t procedure, int32_t processId) = nullptr;
    void (*pageBreak)() = nullptr;
    void (*closeDocument)(int32_t show) = nullptr;
    void (*fillProcedureList)(HWND dialog, int32_t controlId, int32_t kind) = nullptr;
};
ProcedureReportServices SetProcedureReportServices(const ProcedureReportServices& services);
int32_t ShowExternalEntityDialog(HWND owner);
int32_t EditProcessNotes(HWND owner, int32_t processId);
int32_t ShowNotesDialog(HWND owner, uint8_t* record);
int32_t ShowNotesDialogPlain(HWND owner, uint8_t* record);
int32_t AttachDocumentByType(HWND owner, int32_t type, int32_t option);
void ShowAttachmentName(HWND dialog, int32_t attachmentKey, int32_t controlId);
// Deletes the attachment record (table 44) of the key with the further attachment it links to and
// the note texts of each; 0, 1 when there is no such record, or the status of the failed deletion.
int32_t DeleteAttachment(int32_t key);
// The open dialog "Select Path" over `filter` (pairs ending with an empty pair), starting with
// `path` as its file name and repeated until the chosen file's extension suits the check type
// (0 any; 2 BMP TIF CUT PCX; 3 XLS; 4 VBP FRM; 5 EXE, silently; 6 EXE VBP FRM XLS; 11 and 15 EXE BAT
// COM PIF; 12 those and CMD, each after the box "Invalid File Name returned Error #"). 1 with the
// chosen path in `path`; 0 when cancelled (`path` kept) or the name was invalid (`path` emptied).
int32_t BrowseFileOfType(HWND owner, const char* filter, const char* extension, const char* folder, int32_t filterIndex,
                         int32_t checkType, std::string& path);
// Opens a spreadsheet with the program at "EXCEL/EXCEL.exe" beside this one, or one the user picks;
// 0 started, 1 cancelled or refused.
int32_t OpenWithExcel(HWND owner, const char* path);
// Runs an attached file by its extension: ".WPF" (exactly) with the form filler, ".EXE" itself,
// ".XLS" with the spreadsheet program; 0 started, 1 otherwise.
int32_t RunAttachedFile(HWND owner, const char* path);
int32_t OpenDocumentFile(HWND owner, const char* path);
// The modelling program beside this one, which StartUmlModeller starts with the model file.
std::string UmlModellerProgram();
int32_t StartUmlModeller(HWND owner, const char* filePath);
// Starts "Panelcraft Designer.exe" of the program folder with the form name as its one argument;
// an empty name starts nothing (0). Returns above 32 when started, as the shell does.
INT_PTR StartFormDesigner(HWND owner, const char* formName);
// Starts the program of the first attachment (table 44) with the second attachment's path (none for
// key 0) and the text's arguments, each passed as its own argument: 0 started, 1 no program is
// recorded, 2 it could not be started, 3 refused: together longer than a command line's 259
// characters.
int32_t RunProgramWithArgs(int32_t firstKey, const char* text, int32_t secondKey);
// Starts the UML modeller on the model file of the first UML link (table 95) of the application key:
// 0, or 1 when no link names a model.
int32_t OpenUmlModelOfTask(HWND owner, int32_t key);
int32_t BrowseAttachmentFile(HWND owner, char* path, int32_t type);

// ---- Object dialogs of design-flow elements ----

// The list fillers the two dialogs use, installed by the repository's list fillers (until then the
// name combos stay empty).
struct ElementDialogFillers {
    void (*loadTaskElementCombo)(HWND dialog, int32_t controlId) = nullptr;
    void (*loadResourceCombo)(HWND dialog, int32_t kindLetter, int32_t extras, int32_t controlId,
                              int32_t integrationMode) = nullptr;
    void (*loadOrgUnitCombo)(HWND dialog, int32_t value, int32_t extras, int32_t controlId) = nullptr;
    void (*loadTable6ComboByKey)(HWND dialog, int32_t kind, int32_t controlId, int32_t extras) = nullptr;
    // The user forms (attachments of kind 12, table 44) and the UML models (table 95), each behind a
    // blank entry, keys in the item data.
    void (*loadTable44Combo)(HWND dialog, int32_t controlId) = nullptr;
    void (*loadTable95Combo)(HWND dialog, int32_t controlId) = nullptr;
};
void SetElementDialogFillers(const ElementDialogFillers& fillers);
const ElementDialogFillers& InstalledElementDialogFillers();
// The object-fields library's sheets that the Role dialog's button 1030 opens by design type (roles,
// organisation units, functions and external entities, applications, partner roles), installed by
// the frame, which holds the library's launchers. A sheet not installed is reported as not
// available. Returns the sheets installed before.
struct ElementDialogSheets {
    int32_t (*showRolesSheet)(uint8_t kind, HWND owner) = nullptr;
    int32_t (*showOrgObjectByType)(int32_t kind, HWND owner) = nullptr;
    int32_t (*showApplicationsSheet)(HWND owner, int32_t a) = nullptr;
    int32_t (*showCodeListDialog)(int32_t kind, HWND owner, int32_t second) = nullptr;
};
ElementDialogSheets SetElementDialogSheets(const ElementDialogSheets& sheets);
// A stop element (kind 11): in a design flow, and with a mode other than -1, the "STOP" dialog that
// names its start task (byte 501); elsewhere a stop without a key is stored at once, named "Stop".
// A new element's key comes back through `elementKey`; `accepted` tells whether the dialog's OK
// stored the element. A failed write is shown as catalogue message 0 with the status. 0.
int32_t OpenStopDialog(HWND owner, int32_t* elementKey, int32_t mode, bool* accepted = nullptr);
// A role element (kind 14, a design-flow row header): the "ROLE" dialog of its design type (byte
// 487) and owner (488), whose name the element takes ("Any" for type 0). As OpenStopDialog;
// `rowChanged` tells whether the stored type or owner differ from before (always for a new
// element), when the row's elements must take the new assignment. 0.
int32_t OpenRoleDialog(HWND owner, int32_t* elementKey, bool* accepted = nullptr, bool* rowChanged = nullptr);

// The notification page of the task and process dialogs ("NOTIFY", "PROCNOTIFY", and "NOTIFY_31",
// "PROCNOTIFY_31" without the "2nd Notification" box). It edits the element record that
// `elementRecord` hands out (the object dialog's working copy); the fillers put the employees and
// the data fields, each after a blank entry, into a combo with their keys as item data;
// `openPickSheet` (owner, 1 data fields or 6 employees) runs the list behind "Fiel&ds" and
// "&Employee", after which the combos are refilled; the frame installs it (until then the buttons
// say that the list is not available).
struct NotificationPageServices {
    uint8_t* (*elementRecord)() = nullptr;
    void (*loadEmployeeCombo)(HWND page, int32_t controlId) = nullptr;
    void (*loadDataFieldCombo)(HWND page, int32_t controlId) = nullptr;
    void (*openPickSheet)(HWND owner, int32_t code) = nullptr;
};
void SetNotificationPageServices(const NotificationPageServices& services);
const NotificationPageServices& CurrentNotificationPageServices();
// Registers the four templates, each only when no template of that name exists yet.
void RegisterNotificationPageTemplates(HINSTANCE instance);
INT_PTR NotificationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The Settings page of the task and process element dialogs ("ACTSET", "PROCACTSET"): the element's
// seven activity options with their "Inherited" boxes, its staff-assignment priority (read into the
// element record on validation: 20 or 181 refuse) and "&Events" for its two audit event filters,
// shown for a process of type 0 unless the element is a sub-process. The working records, the
// option routines and the event filter blocks are the object dialogs', which install them; a
// service left out is skipped (the Events button then says the dialog is not available).
struct ActivitySettingsPageServices {
    uint8_t* (*elementRecord)() = nullptr;   // the working element record (667 bytes)
    uint8_t* (*settingsRecord)() = nullptr;  // the element's working settings record (table 94)
    int32_t (*processType)() = nullptr;      // the dialog's process type (0 Process)
    void (*showActivitySettings)(HWND page, const uint8_t* settings) = nullptr;
    int32_t (*readActivitySettings)(HWND page, uint8_t* settings) = nullptr;
    void (*updateInheritedOptionGroups)(HWND page) = nullptr;
    void (*showPriorityValue)(HWND page) = nullptr;
    void (*updatePriorityControls)(HWND page) = nullptr;
    void (*showEventsButton)(HWND page, int showCommand) = nullptr;
    void (*allocEventNotes)() = nullptr;
    void (*loadEventNotes)(const uint8_t* settings) = nullptr;
    // Writes the filters and their keys into the settings record: 0 or the failing status.
    int32_t (*storeEventNotes)(uint8_t* settings) = nullptr;
    void (*freeEventNotes)() = nullptr;
    void (*showEventNotesDialog)(HWND page) = nullptr;
};
void SetActivitySettingsPageServices(const ActivitySettingsPageServices& services);
const ActivitySettingsPageServices& InstalledActivitySettingsPageServices();
// Registers both templates (replacing templates of those names).
void RegisterActivitySettingsPageTemplates(HINSTANCE instance);
INT_PTR ActivitySettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Tests: frees the buffers and blocks and brings the working values back to their defaults.
void ResetOrgServicesForTests();


// ---- Companions of the partner-interface (PIP) dialog ----
// The partner-role records (table 87, 96 bytes) a PIP carries between its two elements travel as a
// count and a movable block; message 1147 to the "PIPClass" control asks for them with lParam the
// address of such a pair, which the control fills (its return non-zero) or leaves as it is.
struct PipPartnerRoles {
    int32_t count = 0;
    HGLOBAL block = 0;
};
constexpr UINT kPipPartnerRolesRequest = 1147;
constexpr int32_t kPartnerRoleBytes = 96;
// The values FillPipElementValues writes: the PIP record's key and the two elements with their
// partner roles and partner types.
struct PipElementValues {
    int32_t pip = 0;
    int32_t source = 0, sourcePartnerRole = 0, sourcePartnerType = 0;
    int32_t target = 0, targetPartnerRole = 0, targetPartnerType = 0;
};
// Holds tables 16 and 87 on index fields 0 and 1 for the PIP dialog: true, or false when one cannot
// be held (the others are given back then).
bool HoldPipTables();
// Gives back the holds of HoldPipTables; the partner-role copy not taken by a control is freed.
void ReleasePipTables();
// The copy of the existing partner-role records that the next "PIPClass" control takes when it is
// created (the control then owns and frees it).
void SetPipPartnerRoleCopy(const PipPartnerRoles& copy);
void SetPipElementValues(const PipElementValues& values);
// Sets a partner-role record's elements (4, 13), its PIP key (42) and the elements' fields (50, 54,
// 58, 62).
void FillPipElementValues(uint8_t* record);
// The notes of the partner interface the PIP record (table 16) names, in the notes dialog; 20 when it
// names none; else 0.
int32_t EditPipNotes(const uint8_t* pipRecord, HWND window);
// The "PIPClass" control: it shows how many partner-role pairs the two elements have and answers
// 1147 only as the tests script it.
LRESULT PipClassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers "PIPClass" unless a class of that name is registered.
void RegisterPipClass(HINSTANCE instance);
// Tests: from now on every "PIPClass" control answers 1147 with these records (answers true) or not
// at all (answers false, as without a script).
void ScriptPipClassAnswer(bool answers, const std::vector<std::vector<uint8_t>>& records);
