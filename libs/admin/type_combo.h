// The object type list of the administration dialogs: a sorted drop-down list of the nine type
// names, each entry carrying its type number.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

void FillObjectTypes(HWND combo);
// The type of the selected entry; -1 when none is selected.
int32_t SelectedObjectType(HWND combo);
// Empties the list.
void FreeObjectTypes(HWND combo);
