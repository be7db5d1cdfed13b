// Exports of the workflow definition model library (Kavora): the model of a workflow definition
// (process definitions, structures, programs, staff, the topology with its engine settings, time
// values), the KVL writer of its header and topology sections, the host-services window it keeps,
// and the two quoting functions.
#pragma once

#include "libs/wfmodel/kvl_writer.h"
#include "libs/wfmodel/workflow_model.h"
#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
void SetCommWndKavora(HWND window);
HWND KavoraHostWindow();
// Removes every apostrophe from the first `length` bytes, moving the rest up, writes a zero after
// the kept bytes (the buffer has room for it) and returns their number.
int32_t RemoveAllQuotes(char* text, int32_t length);
// The delimiter a quoted text needs: 2 when the first `length` bytes hold an apostrophe (their
// double quotes are then turned into apostrophes: delimit with double quotes), else 1 when they hold
// a double quote, 0 when neither (delimit with apostrophes).
int32_t RemoveAllQuotes2(char* text, int32_t length);
}  // extern "C"
