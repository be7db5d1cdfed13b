// Exports of the object-fields library (Fields): the host-services window it keeps for its
// requests, and the one entry that runs an object list dialog or property sheet by code.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {

// Stores the host-services window for the library's later requests.
void SetCommWndFields(HWND window);
HWND FieldsHostWindow();

// Runs the dialog or sheet of `code` for the owner, with `host` as the host window for the call.
// Dialogs with a result write it through `result`; `value` is a caller's value the dialog may
// read or write. Returns the last unregistering result of the call's window classes.
int16_t _Call_fields(HWND owner, HWND host, int32_t code, int32_t a, int32_t second, int32_t third,
                     int32_t* value, int32_t reserved, int32_t fourth, int32_t fifth, int32_t* result);

}  // extern "C"

// The window classes registered for the length of one _Call_fields call.
constexpr const char* kFieldsFormClass = "FFormClass";
constexpr const char* kFieldsNFormClass = "NFormClass";
constexpr const char* kFieldsTreeClass = "FFieldTree";
