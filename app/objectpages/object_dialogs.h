// The property dialogs of the process and its objects that the frame and the diagram editor open.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The tabbed property dialog of the current process (page set 9) over `parent`: 1 when its
// information page stored the process, else 0 (also after "Can't load dialog box!").
int32_t OpenProcessObjectDialog(HWND parent);

// The property dialog of a diagram element's object: prepares the working element record, routes
// the kind to its dialog, hands the element's possibly new object key back through `objectKey`
// and puts the object it referred to before into the current process's change list when that
// changed. `state` is 1 for an element not marked deleted (for a new annotation, its text key);
// `highWord` becomes the owner key; `elementIndex` is the element's index in the current diagram
// (its count for a new element). 1 when the current process's header cannot be read, else 0.
int32_t OpenObjectPropertyDialog(HWND owner, int32_t kind, int32_t* state, int32_t* objectKey, int32_t* highWord,
                                 int32_t elementIndex);
