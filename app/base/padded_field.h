// Turning a fixed-width, blank-padded field into a text in place.
#pragma once

// Terminates the field at width - 1, zero-fills it after a shorter text, then removes trailing
// blanks down to position 1: the first character stays, so a field of blanks keeps one blank.
void TrimPaddedField(char* text, int width);
