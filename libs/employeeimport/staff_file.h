// The employee text file: an optional code-page line, a header line, then one employee per line
// with its fields separated by tabs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum StaffFileStatus : int32_t {
    kStaffFileRead = 0,
    kStaffOtherCodePage = 1,
    kStaffNoHeader = 2,
    kStaffControlByte = 3,
};

struct StaffFile {
    int32_t status = kStaffFileRead;
    // The line of the file (counted from 1) where reading stopped at a control byte.
    int32_t stoppedAtLine = 0;
    // The employee lines after the header, each split at its tabs and trimmed.
    std::vector<std::vector<std::string>> lines;
};

// Reads the whole file. A last line without a line break counts; a control byte other than tab,
// carriage return and line feed stops the reading and refuses the file.
StaffFile ReadStaffFile(const std::string& content, int32_t organisationCodePage);

// The field of a line, empty when the line is shorter.
const std::string& StaffField(const std::vector<std::string>& line, size_t field);
// Phone parts (fields 9, 10, 11) joined: a non-empty first or second part always adds its "-".
std::string JoinedPhone(const std::string& first, const std::string& second, const std::string& third);
