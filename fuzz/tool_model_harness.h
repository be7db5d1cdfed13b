// The harness of the tool stand-ins' model file reader (ToolServer::Open): an input is opened as a
// model file of the modelling tool's and of the model server's stand-in; a model that opens is
// written again and read back, and both readings must describe the same model; a model the
// modelling tool's stand-in opens is also imported into a fresh UML model. Seeds are files the
// servers write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a model of either, 1 when both refused it. `folder` ends with a separator.
int RunToolModelFile(const std::string& folder, const uint8_t* data, size_t size);
// The harness's entry: the input as the model file in the harness's work folder, after the set-up.
int RunToolModelFuzzInput(const uint8_t* data, size_t size);
// Named model files written by the server: an empty model, one with elements, lists and all value kinds.
std::vector<std::pair<std::string, std::string>> ToolModelSeedFiles();
// Model files that once broke the import: a category listed under itself and under its sub-category.
std::vector<std::pair<std::string, std::string>> ToolModelReproducers();
