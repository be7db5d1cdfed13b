#include "workbook_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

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
    for (const WorkbookCellCheck& c : cells) expect << c.cell << '\t' << c.kind << '\t' << c.value << '\n';
    return static_cast<bool>(expect.flush());
}
