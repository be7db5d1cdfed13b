// "ACCFLTRS", the dialog that asks for the one or two values of a table-view criterion whose
// operands are given when the view runs.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The field kind of a prompt whose value is chosen from a list (table 37).
constexpr int32_t kFilterChoiceKind = 'c';
constexpr int32_t kFilterValueChars = 35;

struct FilterValuePrompt {
    int32_t kind = 0;        // field kind 0-8, or kFilterChoiceKind
    const char* codeList = "";  // the choice list's key (table 37), three characters
    const char* label = "";  // shown beside the value
    char* value = nullptr;   // kFilterValueChars + 1 bytes: the typed value, then its stored form
};

// Modal: 0 when accepted, 1 when cancelled; 0 at once for a count of 0. Each value is read and
// checked by its kind (an invalid one is shown and the dialog stays for it to be corrected) and left
// in its stored form.
int32_t ShowFilterValuesDialog(HWND owner, int32_t count, FilterValuePrompt* prompts);
// The error text for a value of the kind that does not parse ("Invalid Date" for kind 4; empty for
// kinds past 8).
const char* InvalidFilterValueText(int32_t kind);
