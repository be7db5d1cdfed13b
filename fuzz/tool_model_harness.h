// The harness of the tool stand-in's model file reader (ToolServer::Open): an input is opened as a
// model file of the recording server; a model that opens is written again and read back, and both
// readings must describe the same model. Seeds are files the server writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a model, 1 when it was refused. `folder` ends with a separator.
int RunToolModelFile(const std::string& folder, const uint8_t* data, size_t size);
// Named model files written by the server: an empty model, one with elements, lists and all value kinds.
std::vector<std::pair<std::string, std::string>> ToolModelSeedFiles();
