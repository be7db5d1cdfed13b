// The integration-server names and verbs of Norrow. The integration server keeps its own names
// for fields and members and its own verbs, and knows its own applications; none is configured
// here, so the records keep the names they have, no verbs are stored and no application counts
// as the server's.
#include "outside/norrow/norrow.h"

extern "C" int32_t Write_jy(uint8_t*) { return 0; }

extern "C" int32_t WriteStructJyName(uint8_t*) { return 0; }

extern "C" int32_t CreateFieldDefaultVerbs(int32_t, HWND) { return 0; }

extern "C" int32_t IsLumbraneApp(int32_t, HWND) { return 0; }
