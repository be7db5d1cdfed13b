// One libFuzzer harness: PROCYRA_FUZZ_TARGET names the reader it feeds (a FuzzTarget).
#include "fuzz/fuzz_inputs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!FuzzSetUp()) std::exit(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunFuzzInput(FuzzTarget::PROCYRA_FUZZ_TARGET, data, size);
    return 0;
}
