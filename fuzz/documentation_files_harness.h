// The harness of the documentation's input files, the report data file and the notes file: the
// input's first two bytes (little-endian) give the length of the notes file, which follows; the rest
// is the report data file. A refused pair writes nothing; an accepted pair is laid out as the
// documentation sheet (without a grid) and written as the notes document, and both read every
// counted record and no more. Seeds are documentations with every kind of record and notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the files were taken, 1 when they were refused; a broken property aborts. `folder` ends
// with a separator.
int RunDocumentationFilesInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> DocumentationFilesSeeds();
