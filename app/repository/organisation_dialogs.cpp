// The organisation file dialogs and their name rules. A refused name shows the dialog again, so the
// user leaves only with an acceptable name or by cancelling; failures of the dialog itself are
// reported with its extended error code.
//
// Beyond the name rules, a new organisation is never made over an existing organisation file: the
// create and the save-as would replace it (and a failing create removes what it wrote), so that
// name is refused like the others. Whether the folder chosen for a save-as is the open
// organisation's is decided by the folder on disk as well as by its text, because the save-as
// copies the organisation's files into that folder and removes the copies again when it fails.
#include "app/repository/organisation_dialogs.h"

#include "app/base/common_dialog_hooks.h"
#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr UINT kDialogErrorString = 301;     // "GetOpenFileName returned Error #"
constexpr UINT kFileTypeString = 306;        // "Org Files (*.org)"
constexpr UINT kCannotReplaceString = 335;   // "Can't replace current organization"

constexpr char kOpenOrganisationTitle[] = "Open Organization";
constexpr char kNewOrganisationTitle[] = "New Organization";
constexpr char kTargetOrganisationTitle[] = "New Target Organization";
constexpr char kSourceOrganisationTitle[] = "Select Source Organization";
constexpr char kExchangeCaption[] = "WARNING";
constexpr char kFolderExists[] = "Directory already Exist";
constexpr char kPattern[] = "*.org";
constexpr char kDefaultExtension[] = "org";
constexpr char kExtension[] = ".org";
constexpr char kLongNames[] = "Long names are not allowed";
constexpr char kDotRefused[] =
    "The dot character '.' is not allowed in organization name or in the path in which you are trying to save it.";
constexpr char kInvalidFileName[] = "Invalid file name";
constexpr char kAlreadyExists[] = "An organization file of this name already exists:\n";

// Room for paths beyond the limit, so that the name rules, not the buffer, refuse them.
constexpr size_t kPathBuffer = 2 * kOrganisationPathLimit;

OrganisationPathState& OrganisationPathsInstance() {
    static OrganisationPathState state;
    return state;
}

const win32::ResetRegistration kResetOrganisationDialogs(ResetOrganisationPathsForTests);

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

struct PathParts {
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;   // with its dot
};

PathParts SplitPath(const std::string& path) {
    PathParts parts;
    size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        at = 2;
    }
    size_t last = std::string::npos;
    for (size_t i = at; i < path.size(); ++i)
        if (IsPathSeparator(path[i])) last = i;
    size_t nameAt = at;
    if (last != std::string::npos) {
        parts.directory = path.substr(at, last + 1 - at);
        nameAt = last + 1;
    }
    std::string file = path.substr(nameAt);
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

// The same folder by its text, or by the folder on disk that both texts name.
bool SameFolder(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(MapWindowsPath(a), MapWindowsPath(b), ec) && !ec;
}

void ShowOrganisationDialogError(HWND owner, const std::string& text) {
    ShowErrorBox(owner, text.c_str(), 0, MB_OK | MB_ICONSTOP);
}

// "Org Files (*.org)", its pattern, and the terminating empty entry.
std::string OrgFileFilter() {
    std::string filter = LoadFileString(kFileTypeString);
    filter.push_back('\0');
    filter += kPattern;
    filter.push_back('\0');
    filter.push_back('\0');
    return filter;
}

void PrepareDialog(OPENFILENAMEA& ofn, HWND owner, const std::string& filter, char* file, const char* title,
                   DWORD flags) {
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(kPathBuffer);
    ofn.lpstrTitle = title;
    // The program's own look and help text (the classic template, as the hook wants it).
    ofn.Flags = flags | OFN_ENABLEHOOK;
    ofn.lpfnHook = FileDialogHook;
    ofn.lpstrDefExt = kDefaultExtension;
}

// The dialog ended without a file: silent on cancel, else its error is shown. Always 0.
int32_t DialogEnded(HWND owner, bool invalidNameHasText) {
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return 0;
    if (invalidNameHasText && error == FNERR_INVALIDFILENAME)
        ShowOrganisationDialogError(owner, kInvalidFileName);
    else
        ShowOrganisationDialogError(owner, LoadFileString(kDialogErrorString) + std::to_string(error));
    return 0;
}

}  // namespace

OrganisationPathState& OrganisationPaths() { return OrganisationPathsInstance(); }

void ResetOrganisationPathsForTests() { OrganisationPathsInstance() = OrganisationPathState{}; }

bool SplitOrganizationPath(int32_t mode) {
    OrganisationPathState& p = OrganisationPathsInstance();
    const PathParts parts = SplitPath(p.chosenPath);
    p.fileName = parts.name + parts.extension;
    p.folder = parts.drive + parts.directory;
    switch (mode) {
    case split_mode::MakeCurrent: SetCurrentDirectoryA(p.folder.c_str()); return true;
    case split_mode::NewFolder: {
        // An existing folder of that name is used as it is.
        CreateDirectoryA((p.folder + parts.name).c_str(), nullptr);
        p.folder += parts.name + "\\";
        SetCurrentDirectoryA(p.folder.c_str());
        const OrganisationState& open = Organisation();
        return !(open.open && SameFolder(p.folder, open.folder));
    }
    default: return true;
    }
}

int32_t CheckOrganizationFileName(const std::string& path) {
    if (path.size() >= kOrganisationPathLimit) return -1;
    const PathParts parts = SplitPath(path);
    if (parts.name.size() > kOrganisationNameLimit) return -1;
    if (parts.extension != kExtension) return -1;   // case counts: ".ORG" is refused
    return 0;
}

