// The harnesses of the modeller's model XML import (CXMLImport): the whole import of an input file
// with the schema beside the programs, and the reading passes alone on any input that loads as XML,
// so that shapes the schema would refuse reach the readers. Seeds are model XML files the model
// library writes (UmlModelXmlSeeds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 0 when the input was imported, 1 when the import refused it. `folder` ends with a separator.
int RunModelXmlImport(const std::string& folder, const uint8_t* data, size_t size);
// 0 when the input loaded as XML and was read, 1 when it did not load.
int RunModelXmlReaders(const std::string& folder, const uint8_t* data, size_t size);
// The same two on a platform started clean, in the work folder: the entries of the harnesses' own
// fuzz programs, which link the model library and its XML import alone, so that the start resets
// only what they use.
int RunModelXmlImportFuzzInput(const uint8_t* data, size_t size);
int RunModelXmlReadersFuzzInput(const uint8_t* data, size_t size);
