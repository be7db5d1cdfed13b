// Finds in C++ sources every catalogue message number that the code can show: the number argument
// of the message-box routines, of the host-client requests and of the help-bar routines. A number
// is followed through named constants (enumerators too), local variables, conditional expressions,
// casts and sums, and through the parameters of routines that pass it on: such a routine is followed
// in turn, across files unless it is file-local (anonymous namespace, static, lambda).
//
// An argument read from data at run time (a request block, a table of windows) has no number in the
// code; it is listed apart. Its number is chosen where the data is written, and that call is one of
// the routines followed here (the host-client requests, the hover-tip registration).
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace catalogue_calls {

struct SourceFile {
    std::string path;  // as reported
    std::string text;
};

// One number that a call can show. Help ids are already raised to their catalogue number.
struct NumberUse {
    int32_t number;
    std::string file;
    int line;
    std::string routine;
};

// A number argument whose value the code does not fix.
struct RunTimeArgument {
    std::string file;
    int line;
    std::string routine;
    std::string expression;
};

struct CallScan {
    std::vector<NumberUse> uses;
    std::vector<RunTimeArgument> runTime;
    std::vector<std::string> routines;  // every routine followed, those that pass a number on included
};

CallScan ScanCatalogueCalls(const std::vector<SourceFile>& files);

// The C++ sources (.cpp, .cc, .h, .hpp) under root, in path order, without "tests" folders, hidden
// folders and build trees (folders that hold a CMakeCache.txt). Paths are relative to root.
std::vector<SourceFile> ReadSourceTree(const std::filesystem::path& root);

// The numbers that need a catalogue text: every use but 1000 (no message), and 80 besides 0, since
// message 0 with status 13 shows message 80.
std::set<int32_t> RequiredNumbers(const CallScan& scan);

}  // namespace catalogue_calls
