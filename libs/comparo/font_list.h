// The library-wide list of at most ten font families kept by G_LoadFonts.
#pragma once

#include "platform/win32/gdi_types.h"

#include <cstdint>

constexpr int32_t kMaxKeptFonts = 10;

// Empties the list.
void ClearFontList();
// Adds a family reported by the enumeration unless the list is full; returns the number kept.
int32_t KeepFontFamily(const LOGFONTA& font);
