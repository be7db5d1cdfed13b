// The two maps that tie tool elements to model elements while one package's state models are
// exchanged: tool unique identifier -> model OID in decimal, and the reverse. They live as long as
// the library and are emptied at the start and end of every package walk.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/win32/types.h"

CMapStringToString& ElementIdMap();
CMapStringToString& ReverseElementIdMap();
// Empties both maps.
void ClearElementIdMaps();
// The map's text for an OID ("%i").
CString OidText(LONG oid);
// ElementIdMap[toolId] = the OID's text.
void RecordElementOid(const CString& toolId, LONG oid);
// The OID recorded for the tool identifier; 0 (no element) when none is.
LONG LookUpElementOid(const CString& toolId);
// The OID ReverseElementIdMap holds for the tool identifier; 0 (no element) when none is.
LONG LookUpReverseOid(const CString& toolId);
