// The harness of the business-object schema reader (the import of schema files from the
// integration server): any input is read as a schema document; what comes back must hold together.
// Seeds are the schema files the schema writer makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <memory>
#include <vector>

class CBoStructure;

// 0 when a structure was read, 1 when the input was refused.
int RunBoSchemaInput(const uint8_t* data, size_t size);
// The structure a read added last holds together: a name that is no path, fields numbered in order
// with known types, lengths not negative, child links into the list. A broken property aborts.
void RequireSoundBoStructure(const std::vector<std::unique_ptr<CBoStructure>>& list);
// The files the writer makes for a structure with every field type, a child and verbs, in `folder`.
std::vector<std::pair<std::string, std::string>> BoSchemaSeeds(const std::string& folder);
