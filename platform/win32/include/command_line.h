// A program's command line as the program reads it. The system hands the arguments over in UTF-8;
// the program works in its code page, as every text of it is (see strings.h).
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, each in the active code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// The same arguments joined by blanks, an argument holding a blank in double quotes.
std::string JoinCommandLine(int argc, char** argv);
// Whether the command line is only the switch of a start for embedding or automation ("/Embedding",
// "-Automation", in any case, blanks around it aside): a program so started shows no splash window.
bool IsServerStartCommandLine(const std::string& commandLine);
