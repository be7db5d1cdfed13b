// Default identifiers made from names: a process's or data field's identifier from its name, an
// element's identifier from its name and number suffix.
#pragma once

// When the target is empty or begins with a blank: at most 35 characters of the source, trimmed,
// with the characters identifiers may not hold replaced within 32 characters, the bytes behind the
// text zeroed up to 35 (the target holds 36 bytes).
void DefaultNameFrom(const char* source, char* target);
// When the target is empty: the name within 28 characters, "_" and the two-character suffix
// (unless "00"), the bytes behind zeroed up to 35.
void DefaultIdentifierFrom(const char* name, const char* suffix, char* target);
