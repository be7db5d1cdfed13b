// The harnesses of the UML model file reader (CMModel::openModel): an input is opened as a model
// file; a model that opens is written again, read back, written as model XML (which must match the
// schema beside the programs), emptied by deleting its classes, packages, state-model elements and
// components, and written and read once more. The state-model and component harnesses feed only
// their part of the file: the input follows the sample model's package tree (and, for the
// components, its state models), whose classes the records can refer to. Seeds are files the model
// library writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a model, 1 when it was refused. `folder` ends with a separator.
int RunUmlModelFile(const std::string& folder, const uint8_t* data, size_t size);
// The input as the state models and the component tree of a model file after the sample's packages.
int RunUmlStateModels(const std::string& folder, const uint8_t* data, size_t size);
// The input as the component tree of a model file after the sample's packages and state models.
int RunUmlComponents(const std::string& folder, const uint8_t* data, size_t size);
// The same three on a platform started clean, in the work folder: the entries of the harnesses' own
// fuzz programs, which link the model library alone, so that the start resets only what it uses.
int RunUmlModelFuzzInput(const uint8_t* data, size_t size);
int RunUmlStateModelsFuzzInput(const uint8_t* data, size_t size);
int RunUmlComponentsFuzzInput(const uint8_t* data, size_t size);
// Named model files written by the library: an empty model, one of version 5, a full one.
std::vector<std::pair<std::string, std::string>> UmlModelSeedFiles(const std::string& folder);
// The sample's state models with its component tree, and its component tree alone.
std::vector<std::pair<std::string, std::string>> UmlStateModelSeeds(const std::string& folder);
std::vector<std::pair<std::string, std::string>> UmlComponentSeeds(const std::string& folder);
// Model XML files the library writes (CMModel::toXML): an empty model and the sample.
std::vector<std::pair<std::string, std::string>> UmlModelXmlSeeds(const std::string& folder);
