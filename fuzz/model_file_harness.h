// The harness of the modeller's model file reader (".kmd"): an input is opened as a model file by
// the modeller's application over a model of its own. Properties: a refused file brings that model
// back whole (written again, it gives the same bytes as before) with the document counts in step;
// a file that opens, written and read back, gives the same bytes again. Seeds are files the
// modeller writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input opened as a model file with its diagrams, else 1. `folder` ends with a separator.
// The modeller is started on the first input and kept for the next ones (ended before the next
// clean start), each input starting from the modeller's own model.
int RunModelFileInput(const std::string& folder, const uint8_t* data, size_t size);
// Whether a modeller is kept from an earlier input.
bool ModelFileModellerKept();
// Model files the modeller writes: a model without documents, classes with a note in a class
// document, and a document of each other kind, each in a file of its own.
std::vector<std::pair<std::string, std::string>> ModelFileSeeds(const std::string& folder);
