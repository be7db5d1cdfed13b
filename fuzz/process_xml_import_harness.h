// The harness of the process XML import's own entry: the document a user chose is loaded (no
// document type, no entity, nothing fetched), checked against "Schema.xml" beside the program and
// for connector loops, and read into a new organisation file, as the import command does after its
// file dialogs. The first byte of an input says whether the document gets an internal document type
// (bit 0), which the import must refuse whatever follows; the rest is the document. Seeds are the
// process harness's documents completed as the export writes them (fuzz/seeds/processxmlimport):
// documents the schema accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the import wrote the organisation, 1 when it refused the document (or stopped).
int RunProcessXmlImportInput(const std::string& folder, const uint8_t* data, size_t size);
// The harness's entry: the input in the harness's work folder, after the set-up.
int RunProcessXmlImportFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> ProcessXmlImportSeeds();
