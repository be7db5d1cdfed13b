// The harness of the workbook reader (".xlsx" over libzip and libxml2): the input stands in for a
// workbook file. A refused input must leave the workbook as it was; an accepted one must compute
// every cell, survive row insertion and deletion, and be written and read back with the same
// sheets and entries. Its seeds are workbooks the project's own writer makes, the summary
// template's layout among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the reader took the input, 1 when it refused it; a broken property aborts. `folder` ends
// with a separator.
int RunWorkbookInput(const std::string& folder, const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> WorkbookSeeds(const std::string& folder);
// A workbook of one sheet whose part holds the text, for the reproducers.
std::string WorkbookOfOneSheet(const std::string& sheet);
