// The harness of the diagram template file "Option.opt": an input is written as the file and read
// by the control's template reader. A file read well keeps every count within its array and, written
// and read again, gives the same bytes; a refused one gives no templates and stays as it was. Its
// seeds are files the control's writer makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input was read as a template file, 1 when it was refused.
int RunTemplateFile(const std::string& folder, const uint8_t* data, size_t size);
// The harness's entry: the input as the template file in the harness's work folder, after the set-up.
int RunTemplateFileFuzzInput(const uint8_t* data, size_t size);
// Named files from the writer: no template, one class diagram default, three of two kinds with texts.
std::vector<std::pair<std::string, std::string>> TemplateFileSeeds();
// Damaged forms of the one-template file (cut short, a count past the data, a text count of 9).
std::vector<std::pair<std::string, std::string>> TemplateFileReproducers();
