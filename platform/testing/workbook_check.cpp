#include "workbook_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// An expectation is one line of three fields separated by tabs: breaks, tabs and backslashes of a
// value are written as \n, \r, \t and \\.
std::string EscapedValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

// Copies `written` as `fileName` into the folder named by `variable`; `folder` is left empty when
// the variable names none (nothing is kept then). False when the copy could not be made.
bool CopyIntoCheckFolder(const char* variable, const std::string& written, const std::string& fileName,
                         std::filesystem::path* folder) {
    const char* named = std::getenv(variable);
    if (named == nullptr || *named == '\0') return true;
    *folder = named;
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    std::filesystem::copy_file(written, *folder / fileName, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

}  // namespace

bool KeepWorkbookForCheck(const std::string& written, const std::string& name,
                          const std::vector<WorkbookCellCheck>& cells) {
    std::filesystem::path folder;
    if (!CopyIntoCheckFolder("PROCYRA_WORKBOOK_CHECKS", written, name + ".xlsx", &folder)) return false;
    if (folder.empty()) return true;
    std::ofstream expect(folder / (name + ".expect"), std::ios::binary | std::ios::trunc);
    for (const WorkbookCellCheck& c : cells) expect << c.cell << '\t' << c.kind << '\t' << EscapedValue(c.value) << '\n';
    return static_cast<bool>(expect.flush());
}

bool KeepDocumentForCheck(const std::string& written, const std::string& name) {
    std::filesystem::path folder;
    return CopyIntoCheckFolder("PROCYRA_DOCUMENT_CHECKS", written, name + ".rtf", &folder);
}
