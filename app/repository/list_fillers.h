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
