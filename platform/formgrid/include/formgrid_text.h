// The grid's tab-delimited text files as GridWriteFile writes them and GridReadFile reads them: a
// cell holding a tab, a line break or a double quote stands in double quotes with inner quotes
// doubled; lines end in CR LF.
#pragma once

#include <string>
#include <vector>

// The rows of such a text, quoted cells unquoted; false for a text that ends inside a quoted cell.
bool ParseGridText(const std::string& data, std::vector<std::vector<std::string>>& rows);
// One cell as the writer puts it.
std::string GridTextCell(const std::string& text);
