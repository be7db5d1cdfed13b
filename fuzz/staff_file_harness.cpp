// The employee file reader under the fuzzer.
#include "fuzz/staff_file_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/employeeimport/staff_file.h"

#include <cctype>

// Hands the input to ReadStaffFile as one string in memory and branches on the status it gives: a
// refusal has to come with an empty line list, and a file that was read is walked field by field.
int RunStaffFileInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const StaffFile file = ReadStaffFile(content, 850);
    if (file.status != kStaffFileRead) {
        FuzzRequire(file.lines.empty(), "a refused file gives no lines");
        FuzzRequire(file.status != kStaffControlByte || file.stoppedAtLine >= 1, "a stop names its line");
        return 1;
    }
    for (const auto& line : file.lines) {
        FuzzRequire(!line.empty(), "a line has a field");
        for (const std::string& field : line) {
            FuzzRequire(field.find('\t') == std::string::npos, "fields are split at every tab");
            // The empty test comes first because front() needs a character, and two tabs in a row
            // may give an empty field. The cast keeps bytes above 127 from reaching isspace as
            // negative numbers.
            FuzzRequire(field.empty() || !std::isspace(static_cast<unsigned char>(field.front())), "fields are trimmed");
        }
    }
    return 0;
}

std::vector<std::pair<std::string, std::string>> StaffFileSeeds() {
    return {
        {"two-employees",
         "CODEPAGE 1252\r\nId\tUser\tPassword\r\n1\tann\t\tann@x\tSales\tClerk\tSmith\t\tAnn\t0711\t\t123\r\n"
         "2\tbob\tsecret\t\tDepot\tBuyer\r\n"},
        {"no-line-break-at-the-end", "head\nx\tann"},
    };
}
