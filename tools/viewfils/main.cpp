// Build-time generator of the view file: viewfils_generator --out FILE. Writes a temporary file
// beside the target and renames it, so a failed run leaves no half file.
#include "shared/records/table_catalogue.h"
#include "tools/viewfils/viewfils_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "viewfils_generator: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") return Fail("usage: viewfils_generator --out FILE");
    const std::string out_path = argv[2];

    std::vector<uint8_t> file;
    std::string error;
    if (viewfils::BuildViewFile(records::all_tables(), file, error) != 0) return Fail(error);

    const std::string temp_path = out_path + ".tmp";
    {
        std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp_path, ignored);
            return Fail("cannot write " + temp_path);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp_path, out_path, ec);
    if (ec) return Fail("cannot replace " + out_path + ": " + ec.message());
    return 0;
}
