// The command line in the program's code page (command_line.h).
#include "platform/win32/command_line.h"

#include "platform/win32/strings.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToCodePage(argv[i] ? argv[i] : ""));
    return arguments;
}

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (const std::string& argument : CommandLineArguments(argc, argv)) {
        if (!line.empty()) line += ' ';
        line += argument.find(' ') != std::string::npos ? "\"" + argument + "\"" : argument;
    }
    return line;
}
