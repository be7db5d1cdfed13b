// The font locale stamp "Fonts424.bin" and the reset of the font table it guards: two bytes, 1 and
// the low byte of the system default locale id. When the stamp is missing or names another locale
// the stamp is rewritten and every font of the font table (table 43) is reset to a default, so the
// fonts are reset once per change of the system locale.
//
// The stamp lives beside the view file in use (the user's own copy, see ViewFilePath), whose font
// table it guards; when that folder is not writable, in the per-user settings folder, so that a
// rewritten stamp is found again at the next start.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kFontStampFileName = "Fonts424.bin";
constexpr int32_t kFontTable = 43;

// The stamp's full path.
std::string FontStampPath();
// Puts the stamp into this folder instead (tests); empty restores the rule above.
void SetFontStampFolder(const std::string& folder);

// 0 when the stamp matches the system locale; 1 when it did not (it has been rewritten).
int32_t CheckFontLocaleStamp();
// Resets the LOGFONT of every font record to the default GUI font, 24 high and 10 wide (Arial under
// code page 1252), and writes the table back; 0, or the answer of the box "Failed to save fonts
// data" when the write-back fails.
int32_t ResetFontTable();
