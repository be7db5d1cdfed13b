// The transformer's input check: whatever the input, the check answers (a message and a refusal,
// or acceptance) and reads no file besides the input and the schema.
#include "fuzz/transformer_input_harness.h"

#include "fuzz/fuzz_base.h"
#include "fuzz/uml_model_harness.h"
#include "programs/transformer/transformer.h"

#include "platform/win32/files.h"

#include <fstream>

int RunTransformerInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input = folder + "input.xml";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string programs = ProgramFolder();
    if (!programs.empty() && programs.back() == '/') programs.pop_back();
    CTransformerDialog transformer(programs.c_str(), 4 /* the version the DOM serves */);
    transformer.m_commandLine = 1;
    transformer.m_direction = 1;
    transformer.m_inputFile = input.c_str();
    return transformer.ValidateInput() ? 0 : 1;
}

int RunTransformerInputFuzzInput(const uint8_t* data, size_t size) {
    return RunTransformerInput(FuzzCleanPlatformFolder("transformerinput"), data, size);
}

std::vector<std::pair<std::string, std::string>> TransformerInputSeeds(const std::string& folder) {
    return UmlModelXmlSeeds(folder);
}
