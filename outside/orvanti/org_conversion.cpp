// Orvanti's converter. The 16-bit layout is not known here, so nothing is rewritten: the file stays
// as it was and the caller examines it like any other organisation file (an unknown layout is then
// refused by the caller's own checks). The answer says that nothing was converted.
#include "outside/orvanti/orvanti.h"

namespace {

int32_t conversionCalls = 0;

}  // namespace

extern "C" int32_t Org_16_To_32_Conversion(char* path) {
    ++conversionCalls;
    (void)path;
    return 1;
}

extern "C" int32_t OrvantiCallCount() { return conversionCalls; }

extern "C" void ResetOrvantiForTests() { conversionCalls = 0; }
