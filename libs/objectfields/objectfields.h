// Exports of the object-fields library (Fields): the window setter of its date utilities, the one
// entry that runs an object list dialog or property sheet by code, and the check whether a resource
// is still referred to.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {

// Stores the host-services window for the library's date and time utilities; returns it.
HWND SetCommWndFields(HWND window);
// The window SetCommWndFields stored (0 before).
HWND FieldsHostWindow();

// Runs the dialog or sheet of `code` modally for `owner`, with `host` as the host window of every
// request of the call (owner, host window, code, object id, kind, extra, in/out pointer, reserved,
// pointer 1, pointer 2, out pointer). Results travel only through `inOut` and `out`. Returns 0 when
// a window class could not be registered (nothing runs then), otherwise what the last removal of a
// class of this call answered.
int32_t _Call_fields(HWND owner, HWND host, int32_t code, int32_t objectId, int32_t kind, int32_t extra,
                     int32_t* inOut, int32_t reserved, void* pointer1, void* pointer2, int32_t* out);

// With `host` as the host window: 0 when no record refers to the resource key any more, otherwise
// the number of the catalogue message that tells which kind of record still does.
int32_t _Call_Check_job_related(HWND host, int32_t key);

}  // extern "C"

// The window classes that the library's dialog templates name, registered for one _Call_fields.
constexpr const char* kFieldsFormClass = "FFormClass";
constexpr const char* kFieldsNFormClass = "NFormClass";
constexpr const char* kFieldsTreeClass = "FFieldTree";
