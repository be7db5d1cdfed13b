// The outside library Objvane: the UML object model. The least its callers use: a model file opened
// and closed again, to make sure it exists.
#pragma once

#include <cstdint>

// The model block the calls take by value; the caller sets the 32-bit field at byte 20, an address
// token (MakeAddressToken) of the model file's path.
struct ObjvaneModelRecord {
    uint8_t bytes[49];
};
constexpr unsigned kObjvaneModelPathField = 20;

extern "C" {
// Non-zero when the model file could be opened: it exists, or it did not and was created empty.
int32_t OpenModel(ObjvaneModelRecord record);
// Ends the use of a model opened with the same block; 1.
int32_t CloseModel(ObjvaneModelRecord record);
// Tests: with `refuse` non-zero every OpenModel answers 0 until it is called with 0.
void ObjvaneRefuseOpenForTests(int32_t refuse);
}  // extern "C"
