// The condition texts of an imported document (the end condition of a task or sub-process shape, the
// condition of a choice) read back into expression rows of the new process file. The language is the
// main program's condition language on the one condition parser; since no organisation is open while
// the import runs, names resolve against the document's own data fields and structures and against
// the shapes of the process being read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class XMLObj;

using ConditionRow = std::array<uint8_t, 94>;

// The text read into rows for the shape (the root last); 0, or the code of the first fault.
int32_t ReadDocumentCondition(XMLObj& shape, const std::string& text, std::vector<ConditionRow>& rows);

// The text read and its rows appended to table 69 of the shape's process file under the process's
// next expression id: that id; 0 when the text is empty, or when it could not be read (the root then
// keeps it, to name it to the user when the import is done).
int32_t StoreDocumentCondition(XMLObj& shape, const std::string& text);
