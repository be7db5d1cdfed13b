// Build-time generator of the currency catalogue beside the programs:
// currencies_generator --currencies FILE --locales FILE. Each file is written to a temporary name
// and renamed, so a failed run leaves no half file.
#include "tools/common/output_file.h"
#include "tools/currencies/currencies_builder.h"

#include <cstdio>
#include <string>

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "currencies_generator: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string currencies_path, locales_path;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--currencies") currencies_path = argv[i + 1];
        else if (option == "--locales") locales_path = argv[i + 1];
        else return Fail("unknown option " + option);
    }
    if (currencies_path.empty() || locales_path.empty() || argc % 2 == 0)
        return Fail("usage: currencies_generator --currencies FILE --locales FILE");

    std::vector<uint8_t> file;
    std::string error;
    if (currencies::BuildCurrencyFile(currencies::Catalogue(), file, error) != 0) return Fail(error);
    const std::string text = currencies::BuildLocaleListText(currencies::Catalogue());
    if (tools::WriteOutputFile(locales_path, std::vector<uint8_t>(text.begin(), text.end()), error) != 0) return Fail(error);
    if (tools::WriteOutputFile(currencies_path, file, error) != 0) return Fail(error);
    return 0;
}
