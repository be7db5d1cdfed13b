// A stand-in for the transformer in the modeller's tests: it writes its arguments, one a line, to
// the file $CLASSORA_FAKE_LOG, then copies the input file to the output file and ends with 0, or
// ends with $CLASSORA_FAKE_EXIT without copying when that names another code.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("CLASSORA_FAKE_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    }
    const char* exitText = std::getenv("CLASSORA_FAKE_EXIT");
    const int exitCode = exitText ? std::atoi(exitText) : 0;
    if (exitCode != 0) return exitCode;
    if (argc != 5) return 3;
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) return 3;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(argv[4], std::ios::binary) << content;
    return 0;
}
