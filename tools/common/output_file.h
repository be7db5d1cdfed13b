// Writing a generated file: to a temporary name first and renamed over the target, so a failed
// build step never leaves a half-written file beside the programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace tools {

// 0 written; 1 with `error` set.
inline int WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    const std::string temp_path = path + ".tmp";
    {
        std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp_path, ignored);
            error = "cannot write " + temp_path;
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp_path, path, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        return 1;
    }
    return 0;
}

}  // namespace tools
