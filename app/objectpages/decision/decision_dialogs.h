// The untabbed dialogs of the decision and choice shapes of a process diagram: "DECISION" binds a
// Decision shape to a binary, multiple or phi-state decision, "DECISIONOPTION" a Choice shape to a
// choice of its decision.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Opens the dialog of a Decision (kind 8) or Choice (kind 12) element; other kinds do nothing. For a
// decision, `styleOrDecisionElement` is the style the shape's connectors ask for (0 multiple, 2
// binary, 10 none yet): an existing element whose decision has another style is refused with
// message 1193. For a choice it is the decision element the shape hangs on. After OK the element's
// key (new ones get theirs on storing) goes back through `elementKey`. Always 0.
int32_t OpenDecisionDialog(HWND owner, int32_t kind, int32_t* elementKey, int32_t styleOrDecisionElement,
                           int32_t diagramIndex);

INT_PTR CALLBACK DecisionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DecisionOptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The name lists are filled by the repository's list fillers, which install themselves here; until
// then they stay empty.
struct DecisionComboFillers {
    void (*loadDecisionCombo)(HWND dialog, int32_t targetSelector, int32_t style) = nullptr;
    void (*loadChoiceCombo)(HWND dialog, int32_t decisionKey) = nullptr;
};
void SetDecisionComboFillers(const DecisionComboFillers& fillers);
bool IsDecisionComboFillersInstalled();

void RegisterDecisionDialogTemplates(HINSTANCE instance);
