// The expression editor: the modal "EXPNET" dialog in which a condition is written, checked and
// handed back as expression rows, and the captions of its bracket and comparison buttons, which
// follow the direction of the keyboard input.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

struct ExpressionEditorRequest {
    HWND owner = 0;
    HGLOBAL* rows = nullptr;       // in: the rows to show (0: none); out after OK: the new rows
    int32_t expressionId = 0;      // shown when no rows are given (and by Reset)
    int32_t* rowCount = nullptr;   // in: count of the given rows; out after OK: the new count
    int32_t elementKey = 0;        // table-15 key of the activity the condition belongs to
    int32_t elementIndex = -1;     // its shape's index in the current diagram
    int32_t outputContainer = 0;   // passed on to the parser, which does not use it
    HGLOBAL structures = 0;        // pairs {element key, structure field id}
    int32_t structureCount = 0;
};

// Runs the editor; 0. After OK the caller's old rows block is freed and replaced; after Cancel the
// caller's rows and count are untouched.
int32_t RunExpressionEditor(ExpressionEditorRequest request);
// The data-fields list of the fields library, which the Fields button runs (with 1 and -1) before
// the lists are filled again; the frame installs it. Without it the button says it is not available.
using DataFieldsDialogRoutine = int32_t (*)(HWND owner, int32_t kind, int32_t objectId);
void SetExpressionFieldsDialogHook(DataFieldsDialogRoutine routine);
bool IsExpressionFieldsDialogInstalled();

// Captions of the editor's brackets and comparisons on the control's parent, mirrored for
// right-to-left input.
void SetExpressionButtonCaptions(bool rightToLeft, HWND control);
// The editor puts it on its text control: on a keyboard-language change the captions follow.
LRESULT CALLBACK ExpressionEditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
