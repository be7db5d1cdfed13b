// The integration-server side of data fields, structures and applications. This version knows no
// integration server: names are left as the records carry them, new structures get no verbs, and no
// application belongs to the server.
#include "outside/norrow/norrow.h"

extern "C" int32_t Write_jy(uint8_t*) { return 0; }

extern "C" int32_t WriteStructJyName(uint8_t*) { return 0; }

extern "C" HGLOBAL CreateFieldDefaultVerbsRecs(int32_t, int32_t* count) {
    if (count != nullptr) *count = 0;
    return 0;
}

extern "C" int32_t IsLumbraneAppRec(const uint8_t*, HWND) { return 0; }
