#include "workbook_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace {

// Copies `written` into the checks' folder as <name><extension> and gives the stream of <name>.expect,
// or none when the folder is not named (*kept true) or the copy failed (*kept false).
std::optional<std::ofstream> KeepForCheck(const std::string& written, const std::string& name, const char* extension,
                                          bool* kept) {
    const char* folder = std::getenv("PROCYRA_WORKBOOK_CHECKS");
    *kept = folder == nullptr || *folder == '\0';
    if (*kept) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = std::filesystem::path(folder) / (name + extension);
    std::filesystem::copy_file(written, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return std::nullopt;
    return std::ofstream(std::filesystem::path(folder) / (name + ".expect"), std::ios::binary | std::ios::trunc);
}

}  // namespace

bool KeepWorkbookForCheck(const std::string& written, const std::string& name,
                          const std::vector<WorkbookCellCheck>& cells) {
    bool kept = false;
    std::optional<std::ofstream> expect = KeepForCheck(written, name, ".xlsx", &kept);
    if (!expect) return kept;
    for (const WorkbookCellCheck& c : cells) *expect << c.cell << '\t' << c.kind << '\t' << c.value << '\n';
    return static_cast<bool>(expect->flush());
}

bool KeepRtfDocumentForCheck(const std::string& written, const std::string& name, const std::vector<std::string>& texts) {
    bool kept = false;
    std::optional<std::ofstream> expect = KeepForCheck(written, name, ".rtf", &kept);
    if (!expect) return kept;
    for (const std::string& text : texts) *expect << text << '\n';
    return static_cast<bool>(expect->flush());
}
