// The harness of the transformer's run (CTransformerDialog::RunTransformation): an input is checked
// against the schema of its direction and, when it matches, transformed by the style sheet of the
// direction and written as the output. The first byte of an input gives the direction (bit 0: 1
// export, 0 import) and the kind (bit 1: "2", else "1"); the rest is the input file. The program
// folder of the run holds the schemas beside the programs and a style sheet that copies the whole
// input with the two parameters it is given. Seeds are model XML files the model library writes
// (export) and process XML documents the schema accepts (import).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The transformer's exit code: 0 written, 1 refused, 3 failed.
int RunTransformerRunInput(const std::string& folder, const uint8_t* data, size_t size);
// The same on a platform started clean, in the work folder.
int RunTransformerRunFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> TransformerRunSeeds(const std::string& folder);
