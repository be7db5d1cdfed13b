// One libFuzzer harness. A harness of its own reader's libraries names its set-up and entry
// (PROCYRA_FUZZ_SETUP, PROCYRA_FUZZ_ENTRY) and links only those; any other names its FuzzTarget
// (PROCYRA_FUZZ_TARGET) and links every reader through the dispatch.
#include "fuzz/tree_inputs.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifdef PROCYRA_FUZZ_ENTRY
#include "fuzz/currency_files_harness.h"
#include "fuzz/diagram_section_harness.h"
#include "fuzz/fuzz_base.h"
#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/model_xml_import_harness.h"
#include "fuzz/old_organisation_harness.h"
#include "fuzz/process_xml_harness.h"
#include "fuzz/process_xml_import_harness.h"
#include "fuzz/report_file_harness.h"
#include "fuzz/profiles_harness.h"
#include "fuzz/settings_store_harness.h"
#include "fuzz/sim_loading_harness.h"
#include "fuzz/table_file_inputs.h"
#include "fuzz/template_file_harness.h"
#include "fuzz/tool_model_harness.h"
#include "fuzz/transformer_input_harness.h"
#include "fuzz/transformer_run_harness.h"
#include "fuzz/uml_model_harness.h"
#else
#include "fuzz/fuzz_inputs.h"
#endif

#if defined(PROCYRA_FUZZ_MAX_LEN) || defined(PROCYRA_FUZZ_PLAIN_SCHEDULE)
#include <cstring>
#include <vector>

#define PROCYRA_FUZZ_STRING(x) #x
#define PROCYRA_FUZZ_STRINGIFY(x) PROCYRA_FUZZ_STRING(x)

namespace {

// A flag of the harness's own ("-name=value"), added to the command line unless it names that flag.
// libFuzzer reads its flags after this set-up, from the arguments as left here.
void AddOwnFlag(int* argc, char*** argv, char* flag) {
    const size_t nameLength = std::strchr(flag, '=') - flag + 1;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], flag, nameLength) == 0) return;
    static std::vector<char*> arguments;
    if (arguments.empty()) arguments.assign(*argv, *argv + *argc);
    else arguments.pop_back();
    arguments.push_back(flag);
    arguments.push_back(nullptr);
    *argv = arguments.data();
    ++*argc;
}

}  // namespace
#endif

namespace {

// Runs the input with libFuzzer's clock stopped when it is a seed or reproducer of the tree (the
// folders PROCYRA_FUZZ_TREE_INPUTS names), or the empty input libFuzzer runs once before them, which
// carries the start of the harness: on a loaded machine a starved one may outlast -timeout on the
// wall clock, and is no hang for that. The inputs the fuzzer made keep the timeout.
template <typename Run>
void RunTimed(const uint8_t* data, size_t size, Run run) {
    if (size != 0 && !FuzzIsTreeInput(data, size)) {
        run();
        return;
    }
    struct sigaction ignore {}, timer {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGALRM, &ignore, &timer);
    run();
    sigaction(SIGALRM, &timer, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
#ifdef PROCYRA_FUZZ_MAX_LEN
    // The harness's own largest input: larger ones reach nothing more (its CMake entry says why).
    static char maxLen[] = "-max_len=" PROCYRA_FUZZ_STRINGIFY(PROCYRA_FUZZ_MAX_LEN);
    AddOwnFlag(argc, argv, maxLen);
#endif
#ifdef PROCYRA_FUZZ_PLAIN_SCHEDULE
    // The entropic schedule looks each feature an input reaches up among the rarest ones: for an
    // input that runs a whole program's start of tens of thousands of features, that look-up is
    // most of the run (its CMake entry says more).
    static char plain[] = "-entropic=0";
    AddOwnFlag(argc, argv, plain);
#endif
    (void)argc;
    (void)argv;
    if (const char* tree = std::getenv("PROCYRA_FUZZ_TREE_INPUTS")) FuzzReadTreeInputs(tree);
#ifdef PROCYRA_FUZZ_ENTRY
    if (!PROCYRA_FUZZ_SETUP()) std::exit(1);
#else
    if (!FuzzSetUp()) std::exit(1);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef PROCYRA_FUZZ_ENTRY
    RunTimed(data, size, [&] { PROCYRA_FUZZ_ENTRY(data, size); });
#else
    RunTimed(data, size, [&] { RunFuzzInput(FuzzTarget::PROCYRA_FUZZ_TARGET, data, size); });
#endif
    return 0;
}
