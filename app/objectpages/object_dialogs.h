// The tabbed property dialogs of the process and its objects that the frame and the diagram editor
// open.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The tabbed property dialog of the current process.
void OpenProcessObjectDialog();

// The property dialog of a diagram element's object. An annotation (kind 13) gets no dialog: its
// process element record ("Annotation", kind 13, the text key in `textKey`) is written under the
// next free key, which goes to `objectId`; 0. The dialogs of the other kinds come with the object
// property dialogs: the user is told so, nothing changes, and the answer is 1.
int32_t OpenObjectPropertyDialog(HWND owner, int32_t kind, int32_t* textKey, int32_t* objectId, int32_t* secondKey,
                                 int32_t elementIndex);
