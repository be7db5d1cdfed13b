// The harness of the data import's writer: the rows of a delimited text source written into one of
// the twenty destinations of an organisation, as the import wizard's last step does. An input is
// six option bytes and the text file: the destination (byte 0), the answer to every skip question
// (byte 1: yes, yes to all, cancel), and the offered field each of the first four source fields goes
// to (bytes 2 to 5; beyond the offered fields: none); the file is comma-delimited with a header row
// and quoted values. Each input writes into a fresh copy of the sample organisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the source was written into the destination, 1 when the source or the destination did not
// open, or the source had no row.
int RunDataImportWriterInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> DataImportWriterSeeds();
