// The harness of the UML model file reader (CMModel::openModel): an input is opened as a model
// file; a model that opens is written again, read back, emptied by deleting its classes and
// packages, and written and read once more. Its seeds are files the model library writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a model, 1 when it was refused. `folder` ends with a separator.
int RunUmlModelFile(const std::string& folder, const uint8_t* data, size_t size);
// Named model files written by the library: an empty model, one of version 5, a full one.
std::vector<std::pair<std::string, std::string>> UmlModelSeedFiles(const std::string& folder);
