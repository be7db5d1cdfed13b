// The harness of the process XML import's readers: any input that loads as XML (without document
// type, entity or network, as the import loads it) goes through the connector-loop check and the
// section readers, and what they read is written as a new organisation file by the record-file
// layer. Seeds are documents of every organisation section and of processes with connectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CTableFile;

// 0 when the input was read and its organisation written, 1 when it did not load. `folder` ends
// with a separator. The organisation starts from a copy of `systemTables` when given, else from
// the system data file read for it.
int RunProcessXmlInput(const std::string& folder, const uint8_t* data, size_t size,
                       const CTableFile* systemTables = nullptr);
// The entry of the harness's own fuzz program, which links the process XML library alone: the
// platform starts clean once, the system data file is read once, and an input may leave no handle
// of the layer behind.
int RunProcessXmlFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> ProcessXmlSeeds();
