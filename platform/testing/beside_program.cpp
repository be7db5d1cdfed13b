#include "platform/testing/beside_program.h"

#include <filesystem>

std::string BesideTestProgram(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}
