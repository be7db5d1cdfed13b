// Archives made in memory from named parts, for the tests, the benchmark and the fuzz seeds of the
// workbook reader.
#pragma once

#include <string>
#include <utility>
#include <vector>

using ZipPart = std::pair<std::string, std::string>;  // name, bytes

// An archive of the parts, deflated at the fastest level (highly repeated parts still shrink a
// hundredfold; `level` 9 for the smallest archive, three times smaller), or stored as they are (a
// fuzzer's changes then reach the parts' text); "" when libzip fails.
std::string ZipBytes(const std::vector<ZipPart>& parts, bool stored = false, int level = 1);

// A workbook of one sheet per target (its relationship's target, "worksheets/sheet1.xml"), with
// the given parts added to the archive.
std::string WorkbookBytes(const std::vector<std::string>& targets, std::vector<ZipPart> parts, int level = 1);

// The text of the part `name` of the archive file at `path`; "" when there is none.
std::string ZipPartText(const std::string& path, const std::string& name);

// The text `times` times over.
std::string Repeated(const std::string& text, size_t times);
