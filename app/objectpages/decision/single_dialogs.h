// The untabbed dialogs of the small diagram elements: the activity group ("ACTIVITYGROUP"), the Go To
// node ("NODE") and the multiple-instance element ("MULTINST"). Each edits the working element record
// of the object dialogs (table 15) and binds it to a named object.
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

// Registers the templates of every dialog above (each file registers its own).
void RegisterSingleDialogTemplates(HINSTANCE instance);
void RegisterGroupNodeTemplates(HINSTANCE instance);
void RegisterMultiInstanceTemplate(HINSTANCE instance);
const SingleDialogFillers& InstalledSingleDialogFillers();
