// The command line in the program's code page (command_line.h).
#include "platform/win32/command_line.h"

#include "kernel/files_internal.h"

#include "platform/win32/strings.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToCodePage(argv[i] ? argv[i] : ""));
    return arguments;
}

bool IsServerStartCommandLine(const std::string& commandLine) {
    const size_t first = commandLine.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::string line = commandLine.substr(first, commandLine.find_last_not_of(" \t") + 1 - first);
    if (line.size() < 2 || (line[0] != '/' && line[0] != '-')) return false;
    return win32::EqualsNoCase(line.substr(1), "Embedding") || win32::EqualsNoCase(line.substr(1), "Automation");
}

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (const std::string& argument : CommandLineArguments(argc, argv)) {
        if (!line.empty()) line += ' ';
        line += argument.find(' ') != std::string::npos ? "\"" + argument + "\"" : argument;
    }
    return line;
}
