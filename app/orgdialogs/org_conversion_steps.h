// Steps of the conversion of an old organisation that meet the user and the system data file: the
// code page the converted organisation is read in, and the first currency of "sysfiles.dat".
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The code page to record for a converted organisation: 1252 on a 1252 system or one the program
// does not support; on another supported system, the system's page or 1252 as the user chooses in
// dialog 149 "Select Locale of the Converted Organization" shown over `owner`.
int32_t ChooseConvertedCodePage(HWND owner);
// Renames the first record of the currency table (entry of table 5) of the system data file at
// `path` "US Dollar(United States) - English", locale 1033, and sets the entry's record size to 69;
// the file is replaced whole. 0, or 1 when the file cannot be read or written, has no such entry, or
// its header points outside the file (the file is then unchanged).
int32_t RenameFirstSysFilesCurrency(const std::string& path);
// The system data file the record server reads.
std::string SystemDataFilePath();
