// GetOpenFileName and GetSaveFileName: the request is built from OPENFILENAME (filters, the name or
// pattern proposed, the folder: the proposed name's folder, else lpstrInitialDir, else the folder of
// the program's last accepted answer, kept in the registry across runs, else the current one), the
// presenter answers, and the answer is checked as the flags ask (missing folder or file,
// create and overwrite prompts through message boxes); a refused answer asks the presenter again.
// The accepted path goes back in Windows form with its offsets, filter index and flags.
#include "comdlg/common_dialogs_internal.h"

#include "kernel/files_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Anything but a folder: what the prompts call an existing file.
bool isFileNotFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The extension of a file name without its dot ("" when it has none).
std::string extensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Where each program's file dialogs were last answered: a value per program file name.
constexpr const char* kLastFolderKey = "Software\\FileDialogs\\LastFolder";

std::string programName() {
    char path[1024] = {};
    GetModuleFileNameA(0, path, sizeof path);
    return NameOf(MapWindowsPath(path));
}

std::string lastFolder() {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kLastFolderKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    char folder[4096] = {};
    DWORD size = sizeof folder - 1, type = 0;
    const std::string name = programName();
    const bool read = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) ==
                          ERROR_SUCCESS && type == REG_SZ;
    RegCloseKey(key);
    return read ? std::string(folder) : std::string();
}

void rememberFolder(const std::string& folder) {
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kLastFolderKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::string name = programName();
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
}

FileDialogRequest buildRequest(const OPENFILENAMEA& ofn, bool save) {
    FileDialogRequest r;
    r.owner = ofn.hwndOwner;
    r.save = save;
    r.title = ofn.lpstrTitle ? ofn.lpstrTitle : (save ? "Save As" : "Open");
    r.filters = ParseFileFilters(ofn.lpstrFilter);
    if (!r.filters.empty() && ofn.nFilterIndex > 0)
        r.filterIndex = std::min<int>(static_cast<int>(ofn.nFilterIndex) - 1, static_cast<int>(r.filters.size()) - 1);
    r.defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
    r.flags = ofn.Flags;

    std::string proposed(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
    std::string folder;
    size_t slash = proposed.find_last_of("\\/");
    if (slash != std::string::npos) {
        folder = MapWindowsPath(proposed.substr(0, slash + 1));
        proposed = proposed.substr(slash + 1);
    }
    if (folder.empty() || !IsFolder(folder))
        folder = ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? MapWindowsPath(ofn.lpstrInitialDir) : lastFolder();
    if (folder.empty() || !IsFolder(folder)) folder = ".";
    r.folder = AbsolutePath(folder);
    r.fileName = proposed;
    return r;
}

// Checks an answer against the flags; false (after telling the user) when the dialog must ask again.
bool acceptable(const OPENFILENAMEA& ofn, const FileDialogRequest& r, const std::string& path) {
    // Message texts are in the program's code page; the path is the file system's, shown as it is.
    const std::string name = Utf8ToCodePage(NameOf(path));
    const char* caption = r.title.c_str();
    DWORD flags = ofn.Flags;
    if (flags & OFN_NOVALIDATE) return true;
    bool pathMustExist = (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;
    if (pathMustExist && !IsFolder(FolderOf(path))) {
        std::string text = Utf8ToCodePage(path) + "\nThe folder does not exist.\nCheck the path and try again.";
        MessageBoxA(ofn.hwndOwner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (IsFolder(path)) return false;
    bool exists = isFileNotFolder(path);
    if (!r.save && (flags & OFN_FILEMUSTEXIST) && !exists) {
        std::string text = name + "\nThe file was not found.\nCheck the file name and try again.";
        MessageBoxA(ofn.hwndOwner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if ((flags & OFN_CREATEPROMPT) && !exists) {
        std::string text = name + "\nThe file does not exist.\nDo you want to create it?";
        if (MessageBoxA(ofn.hwndOwner, text.c_str(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    }
    if (r.save && (flags & OFN_OVERWRITEPROMPT) && exists) {
        std::string text = name + " already exists.\nDo you want to replace it?";
        if (MessageBoxA(ofn.hwndOwner, text.c_str(), caption, MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    }
    return true;
}

// Writes the accepted path back; false (FNERR_BUFFERTOOSMALL) when lpstrFile is too small.
bool writeBack(OPENFILENAMEA* ofn, const FileDialogRequest& r, const FileDialogAnswer& answer, const std::string& path) {
    std::string windows = ToWindowsForm(path);
    if (windows.size() + 1 > ofn->nMaxFile) {
        SetCommonDialogError(FNERR_BUFFERTOOSMALL);
        // The first two bytes tell the size needed, terminator included.
        if (ofn->nMaxFile >= 2) {
            auto needed = static_cast<WORD>(std::min<size_t>(windows.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
        }
        return false;
    }
    std::memcpy(ofn->lpstrFile, windows.c_str(), windows.size() + 1);
    size_t nameAt = windows.rfind('\\');
    nameAt = nameAt == std::string::npos ? 0 : nameAt + 1;
    std::string name = windows.substr(nameAt);
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        ofn->nFileExtension = static_cast<WORD>(windows.size());
    else if (dot + 1 == name.size())
        ofn->nFileExtension = 0;
    else
        ofn->nFileExtension = static_cast<WORD>(nameAt + dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) CopyTextOut(name, ofn->lpstrFileTitle, ofn->nMaxFileTitle);
    if (!r.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>((answer.filterIndex >= 0 ? answer.filterIndex : r.filterIndex) + 1);
    if (!(ofn->Flags & OFN_HIDEREADONLY)) {
        if (answer.readOnly)
            ofn->Flags |= OFN_READONLY;
        else
            ofn->Flags &= ~OFN_READONLY;
    }
    std::string ext = extensionOf(name);
    if (!r.defaultExtension.empty() && strcasecmp(ext.c_str(), r.defaultExtension.c_str()) != 0)
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else
        ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    return true;
}

BOOL runFileDialog(OPENFILENAMEA* ofn, bool save) {
    SetCommonDialogError(0);
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialogRequest request = buildRequest(*ofn, save);
    LPOFNHOOKPROC hook = (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
    HookDialog hookDialog(HookDialog::Kind::File, ofn->hwndOwner, request.title, hook, reinterpret_cast<LPARAM>(ofn),
                          save);
    if (hookDialog.window()) request.typeLabel = hookDialog.itemText(kFileTypeLabelId);

    for (;;) {
        FileDialogAnswer answer;
        if (!CurrentPresenter().chooseFile(request, &answer)) return FALSE;
        std::string path = ResolveAnswerPath(answer.path, request.folder);
        std::string name = NameOf(path);
        if (name.empty() || hasWildcard(name)) {
            SetCommonDialogError(FNERR_INVALIDFILENAME);
            return FALSE;
        }
        if (extensionOf(name).empty() && name.back() != '.' && !request.defaultExtension.empty())
            path += "." + request.defaultExtension;
        if (!acceptable(*ofn, request, path)) {
            // Asked again in the folder of the refused answer, with its name proposed.
            if (IsFolder(FolderOf(path))) request.folder = FolderOf(path);
            request.fileName = NameOf(path);
            continue;
        }
        if (!writeBack(ofn, request, answer, path)) return FALSE;
        rememberFolder(AbsolutePath(FolderOf(path)));
        if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
            if (chdir(FolderOf(path).c_str()) != 0) {
                // The folder may have gone meanwhile; the name is still the user's choice.
            }
        }
        return TRUE;
    }
}

}  // namespace

}  // namespace win32

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return win32::runFileDialog(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return win32::runFileDialog(ofn, true); }
