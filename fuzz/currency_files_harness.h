// The harness of the currency and locale files beside the program, "Currencies.dat" and "LCID.dat":
// the input is the locale list's text up to its first zero byte and the currency file after it (no
// zero byte: no currency file). The files are read as the program reads them at start-up (the check
// of the installed locales, the list of locale currencies, a record by locale) and the currency file
// is rebuilt: a rebuild refused leaves the file as it was; one that writes leaves a file that reads
// whole and that a second rebuild leaves unchanged. Seeds are the files the build writes and one
// the rebuild writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 always; a broken property aborts. `folder` (with a trailing separator) takes the two files.
int RunCurrencyFilesInput(const std::string& folder, const uint8_t* data, size_t size);
// Named inputs (locale list, zero byte, currency file).
// The harness's entry: the input's two files in the harness's work folder, after the set-up.
int RunCurrencyFilesFuzzInput(const uint8_t* data, size_t size);
std::vector<std::pair<std::string, std::string>> CurrencyFilesSeeds(const std::string& folder);
