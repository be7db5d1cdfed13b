// The harness of the business-object schema file load (the import of schema files from the
// integration server): the file is loaded as the import loads it, so that a document type naming a
// file beside it has that file read and the document checked against it. An input is the schema
// file's text, a zero byte and the text of "bo.dtd" beside it; the harness writes both into a
// folder of their own. Seeds are the schema files the schema writer makes, each naming a DTD that
// declares what it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when a structure was read from the file, 1 when the file was refused.
int RunBoSchemaFileInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> BoSchemaFileSeeds(const std::string& folder);
