// The harness of the UML object model's text model files (the outside library's OpenModel): the
// input is the model file; a model that opens is asked for its categories' parents and full names,
// its classes' categories and its methods' parameters. Its seeds are small models of each kind of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a model, else 1; a broken property aborts. `folder` ends with a
// separator.
int RunUmlTextModelInput(const std::string& folder, const uint8_t* data, size_t size);
// Named model files.
std::vector<std::pair<std::string, std::string>> UmlTextModelSeeds();
