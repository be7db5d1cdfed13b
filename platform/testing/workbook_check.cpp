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

}  // namespace

bool KeepWorkbookForCheck(const std::string& written, const std::string& name,
                          const std::vector<WorkbookCellCheck>& cells) {
    const char* folder = std::getenv("PROCYRA_WORKBOOK_CHECKS");
    if (folder == nullptr || *folder == '\0') return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = std::filesystem::path(folder) / (name + ".xlsx");
    std::filesystem::copy_file(written, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return false;
    std::ofstream expect(std::filesystem::path(folder) / (name + ".expect"), std::ios::binary | std::ios::trunc);
    for (const WorkbookCellCheck& c : cells) expect << c.cell << '\t' << c.kind << '\t' << EscapedValue(c.value) << '\n';
    return static_cast<bool>(expect.flush());
}

bool KeepDocumentForCheck(const std::string& written, const std::string& name) {
    const char* folder = std::getenv("PROCYRA_DOCUMENT_CHECKS");
    if (folder == nullptr || *folder == '\0') return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(written, std::filesystem::path(folder) / (name + ".rtf"),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}
