// The harness of the record-file layer's reader: an input is a system data file read by CTableFile
// (as the imports of process XML and workflow definitions read the one beside the program). A file it
// takes must make an organisation file and a process file that hold every table it read, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 0 when the layer took the file and wrote both files, 1 when it refused the file.
int RunTableFileInput(const std::string& folder, const uint8_t* data, size_t size);
// The harness's entry: the input as the system data file in the harness's work folder, after the set-up.
int RunTableFileFuzzInput(const uint8_t* data, size_t size);
