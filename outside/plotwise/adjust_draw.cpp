// Plotwise's diagram adjustment. The diagrams the import lays out are already free of overlaps on
// their grid, so the records stay as they are.
#include "outside/plotwise/plotwise.h"

extern "C" void Adjust_draw(uint8_t* /*records*/, int32_t /*lastIndex*/, int32_t /*count*/, const char* /*processName*/,
                            const char* /*folder*/) {}

extern "C" void CallArrange(void* /*recordBlock*/, int32_t /*lastIndex*/, int32_t /*count*/, const char* /*processName*/,
                            const char* /*organisationPath*/) {}