bool RejectDotInOrganizationPath(const std::string& path) {
    const size_t kept = path.size() > 4 ? path.size() - 4 : 0;
    if (path.find('.') >= kept) return false;
    ShowOrganisationDialogError(0, kDotRefused);
    return true;
}

bool RefuseExistingOrganisationFile(HWND owner, bool emptyAllowed) {
    const OrganisationPathState& p = OrganisationPathsInstance();
    const std::string target = p.folder + p.fileName;
    std::error_code ec;
    const std::string mapped = MapWindowsPath(target);
    if (!std::filesystem::exists(mapped, ec)) return false;
    if (emptyAllowed && std::filesystem::is_regular_file(mapped, ec) && std::filesystem::file_size(mapped, ec) == 0 && !ec)
        return false;
    ShowOrganisationDialogError(owner, kAlreadyExists + NativePathText(target));
    return true;
}

int32_t AskOrganizationToOpen(HWND owner) {
    OrganisationPathState& p = OrganisationPathsInstance();
    const std::string filter = OrgFileFilter();
    char file[kPathBuffer] = {};
    std::strcpy(file, kPattern);
    for (;;) {
        OPENFILENAMEA ofn;
        PrepareDialog(ofn, owner, filter, file, kOpenOrganisationTitle,
                      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
        if (!GetOpenFileNameA(&ofn)) return DialogEnded(owner, false);
        // Another kind of file: asked again at once, in that file's folder.
        if (ofn.Flags & OFN_EXTENSIONDIFFERENT) continue;
        p.writeChoice = (ofn.Flags & OFN_READONLY) ? 0 : 1;
        p.chosenPath = file;
        return 1;
    }
}

int32_t AskNewOrganizationPath(HWND owner) {
    OrganisationPathState& p = OrganisationPathsInstance();
    const std::string filter = OrgFileFilter();
    for (;;) {
        char file[kPathBuffer] = {};
        std::strcpy(file, kPattern);
        OPENFILENAMEA ofn;
        PrepareDialog(ofn, owner, filter, file, kNewOrganisationTitle, OFN_EXPLORER | OFN_HIDEREADONLY);
        if (!GetSaveFileNameA(&ofn)) return DialogEnded(owner, true);
        const std::string path = file;
        if (CheckOrganizationFileName(path) != 0) {
            ShowOrganisationDialogError(owner, kLongNames);
            continue;
        }
        if (RejectDotInOrganizationPath(path)) continue;
        const PathParts parts = SplitPath(path);
        if (parts.name.empty() || parts.extension.size() <= 1 || (ofn.Flags & OFN_EXTENSIONDIFFERENT)) continue;
        p.chosenPath = path;
        if (!SplitOrganizationPath(split_mode::NewFolder)) {
            ShowOrganisationDialogError(owner, LoadFileString(kCannotReplaceString));
            continue;
        }
        if (RefuseExistingOrganisationFile(owner, false)) continue;
        return 1;
    }
}

namespace {

void ShowExchangeWarning(HWND owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), kExchangeCaption, MB_OK | MB_ICONSTOP);
}

// An exchange dialog ended without a file: silent on cancel, else its error is shown. Always 0.
int32_t ExchangeDialogEnded(HWND owner, bool invalidNameHasText) {
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return 0;
    if (invalidNameHasText && error == FNERR_INVALIDFILENAME)
        ShowExchangeWarning(owner, kInvalidFileName);
    else
        ShowExchangeWarning(owner, LoadFileString(kDialogErrorString) + std::to_string(error));
    return 0;
}

}  // namespace

int32_t AskTargetOrganization(HWND owner, std::string& path) {
    const std::string filter = OrgFileFilter();
    for (;;) {
        char file[kPathBuffer] = {};
        std::strcpy(file, kPattern);
        OPENFILENAMEA ofn;
        PrepareDialog(ofn, owner, filter, file, kTargetOrganisationTitle, OFN_EXPLORER | OFN_HIDEREADONLY);
        if (!GetSaveFileNameA(&ofn)) return ExchangeDialogEnded(owner, true);
        const std::string chosen = file;
        if (CheckOrganizationFileName(chosen) != 0) {
            ShowExchangeWarning(owner, kLongNames);
            continue;
        }
        if (ofn.Flags & OFN_EXTENSIONDIFFERENT) continue;
        const PathParts parts = SplitPath(chosen);
        if (FileExists(parts.drive + parts.directory + parts.name)) {
            ShowExchangeWarning(owner, kFolderExists);
            continue;
        }
        path = chosen;
        return 1;
    }
}

int32_t AskSourceOrganization(HWND owner, std::string& path) {
    const std::string filter = OrgFileFilter();
    char file[kPathBuffer] = {};
    std::strcpy(file, kPattern);
    for (;;) {
        OPENFILENAMEA ofn;
        PrepareDialog(ofn, owner, filter, file, kSourceOrganisationTitle,
                      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
        if (!GetOpenFileNameA(&ofn)) return ExchangeDialogEnded(owner, false);
        if (ofn.Flags & OFN_EXTENSIONDIFFERENT) continue;
        path = file;
        return 1;
    }
}

void SplitExchangePath(const std::string& path, std::string& folder, std::string& fileName) {
    const PathParts parts = SplitPath(path);
    folder = parts.drive + parts.directory;
    fileName = parts.name + parts.extension;
}
