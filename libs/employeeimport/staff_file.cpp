// Reading the employee text file.
#include "libs/employeeimport/staff_file.h"

#include "platform/win32/dbcs.h"
#include "shared/hostclient/code_page_line.h"

#include <cctype>

namespace {

// Text made up of blanks alone comes back empty. The casts matter because std::isspace must not be
// given a negative char.
std::string TrimmedField(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// Empty fields are kept so that later fields hold their positions: "a", tab, tab, "b" gives three
// fields, the middle one empty. A trailing tab adds an empty last field.
std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(TrimmedField(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

}  // namespace

const std::string& StaffField(const std::vector<std::string>& line, size_t field) {
    // Static, so the reference returned for a short line stays valid after the call.
    static const std::string none;
    return field < line.size() ? line[field] : none;
}

// "555", "", "1234" gives "555-1234", and "555" with two empty parts gives "555-".
std::string JoinedPhone(const std::string& first, const std::string& second, const std::string& third) {
    std::string phone;
    if (!first.empty()) phone += first + "-";
    if (!second.empty()) phone += second + "-";
    return phone + third;
}

StaffFile ReadStaffFile(const std::string& content, int32_t organisationCodePage) {
    StaffFile file;
    size_t at = 0;
    int32_t lineNumber = 0;
    const size_t feed = content.find('\n');
    // The first line is tried as a code-page line only if its line feed comes early enough. When
    // it is not one, the position stays at 0 and the same line is read again below as ordinary
    // text.
    if (feed != std::string::npos && feed < kCodePageLineLimit) {
        if (const auto codePage = CodePageOfLine(content.substr(0, feed))) {
            if (!CodePageAccepted(*codePage, organisationCodePage)) {
                file.status = kStaffOtherCodePage;
                return file;
            }
            at = feed + 1;
            lineNumber = 1;
        }
    }
    bool header = false;
    while (at < content.size()) {
        // Blank lines and the code-page line count too, so the number reported for a control byte
        // matches the line in the file.
        ++lineNumber;
        std::string line;
        while (at < content.size()) {
            const auto byte = static_cast<uint8_t>(content[at++]);
            if (byte == '\n') break;
            if (byte == '\r') {
                // CR LF is taken as one break; otherwise the LF would start another, empty line
                // and put the numbering out.
                if (at < content.size() && content[at] == '\n') ++at;
                break;
            }
            if (byte == '\t' || byte >= 31) {
                line.push_back(static_cast<char>(byte));
                // The second byte of a double-byte character is taken along unchecked, so its
                // value is not mistaken for a control or separator byte at this point.
                if (byte >= 0x80 && IsDBCSLeadByte(byte) && at < content.size()) line.push_back(content[at++]);
                continue;
            }
            file.status = kStaffControlByte;
            file.stoppedAtLine = lineNumber;
            // Lines read before the bad byte are dropped, so a refused file carries no employees.
            file.lines.clear();
            return file;
        }
        // A line of tabs is not empty here: it can serve as the header, or become a line of empty
        // fields.
        if (line.empty()) continue;
        if (!header) {
            header = true;
            continue;
        }
        file.lines.push_back(SplitAtTabs(line));
    }
    if (!header) file.status = kStaffNoHeader;
    return file;
}
