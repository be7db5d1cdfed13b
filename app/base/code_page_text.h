// Text services for double-byte code pages and East Asian input: whether a byte stands as a
// character of its own, and the conversion of full-width symbols, letters and digits to their
// single-byte forms before formulas and condition expressions are parsed. Texts are in the active
// ANSI code page.
#pragma once

#include "platform/win32/types.h"

// 1 when the byte at position n starts a character and is not a lead byte, else 0. Positions beyond
// the text's terminator give 0.
int IsDbcsBoundary(const char* text, int n);
// Converts, in place, the ideographic space to a blank and the full-width forms of ! " & ( ) * + , .
// / : < = > [ ] | and of the digits and Latin letters to ASCII. `size` is the buffer's size in bytes.
void NormalizeFullWidthSymbols(char* text, int size);
// Whether input goes right to left: both the system locale and the active keyboard layout are
// Arabic or Hebrew. The window is not consulted.
bool IsRightToLeftInput(HWND window);
// Whether `b` is a lead byte of a double-byte character in the active code page.
bool IsLeadByteOfActivePage(unsigned char b);
