// The phis dialog (code 14, template "PHIPOOL") and, in fields mode, the partner interactions
// dialog (code 24 without an id, template "PIPOOLFIELDS"): the information objects that flow between
// tasks, kept in one table and told apart by their kind byte. A phi has a type, an access mode, a
// number of copies with a colour each and a list of data fields; a partner interaction has the name,
// the abbreviation and the data fields only.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`: kind 0 the phis, 18 the partner interactions. `result` (when
// not null) receives 1 when the phi whose id was passed was broadcast during the dialog, else 0.
// Returns 1.
int32_t RunPhiPoolDialog(HWND owner, int32_t objectId, int32_t* result, int32_t kind);

// Refills list 401 of the dialog with the records of the phi table whose kind byte is `kind`, by name
// with their keys, without selection.
void FillListFromTable12ByKind(HWND dialog, int32_t kind);
