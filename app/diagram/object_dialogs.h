// The diagram editor's two object dialogs: Find/Replace (modeless, one at a time), which finds the
// objects of the current diagram by type and attribute values and writes replacement values into
// them, and Insert Objects (modal), which drops repository objects onto the grid in one go. The
// record writers and the process list belong to the repository, the design rows to the workflow
// validation: each installs its part here.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

// The services the dialogs borrow. A missing writer refuses (the object is reported as not
// replaced); a missing binder leaves the new shape without object.
struct ObjectDialogServices {
    // The element record of a new shape bound to the repository object; its key, 0 on failure.
    int32_t (*addElementForObject)(int32_t elementKind, int32_t objectKey) = nullptr;
    // Fills list box `controlId` with the processes of the organisation (item data the key).
    void (*loadProcessList)(HWND dialog, int32_t kind, int32_t mode, int32_t controlId, int32_t includeActive) = nullptr;
    // Value-set writers (a field at -1 keeps its value): 0 written, 70 the record is missing, else
    // refused (171: a task's working duration would exceed its elapsed one).
    int32_t (*updateElementValues)(const uint8_t* valueSet) = nullptr;
    int32_t (*updateTaskValues)(int32_t elementKey, const int32_t values[5]) = nullptr;
    int32_t (*updateConnectorLink)(const uint8_t* valueSet) = nullptr;
    int32_t (*updatePhiUse)(const uint8_t* valueSet) = nullptr;
};
// Installs the services; returns those installed before.
ObjectDialogServices SetObjectDialogServices(const ObjectDialogServices& services);

// ---- Insert Objects ----

INT_PTR InsertObjectsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Creates `count` shapes of the kind on the grid cells from the top-left corner outwards; for a
// list kind, shape n is bound to the object of the list entry at selected[n] (its item data).
void PlaceNewShapes(HWND dialog, int32_t kind, int32_t count, const std::vector<int32_t>& selected);

// ---- Find/Replace ----

INT_PTR ReplaceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The open Find/Replace dialog, 0 when closed.
HWND FindReplaceDialog();
// Runs the search with the dialog's criteria: the element ids of the hits, in search order.
const std::vector<int32_t>& SearchFindReplaceObjects();
// The index of the current hit, -1 when none.
int32_t FindReplacePosition();
// Tests: close the dialog and forget its state.
void ResetFindReplaceForTests();
