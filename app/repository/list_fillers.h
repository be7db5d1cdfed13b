// The list and combo fillers that the host services offer the libraries' dialogs: each clears one
// control and fills it with one entry per qualifying record of one table (text as stored, the
// record key's low 16 bits as item data), with the blank and "ALL" extra entries the extras
// selector asks for (1 blank, 2 "ALL", 3 both).
#pragma once

#include "app/base/dialog_painting.h"
#include "platform/win32/types.h"

#include <cstdint>

void LoadPhiCombo(HWND dialog);
void LoadCurrencyComboPlain(HWND dialog);
void LoadDecisionCombo(HWND dialog, int32_t targetSelector, int32_t decisionType);
void LoadOrgUnitCombo(HWND dialog, int32_t value, int32_t extras, int32_t controlId);
void LoadGoToTargetCombo(HWND dialog, int32_t mode, int32_t extras);
void LoadPhiTypeCombo(HWND dialog, int32_t extras);
void LoadEmployeeCombo(HWND dialog, int32_t extras, int32_t leftOutKey, int32_t controlId);
void LoadResourceComboOrList(HWND dialog, int32_t kindLetter, int32_t extras, int32_t controlId,
                             int32_t integrationMode);
void LoadTable6ComboByKey(HWND dialog, int32_t kind, int32_t controlId, int32_t extras);
void LoadTable6ComboKey2(HWND dialog, int32_t group, int32_t controlId, int32_t extras);
void LoadTable6List(HWND dialog, int32_t kind);
void LoadProcessCombo(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                      int32_t extras);
// List box `controlId`: the processes of the kind (-1 every kind), in mode 10 only those marked as
// dialog processes (byte 640), without the current process unless `includeActive`; none selected.
void LoadProcessList(HWND dialog, int32_t kind, int32_t mode, int32_t controlId, int32_t includeActive);
void LoadCalendarComboAt(HWND dialog, int32_t controlId);
void LoadProcedureCombo(HWND dialog, int32_t controlId, int32_t kind);
void LoadDataFieldCombo(HWND dialog, int32_t extras, int32_t controlId, int32_t kindCode);
void LoadTable88Combo(HWND dialog, int32_t controlId, int32_t extras);
void LoadLocationCombo(HWND dialog, int32_t controlId, int32_t extras);
void LoadTable95Combo(HWND dialog, int32_t controlId);

// The fillers that keep the whole 32-bit key as item data: currencies (combo 631, list 401) in name
// order, calendars (combo 1010) in key order, and the units of `value` (list 401) in name order.
void LoadCurrencyCombo(HWND dialog);
void LoadCalendarCombo(HWND dialog);
void LoadOrgUnitList(HWND dialog, int32_t value);
void LoadCurrencyList(HWND dialog);
// Combo 611 (and 612 when `both` is set): the table-6 entries of the kind, each text the name with
// the key from character 84 on (ReadItemNumberSuffix reads it back); no item data.
void LoadTable6PairCombos(HWND dialog, int32_t kind, int32_t both);
void LoadChoiceCombo(HWND dialog, int32_t decisionKey);
void LoadOrgUnitComboExcept(HWND dialog, int32_t value, int32_t extras, int32_t controlId, int32_t unitKey);
void LoadTable68Combo(HWND dialog, int32_t extras, int32_t controlId);
// Combo 1013: the targets of the current process's go-to elements, each text once, with the item
// data of the first element that shows it.
void LoadGoToElementCombo(HWND dialog);
// The current process's task elements of subkind 1 or 2; the multiple-instance elements but one.
void LoadTaskElementCombo(HWND dialog, int32_t controlId);
void LoadMultiInstanceElementCombo(HWND dialog, int32_t controlId, int32_t elementKey);
// Combo 1013 (selector 1) or 739: the tasks of the kind, of the link key when it is not 0.
void LoadTaskCombo(HWND dialog, int32_t linkKey, int32_t targetSelector, int32_t taskKind);
void LoadGoToTargetComboFiltered(HWND dialog, int32_t link1, int32_t link2, int32_t link3, int32_t mode,
                                 int32_t extras);
// The resources of the kind letter that have a table-73 link to `linkValue`.
void LoadResourceComboFiltered(HWND dialog, int32_t kindLetter, int32_t extras, int32_t linkValue,
                               int32_t controlId);
void LoadProcessComboByKind(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                            int32_t extras, int32_t group);
void LoadProcedureComboByKind(HWND dialog, int32_t controlId, int32_t kind, int32_t extras);
// The linked-file attachments (kind 12) by their shown text, below a blank entry.
void LoadTable44Combo(HWND dialog, int32_t controlId);
// Gives the object dialogs the fillers above that they use from below this layer: the general
// fields' calendar and code-list pair combos, the stop and role dialogs' name combos, and the sub-process
// element page's process combo by group.
void InstallObjectDialogFillers();
