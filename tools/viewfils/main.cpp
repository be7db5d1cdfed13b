// Build-time generator of the view file: viewfils_generator --out FILE. Writes a temporary file
// beside the target and renames it, so a failed run leaves no half file.
#include "shared/records/table_catalogue.h"
#include "tools/common/output_file.h"
#include "tools/viewfils/viewfils_builder.h"

#include <cstdio>
#include <string>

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

    if (tools::WriteOutputFile(out_path, file, error) != 0) return Fail(error);
    return 0;
}
