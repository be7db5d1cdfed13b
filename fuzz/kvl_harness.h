// The harness of the KVL import's parser: any input is parsed into a fresh parse tree. An accepted
// file has its goal, registered last, over a tree whose links hold together; a refused one has one
// message and no goal, and a syntax error's message names its line, offset and token. An accepted
// file is read into the import model and built into a new organisation. Seeds are KVL
// files of each section kind the parser reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the parser accepted the input and the organisation was built at `orgPath` (its folder
// beside it), 1 when it refused it.
int RunKvlInput(const std::string& orgPath, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> KvlSeeds();
// The files the workflow-definition export writes of one whole organisation, one per release
// (fuzz/seeds/kvl). The import does not read all their sections yet: it refuses them with one
// message, which the replay holds it to until it reads them (then they become seeds).
std::vector<std::pair<std::string, std::string>> KvlExportedOrganisations();
