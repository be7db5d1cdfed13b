// Names of the report and documentation files of a process, derived from the process file name
// inside an organisation folder. Internal to subsystem 13.
#pragma once

#include <string>
#include <vector>

// folder + prefix + the process file name from its fourth character; empty when there is no folder
// or the process file name is not a bare file name of more than three characters.
std::string ProcessSideFilePath(const std::string& folder, const char* processFileName, const char* prefix);
// The same path with its last three characters replaced by "TXT".
std::string TextCompanionPath(const std::string& path);

int ProcessSideFileExistsIn(const std::string& folder, const char* processFileName, int kind);
std::vector<std::string> ProcessSideFilePathsIn(const std::string& folder, const char* processFileName, int kind);
int RemoveProcessSideFilesIn(const std::string& folder, const char* processFileName, int kind);
