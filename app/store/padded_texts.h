// Fixed-width texts of repository records: names are stored blank-padded to their field width and
// trimmed before they are compared, joined or shown. Every routine but the last two works in place.
// "Blank" is the single-byte blank and, in a double-byte code page (932, 936, 949, 950), that
// page's wide blank.
#pragma once

#include <string>
#include <string_view>

// Removes leading and trailing blanks within the first `length` bytes and cuts the text at length.
// Returns 1, or 0 when length is 0.
int TrimBlanks(char* text, int length);
// TrimBlanks, then cuts the text before a double-byte lead byte whose trail byte is missing or not
// valid. Returns the remaining length.
int TrimName(char* text, int length);
// From position min(text length, n) backwards, replaces blanks by terminators until another
// character; a text longer than n is cut at n only when the character at n is a blank.
void TrimTrailingBlanks(char* text, int n);
// Appends blanks up to `width` and terminates there; a longer text is cut at width.
void PadWithBlanks(char* text, int width);
// The same with the digit "0".
void PadWithZeroDigits(char* text, int width);
// Right-aligns the text in `width` characters filled with "0" on the left (width at most 270); a text
// longer than the width, or a larger width, leaves the text unchanged.
void PadLeftWithZeros(char* text, int width);
// Zero-fills from the text's terminator up to and including byte `size`. Returns 0, or the text's
// length (and changes nothing) when it is longer than size.
int ClearTextTailBytes(char* buffer, int size);

// The text without its leading and trailing single-byte blanks.
std::string TrimmedText(std::string_view text);
// Copies the text and its terminator to `destination`, which has room for both.
void CopyWithTerminator(char* destination, const std::string& text);
