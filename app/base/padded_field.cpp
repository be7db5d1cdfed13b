// TrimPaddedField: the right-trim of padded fields (process names and the like).
#include "app/base/padded_field.h"

#include <cstring>

void TrimPaddedField(char* text, int width) {
    if (!text || width <= 0) return;
    const size_t end = static_cast<size_t>(width - 1);
    text[end] = '\0';
    const size_t length = strnlen(text, end);
    std::memset(text + length, 0, end - length);
    for (size_t i = end; i >= 1; --i) {
        if (text[i] != ' ' && text[i] != '\0') break;
        text[i] = '\0';
    }
}
