// The locale a stored code page stands for, as the organisation files and the model files name it
// when a document's code page is not the system's.
#pragma once

#include <cstdint>

// "Japanese", "Latin Locale - US, Western Europe -" and the other five; null for any other code page.
const char* CodePageLocaleName(int32_t codePage);
