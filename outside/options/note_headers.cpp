// The notes section headers of Options. Headers are configured in the notes headers dialog; until
// one is configured for a section, the caller's default header stands, so the buffer is left as
// the caller filled it.
#include "outside/options/options.h"

extern "C" int32_t Get_note_header(int32_t section, char* text, HWND) {
    return section >= 0 && text ? 0 : 1;
}
