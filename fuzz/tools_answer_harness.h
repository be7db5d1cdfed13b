// The harness of the readers of the integration server's tools answers (Projects and Results XML):
// any input, cut at its first zero byte as the exchange reads a block, goes through both readers,
// and what they give must hold together. Seeds are information answers and save results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when one of the readers made a list, 1 when neither did.
int RunToolsAnswerInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> ToolsAnswerSeeds();
