#include "libs/mirrowgate/element_id_maps.h"

#include <cstdlib>

CMapStringToString& ElementIdMap() {
    static CMapStringToString map(10);
    return map;
}

CMapStringToString& ReverseElementIdMap() {
    static CMapStringToString map(10);
    return map;
}

void ClearElementIdMaps() {
    ElementIdMap().RemoveAll();
    ReverseElementIdMap().RemoveAll();
}

CString OidText(LONG oid) {
    CString text;
    text.Format("%i", static_cast<int>(oid));
    return text;
}

void RecordElementOid(const CString& toolId, LONG oid) { ElementIdMap().SetAt(toolId, OidText(oid)); }

LONG LookUpElementOid(const CString& toolId) {
    CString text;
    if (!ElementIdMap().Lookup(toolId, text)) return 0;
    return static_cast<LONG>(std::strtol(text, nullptr, 10));
}

LONG LookUpReverseOid(const CString& toolId) {
    CString text;
    if (!ReverseElementIdMap().Lookup(toolId, text)) return 0;
    return static_cast<LONG>(std::strtol(text, nullptr, 10));
}
