// The import's small text routines: fixed-width names, trimming and quotes, member paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fills `field` (width bytes) with the text cut to width - 1 characters, never splitting a
// double-byte character, padded with blanks and terminated. Nothing is written past the field.
void PadToWidth(char* field, const char* text, int32_t width);
// The same for a text held in a std::string (the result has width - 1 characters).
std::string PadToWidth(const std::string& text, int32_t width);

struct PathComponent {
    char name[36] = {};
    int32_t index = -1;
};

// "a.b[3].c" -> a(-1), b(3), c(-1); leading blanks are removed first; empty -> none.
std::vector<PathComponent> SplitMemberPath(const std::string& path);
// The index in brackets of a component ("a[2]", "a(2)"), or -1; `name` (36 bytes) gets the part
// before the bracket, at most 35 characters.
int32_t ParsePathComponent(const std::string& component, char* name);
std::string StripQuotes(const std::string& text);
// Removes leading and trailing blanks within the first `limit` characters and answers the new
// length; a limit above 1500 leaves the text unchanged and answers the limit. In a namespace of its
// own: the record server's TrimBlanks, of other rules, links into the same programs.
namespace import_text {
int32_t TrimBlanks(char* text, int32_t limit);
}
void TrimTrailingBlanks(std::string& text);
// The text without leading and trailing blanks.
std::string TrimmedText(const std::string& text);

// The text with its ASCII letters in upper case.
std::string Upper(std::string text);
