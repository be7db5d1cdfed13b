// The texts and values that diagram elements show from the repository records of their objects
// (tables 15, 16, 11, 47, 2, 3, 45 and 17 of the current process and organisation), and the texts of
// the display-field codes of shapes and of the status box.
//
// Each text accessor returns a buffer of its own, valid until the next call of the same accessor;
// a missing record gives the accessor's default (a single blank, 35 blanks or empty), never an error.
#pragma once

#include <cstdint>

// ---- Process elements (argument: the element's object id) ----
const char* GetElementNameText(int32_t objectId);
const char* GetElementNameOrUnit(int32_t objectId);
const char* GetElementAbbreviation(int32_t objectId);
const char* GetReferencedElementName(int32_t objectId);
const char* GetElementDurationText(int32_t objectId);
const char* GetElementSecondDurationText(int32_t objectId);
const char* GetElementDivisionName(int32_t objectId);
const char* GetElementUnitName2(int32_t objectId);
const char* GetElementUnitName3(int32_t objectId);
const char* GetElementResourceName(int32_t objectId);
const char* GetElementResourceName2(int32_t objectId);
const char* GetUnitName(int32_t unitKey);
const char* GetResourceName(int32_t resourceKey);
const char* GetRoleOwnerName(int32_t objectId);
const char* GetRoleAbbreviation(int32_t objectId);
const char* GetChooseText(int32_t objectId);

int32_t GetElementInstanceCount(int32_t objectId);
int32_t GetElementChooseCount(int32_t objectId);
// The element's Automatic flag (byte 509) and its instance kind (byte 496: 1 a choice box, 2 a
// multiple thread); 0 when missing.
int32_t GetElementAutomatic(int32_t objectId);
int32_t GetElementInstanceKind(int32_t objectId);
// The colour of the organisation unit named at byte 251 (1), 555 (2) or 259 (3); -1 when missing.
int32_t GetUnitValue1(int32_t objectId);
int32_t GetUnitValue2(int32_t objectId);
int32_t GetUnitValue3(int32_t objectId);
// Bytes of the referenced process's record (its open copy first): its diagram kind (628) and its
// exception-process flag (694) give a blank when missing, its dialog-process flag (640) gives 0.
int32_t GetSubprocessDiagramKind(int32_t objectId);
int32_t GetSubprocessDialogProcess(int32_t objectId);
int32_t GetSubprocessExceptionProcess(int32_t objectId);

// ---- Phi uses (argument: the phi use's object id) ----
const char* GetPhiNameText(int32_t objectId);
const char* GetPhiAbbreviationText(int32_t objectId);
const char* GetPhiTypeName(int32_t objectId);
// The phi type's colour; *key becomes the type's picture id (0 when only the type is missing).
// -1 when a record is missing.
int32_t GetPhiTypeColour(int32_t* key);
// The text of the table-47 record named by the element's text key.
const char* GetPhiDivisionText(int32_t elementIndex);

// ---- Connectors (argument: the connector's object id) ----
const char* GetConnectorLabelText(int32_t objectId);
int32_t GetLinkLineType(int32_t objectId);
int32_t GetLinkMarkByte(int32_t objectId);
int32_t GetLinkCode(int32_t objectId);
// The object id of the shape's first outgoing connector with one, else of its first incoming one.
int32_t GetShapeFirstLinkId(int32_t shapeIndex);
const char* GetShapeLagText(int32_t shapeIndex);

// ---- Display-field codes ----

// The texts of display-field `code` at `position` (1 above, 2 below) of the element at `index`
// into the two 300-byte texts; 10, or the decision mode for a decision.
int32_t GetShapeDisplayText(const uint8_t* element, int32_t position, int32_t code, int32_t index, char* text1,
                            char* text2);
// The status box's text of a status-field code for the element at `index` (at most 300 bytes).
void GetStatusFieldText(const uint8_t* element, int32_t code, int32_t index, char* text);
