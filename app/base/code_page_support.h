// Whether the system's ANSI code page is one the program supports for creating and importing
// organisations: the East Asian double-byte pages, Western European, Hebrew and Arabic.
#pragma once

#include <cstdint>

// Whether the system's default language writes right to left (Arabic or Hebrew): titles and
// window-list entries are then cut and marked for it.
bool IsRightToLeftSystem();
// The mark that ends those titles and entries (a character of the Hebrew and Arabic code pages).
constexpr char kRightToLeftMark = '\xFE';

// 1 when GetACP() is 932, 936, 949, 950, 1252, 1255 or 1256, else 0.
int32_t IsSupportedCodePage();

// The refusal of commands that need a supported code page, shown in the product's error box.
constexpr const char* kUnsupportedLocaleText =
    "You cannot create a new organization.\nThe current system locale is not supported by Norvik Velmora Kestrelle.";
