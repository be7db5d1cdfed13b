// Writes the new organisation of an import: the organisation's records from the import model, the
// phi and classification records every imported organisation carries, and the organisation folder.
// The folder is built as a staging folder beside the target and renamed into place only when every
// file is whole; on any failure the staging folder is removed, so the target never exists half
// written.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <string>

class ImportModel;

enum class BuildResult { Written = 0, FolderExists = 1, FolderNotCreated = 2, NoSystemFile = 3, WriteFailed = 4 };

struct BuildOptions {
    std::string sysFilesPath;  // empty: "sysfiles.dat" beside the program
    HWND owner = 0;
    int32_t codePage = 0;  // 0: the system's code page
    // Called with the path of every file just before it is written, in the order written (tests
    // put an obstacle there to make that write fail).
    std::function<void(const std::string& path)> beforeFileWrite;
};

// The folder an import into the chosen ".org" file makes (Work/Sales.org: Work/Sales), as this
// system writes paths.
std::string ImportedOrganisationFolder(const std::string& orgPath);

// The model's processes are written as process files into the folder, and the model keeps the ids
// and counters they drew. `orgPath` is the chosen ".org" file: Work/Sales.org gives Work/Sales/Sales.org.
BuildResult BuildOrganisation(ImportModel& model, const std::string& orgPath, const BuildOptions& options);
