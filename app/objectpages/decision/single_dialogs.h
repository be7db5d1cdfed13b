// The untabbed dialogs of the small diagram elements: the activity group ("ACTIVITYGROUP"), the Go To
// node ("NODE"), the external process or entity ("EXTERNNEW"), the partner process ("EXTROSETTA")
// and the multiple-instance element ("MULTINST"). Each edits the working element record of the
// object dialogs (table 15) and binds it to a named object.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The combos these dialogs fill from the repository's list fillers, which install themselves here;
// a filler left out leaves its combo empty.
struct SingleDialogFillers {
    // Combo 1013: the distinct codes of the current process's Go To elements, item data their Go To key.
    void (*loadGoToElementCombo)(HWND dialog) = nullptr;
    // The code-list entries (table 6) of the kind, item data their key.
    void (*loadTable6ComboByKey)(HWND dialog, int32_t kind, int32_t controlId, int32_t extras) = nullptr;
    // The current process's start elements of multiple instances but the one with the key.
    void (*loadMultiInstanceElementCombo)(HWND dialog, int32_t controlId, int32_t elementKey) = nullptr;
    // The organisation units of the kind byte (1 the external ones), item data their key.
    void (*loadOrgUnitCombo)(HWND dialog, int32_t value, int32_t extras, int32_t controlId) = nullptr;
    // The same without the unit `unitKey`.
    void (*loadOrgUnitComboExcept)(HWND dialog, int32_t value, int32_t extras, int32_t controlId, int32_t unitKey) = nullptr;
    // Combo 1013 (selector 1): the task definitions of the kind, of the unit `linkKey` unless 0.
    void (*loadTaskCombo)(HWND dialog, int32_t linkKey, int32_t targetSelector, int32_t taskKind) = nullptr;
    // The processes of the process kind that belong to the group (process record byte 634).
    void (*loadProcessComboByKind)(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                                   int32_t extras, int32_t group) = nullptr;
    // The processes of the process kind, without the current one unless `includeActive`.
    void (*loadProcessCombo)(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                             int32_t extras) = nullptr;
};
void SetSingleDialogFillers(const SingleDialogFillers& fillers);

// ---- Activity group and Go To ----

// Runs "ACTIVITYGROUP" over the element of `*elementKey` (0 a new one); when stored the key comes
// back and the diagram window is marked changed. 0.
int32_t OpenActivityGroupDialog(HWND owner, int32_t* elementKey);
// Runs "NODE" for kind 10 with the record's first field; `result` is left alone. 0.
int32_t OpenNodeDialog(HWND owner, int32_t kind, int32_t* result, int32_t* elementKey, int32_t firstField);
INT_PTR ActivityGroupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR NodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Reads and checks "NODE" into the working element: 0, or the code that keeps it open (400 when the
// Update/Add question was cancelled).
int32_t ValidateNodeDialog(HWND dialog);
// Reads and checks "ACTIVITYGROUP" the same way.
int32_t ValidateActivityGroupDialog(HWND dialog);
// Writes the activity group's element and group record: 0 or the first failing status.
int32_t StoreActivityGroup();

// ---- Multiple instances ----

// Runs "MULTINST"; the element's End flag (0 or 1) when stored, else -1.
int32_t OpenMultiInstanceDialog(HWND owner, int32_t* elementKey);
INT_PTR MultInstDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Reads and checks "MULTINST" into the working element: 0, the code shown, or 25885 after a box.
int32_t ValidateMultiInstanceDialog(HWND dialog);

// ---- External processes and entities ----

// Runs "EXTERNNEW" (kind 3 or 5) with the record's first field; `entityResult` becomes 1 when the
// element ended as an external entity. 0.
int32_t OpenExternalProcessDialog(HWND owner, int32_t kind, int32_t* entityResult, int32_t* elementKey,
                                  int32_t firstField);
// Runs "EXTROSETTA" for a shape in editing mode 4: the partner process of a partner type. 0.
int32_t OpenPartnerProcessDialog(HWND owner, int32_t* elementKey, int32_t* entityResult);
INT_PTR ExternNewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PartnerProcessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Reads and checks "EXTERNNEW" into the working element: 0, or the code that keeps it open (400
// the Update/Add question cancelled, 720 the design rules already reported).
int32_t ValidateExternalDialog(HWND dialog);
// The process that an OK attempt of the partner process dialog created and has not saved (0 none).
int32_t PartnerProcessCreatedByDialog();

// Registers the templates of every dialog above (each file registers its own).
void RegisterSingleDialogTemplates(HINSTANCE instance);
void RegisterGroupNodeTemplates(HINSTANCE instance);
void RegisterMultiInstanceTemplate(HINSTANCE instance);
void RegisterExternalTemplates(HINSTANCE instance);
const SingleDialogFillers& InstalledSingleDialogFillers();

// ---- Partner interfaces ----

// Runs "PIP" for the PIP shape (kind 17) at the working data's element index, whose phi-use key is
// in `*objectId` (0 for a new shape); when stored the key comes back and the diagram window is marked
// changed. A partner process open in the program refuses with message 1056. 0.
int32_t OpenPipDialog(HWND owner, int32_t* objectId, int32_t kind);
INT_PTR PipDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterPipDialogTemplate(HINSTANCE instance);

// Runs "PIPPROCESS" for a sub-process element (kind 4, `*elementKey`, 0 for a new one) of an
// e-commerce process (kind 5): the standard process it names, chosen or typed (a new one is made and
// saved with the element), its partner role and the partner type shown. When stored the key comes
// back, the diagram window is marked changed and the process views hear of it. -1.
int32_t OpenPipProcessDialog(HWND owner, int32_t* elementKey);
INT_PTR PipProcessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterPipProcessTemplate(HINSTANCE instance);
