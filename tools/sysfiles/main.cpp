// Build-time generator of the system data file: sysfiles_generator --messages FILE --out FILE.
// Writes a temporary file beside the target and renames it, so a failed run leaves no half file.
#include "shared/records/table_catalogue.h"
#include "tools/common/output_file.h"
#include "tools/sysfiles/message_source.h"
#include "tools/sysfiles/sysfiles_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "sysfiles_generator: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string messages_path, out_path;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--messages") messages_path = argv[i + 1];
        else if (option == "--out") out_path = argv[i + 1];
        else return Fail("unknown option " + option);
    }
    if (messages_path.empty() || out_path.empty() || argc % 2 == 0)
        return Fail("usage: sysfiles_generator --messages FILE --out FILE");

    std::ifstream in(messages_path, std::ios::binary);
    if (!in) return Fail("cannot read " + messages_path);
    std::ostringstream source;
    source << in.rdbuf();

    std::vector<sysfiles::CatalogueMessage> messages;
    std::string error;
    if (sysfiles::ParseMessageSource(source.str(), messages, error) != 0) return Fail(messages_path + ": " + error);

    std::vector<uint8_t> file;
    if (sysfiles::BuildSysfiles(records::all_tables(), messages, file, error) != 0) return Fail(error);

    if (tools::WriteOutputFile(out_path, file, error) != 0) return Fail(error);
    return 0;
}
