// Export To Monitor: the open organisation written as XML for the workflow monitor by the outside
// Java exporter ("xmlexport.jar" beside the program), run with an argument list so that no path,
// whatever blanks or quotes it holds, is read as a command.
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kExporterJar = "xmlexport.jar";
constexpr const char* kJavaMissing =
    "Javaw.exe does not exist or could not be located. You may need to install Java JDK.";

// Holds a runner that takes the place of starting the exporter; null means that RunAndWait is
// used.
struct MonitorExportHooks {
    MonitorExporterRunner runner = nullptr;
};
MonitorExportHooks& ExportHooks() {
    static MonitorExportHooks hooks;
    return hooks;
}

// The Java run time: javaw (or java) found on PATH, else "" .
std::string FindJavaOnPath() {
    // The name is the outer loop, so a javaw in a late folder wins over a java in an early one.
    for (const char* name : {"javaw", "java"}) {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "";
        size_t start = 0;
        while (start <= folders.size()) {
            const size_t end = folders.find(':', start);
            const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Moves past the end after the last folder, which ends the loop. For /a::/b the starts
            // are 0, 3 and 4, and the empty entry at 3 is skipped.
            start = end == std::string::npos ? folders.size() + 1 : end + 1;
            if (folder.empty()) continue;
            const std::string candidate = folder + "/" + name;
            struct stat s {};
            // Asks for a regular file with the owner's execute bit, so a folder or a plain data
            // file of that name does not count.
            if (stat(candidate.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & S_IXUSR)) return candidate;
        }
    }
    return {};
}

// Used both to enable the dialog's OK button and to fetch the final path, so a folder that could
// be confirmed is judged by the same test afterwards.
std::string JavaInFolder(const std::string& folder) {
    for (const char* name : {"javaw.exe", "javaw", "java"}) {
        const std::string candidate = MapWindowsPath(folder + "/" + name);
        struct stat s {};
        if (stat(candidate.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & S_IXUSR)) return candidate;
    }
    return {};
}

int CALLBACK LocateJavaCallback(HWND window, UINT message, LPARAM lParam, LPARAM) {
    if (message == BFFM_INITIALIZED) {
        char current[MAX_PATH + 1] = {};
        GetCurrentDirectoryA(MAX_PATH, current);
        // TRUE says that the selection is passed as a path string and not as an item list.
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(current));
        ShowErrorBox(window, "Could not locate Java Run-Time. Please select the folder containing \"Javaw.exe\"", 0,
                     MB_OK | MB_ICONWARNING);
    } else if (message == BFFM_SELCHANGED) {
        char folder[MAX_PATH + 1] = {};
        // Shell folders without a place in the file system have no path, so they keep OK disabled.
        const bool found = SHGetPathFromIDListA(static_cast<LPCITEMIDLIST>(lParam), folder) &&
                           !JavaInFolder(folder).empty();
        SendMessageA(window, BFFM_ENABLEOK, 0, found ? 1 : 0);
    }
    return 0;
}

// Returns an empty string if the user cancels or the chosen folder yields no path or no Java
// program.
std::string LocateJava(HWND owner) {
    BROWSEINFOA bi;
    bi.hwndOwner = owner;
    bi.lpszTitle = "Locate the Javaw.exe";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = LocateJavaCallback;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
    if (!chosen) return {};
    char folder[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListA(chosen, folder);
    // The item list belongs to the caller and must be freed, whether or not a path came out of it.
    ILFree(chosen);
    return ok ? JavaInFolder(folder) : std::string();
}

// Starts the exporter and waits for its end, dispatching the thread's messages meanwhile.
void RunAndWait(const std::vector<std::string>& argv, const std::string& folder) {
    HANDLE process = SpawnProcess(argv, folder);
    if (!process) return;
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
        // The short sleep keeps the wait from taking up a processor; at most one message is then
        // handled in each round.
        Sleep(10);
        MSG msg;
        if (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CloseHandle(process);
}

bool AskMonitorTarget(HWND owner, std::string* path) {
    // Serves as the initial pattern and receives the chosen path. The extra character leaves room
    // for the terminator beyond the MAX_PATH given to the dialog.
    char file[MAX_PATH + 1] = "*.xml";
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrTitle = "Export To Monitor";
    ofn.lpstrFilter = "XML Files (*.xml)\0*.xml\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = "xml";
    ofn.Flags = OFN_HIDEREADONLY;
    // On cancel or an empty name the caller's path stays untouched.
    if (!GetSaveFileNameA(&ofn) || file[0] == 0) return false;
    *path = file;
    return true;
}

}  // namespace

// Returns the runner set before, so that a caller can put it back; null brings back the real start
// of the exporter.
MonitorExporterRunner SetMonitorExporterRunner(MonitorExporterRunner runner) {
    const MonitorExporterRunner previous = ExportHooks().runner;
    ExportHooks().runner = runner;
    return previous;
}

// Each path is an element of its own and needs no quoting. The jar name is appended directly, so
// the program folder must end with a separator.
std::vector<std::string> MonitorExporterArguments(const std::string& java, const std::string& programFolder,
                                                  const std::string& organisationPath, const std::string& target) {
    return {java, "-jar", programFolder + kExporterJar, "-zelt", organisationPath, target};
}

void ExportToMonitor(HINSTANCE, HWND owner) {
    std::string target;
    if (!AskMonitorTarget(owner, &target)) return;
    const std::string programFolder = ProgramFolder();
    const OrganisationState& org = Organisation();
    const std::string organisationPath = MapWindowsPath(org.folder + org.fileName);
    const std::string targetPath = MapWindowsPath(target);
    // RunAndWait goes on dispatching messages, so the owner is disabled to keep the user from
    // starting a second export meanwhile. From here the code must reach the matching enable below,
    // which is why a missing Java does not return early.
    EnableWindow(owner, FALSE);
    std::string java = FindJavaOnPath();
    if (java.empty()) java = LocateJava(owner);
    if (java.empty()) {
        ShowErrorBox(owner, kJavaMissing, 0, MB_OK | MB_ICONWARNING);
    } else {
        const std::vector<std::string> argv = MonitorExporterArguments(java, programFolder, organisationPath, targetPath);
        if (ExportHooks().runner) ExportHooks().runner(argv, programFolder);
        else RunAndWait(argv, programFolder);
    }
    EnableWindow(owner, TRUE);
    // Comes after the enable, since a disabled window takes no input.
    if (owner) SetForegroundWindow(owner);
    struct stat s {};
    // The exporter's exit code is not passed on, so a target file with content is what decides
    // whether it is opened.
    if (stat(targetPath.c_str(), &s) == 0 && S_ISREG(s.st_mode) && s.st_size > 0) OpenDocumentA(owner, targetPath.c_str());
}
