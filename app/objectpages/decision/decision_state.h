// The state that the decision and choice dialogs share (only one of them is open at a time).
#pragma once

#include "app/objectpages/decision/decision_dialogs.h"

#include <cstdint>
#include <string>

struct DecisionDialogState {
    uint8_t element[667] = {};
    int32_t lastSelected = 0;  // the decision or choice selected earlier in the dialog
    int32_t question = -1;     // the Update/Add answer, -1 not asked
    int32_t style = 2;
    int32_t decisionKey = 0;  // the choice dialog's decision
    bool stored = false;
    bool filling = false;  // the dialog itself is changing its controls
    DecisionComboFillers fillers;
};
DecisionDialogState& DecisionDialog();

// The name at byte 12 of the element, without its padding.
std::string DecisionElementName(const uint8_t* element);
// The item data of the combo's selected entry; 0 when none is selected.
int32_t DecisionComboSelection(HWND dialog, int id);
// Selects the entry of the combo with the key as item data; false when none has it.
bool SelectDecisionComboKey(HWND dialog, int id, int32_t key);
// The text of the expression of the element at `offset` (474-range offsets in editing mode 2), or
// of the rows of the slot's row buffer when those were edited.
std::string DecisionExpressionText(const uint8_t* element, size_t offset, int slot);
// Runs the expression editor on the slot's rows for the element's stored expression id; true when
// rows came back.
bool EditDecisionExpression(HWND dialog, const uint8_t* element, size_t offset, int slot);
// Registers "DECISIONOPTION" (the choice dialog's own file holds its controls).
void RegisterDecisionOptionTemplate(HINSTANCE instance);
