// The dialog call record of _Call_fields and the dispatch of a dialog code to its runner.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The eleven values of one _Call_fields call, in their order.
struct FieldsCall {
    HWND owner = 0;     // owner window of the dialog (0 for code 20)
    HWND host = 0;      // the host window of the call
    int32_t code = 0;   // which dialog or sheet runs
    int32_t objectId = 0;  // a key, a kind or the opening mode of a sheet
    int32_t kind = 0;
    int32_t extra = 0;
    int32_t* inOut = nullptr;  // a caller's value that a dialog reads and may rewrite
    int32_t reserved = 0;
    void* pointer1 = nullptr;  // the data pointers of code 43
    void* pointer2 = nullptr;
    int32_t* out = nullptr;  // receives the result of the dialogs that give one
};

// Runs the dialog or sheet of the call's code modally; a code without a dialog runs nothing.
void RunFieldsDialog(const FieldsCall& call);

// Tells the user that the dialog of that name is not part of this version (an information box).
void ShowFieldsDialogNotAvailable(HWND owner, const char* dialog);
