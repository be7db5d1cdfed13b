// The harness of the transformer's input check (CTransformerDialog::ValidateInput): an input is
// checked as the input of an export, against the model XML schema beside the programs. Seeds are
// model XML files the model library writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input passes the check, 1 when it is refused. `folder` ends with a separator.
int RunTransformerInput(const std::string& folder, const uint8_t* data, size_t size);
// The same on a platform started clean, in the work folder: the entry of the harness's own fuzz
// program, which links the transformer alone, so that the start resets only what it uses.
int RunTransformerInputFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> TransformerInputSeeds(const std::string& folder);
