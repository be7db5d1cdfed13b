// The workflow settings record (table 94, 70 bytes) of a process or process element: its option
// bytes, where 10 marks an option as inherited, and the record the object dialogs work on.
#pragma once

#include <cstdint>

constexpr int32_t kWorkflowSettingsBytes = 70;
// The option area of a settings record begins at this byte; the routines below take its address.
constexpr int32_t kWorkflowOptionArea = 9;
constexpr uint8_t kInheritedOption = 10;

// Flag set: bytes 0 to 4 and 10 of the area become 10 (inherited); flag 0: byte 27 becomes 0 and
// bytes 9 and 15 become 12. Returns the area.
uint8_t* ResetProcessOptionFlags(uint8_t* area, int32_t flag);
// When the flag's low byte is set, the area's first byte becomes 10.
void SetInheritedMarker(uint8_t* area, int32_t flag);
// Flag set: bytes 16 to 22 of the area become 10; flag 0: bytes 16 to 19 and 21 become 1, bytes 20
// and 22 become 0. Returns the area.
uint8_t* ResetTaskOptionFlags(uint8_t* area, int32_t flag);

// Reads the settings record of the key into `record`; when the key is 0 or has no record, makes a
// new one in its place: zero-filled, the next key of table 94, the owner type (byte 8) given and
// every option inherited. 0, or 1 when no new key can be had.
int32_t ReadOrNewWorkflowSettings(int32_t key, uint8_t ownerType, uint8_t* record);
