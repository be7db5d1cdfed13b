// Long texts of the import: descriptions, documentation and other free texts of imported objects,
// kept as notes documents in the organisation's long-text table (57), cut into 136-byte chunks
// {text id, sequence number from 0, 128 text bytes}. Text ids come from the model's long-text
// counter, so they are consecutive in the order the objects are written; 0 means no text.
#pragma once

#include <cstdint>
#include <string>

class TableFileDesc;

// Replaces every line feed by carriage return and line feed; returns the number replaced.
int32_t ExpandLineEnds(std::string& text);

class ImportLongTexts {
public:
    ImportLongTexts(int32_t& counter, TableFileDesc* table) : counter_(counter), table_(table) {}

    // One text as the general note section; 0 for an empty text.
    int32_t Of(const std::string& text);
    // The first text as note section `firstSection` (-1, or 4 for processes and tasks), the
    // second as section 6; 0 when both are empty.
    int32_t OfPair(const std::string& first, const std::string& second, int firstSection = -1);

private:
    // Makes the text a notes document and appends its chunks under a new id.
    int32_t Chunk(const std::string& text);

    int32_t& counter_;
    TableFileDesc* table_;
};
