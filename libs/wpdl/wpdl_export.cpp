// The WPDL export entry: names the file after the current process (its work path with "txt" in
// place of the last three characters), loads the model through the host, writes it into a file that
// replaces the old one only when complete, and opens it in the desktop's text viewer.
#include "libs/wpdl/wpdl.h"

#include "libs/wpdl/wpdl_loader.h"
#include "libs/wpdl/wpdl_output.h"
#include "libs/wpdl/wpdl_text.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <string>

namespace {

constexpr char kCannotCreateText[] = "Can't Create file";
constexpr char kErrorCaption[] = "Error";
constexpr DWORD kDiskFull = 112;

// The work path of the current process with "txt" as its last three characters; empty without one.
std::string WpdlOutputPath(HWND host) {
    std::string path;
    LibraryHost().setHostWindow(host);
    LibraryHost().workFilePaths(host, 1, nullptr, nullptr, &path);
    if (path.empty()) return path;
    path.replace(path.size() >= 3 ? path.size() - 3 : 0, std::string::npos, "txt");
    return path;
}

std::string WriteFailureText(const std::string& path, DWORD error) {
    const std::string file = NativePathText(path);
    const std::string cause = error == kDiskFull ? "there is not enough space on the disk"
                                                 : "the file could not be written (error " + std::to_string(error) + ")";
    return "The WPDL file " + file + " was not written: " + cause + ". The file as it was before is unchanged.";
}

std::string LeftOutText(const std::vector<std::string>& names) {
    std::string text = "These sub-processes could not be opened and are left out of the WPDL file:";
    for (const std::string& name : names) text += "\n" + name;
    return text;
}

}  // namespace

extern "C" void _CreateWFMC(HWND host) {
    CPdlLoadContext context;
    const std::string path = WpdlOutputPath(host);
    WpdlOutputFile out;
    if (path.empty() || !out.open(path)) {
        MessageBoxA(GetFocus(), kCannotCreateText, kErrorCaption, MB_OK);
        return;
    }
    std::unique_ptr<CPdlModel> model = BuildWpdlModel(context, host);
    model->created = out.createdTime();
    WriteWpdlHeader(out);
    model->Write(out);
    model.reset();
    if (!out.commit()) {
        MessageBoxA(GetFocus(), WriteFailureText(path, out.error()).c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (!context.leftOut.empty())
        MessageBoxA(GetFocus(), LeftOutText(context.leftOut).c_str(), kErrorCaption, MB_OK | MB_ICONWARNING);
    // The path is one argument of the viewer: no shell sees it.
    ShellExecuteA(GetFocus(), "open", path.c_str(), nullptr, nullptr, SW_SHOW);
}
