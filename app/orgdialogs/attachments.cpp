// Attached documents and programs of repository objects: the attachment's path shown in a control,
// documents opened through the shell (or with an editor the user picks), the file picker of each
// attachment kind, the attachment commands by type, and the start of the UML modeller.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDocumentControl = 993;
constexpr int32_t kNoAttachment = 1;
// A stored document that names a program: it is not run.
constexpr char kDocumentIsProgram[] = "The attached document is a program and is not opened: \"";

std::string AttachmentPath(int32_t key) {
    namespace at = records::attachment_table;
    if (key == 0) return std::string();
    const int32_t lock = LockRepoTable(at::table.number, 0);
    if (lock == repo_lock::Failed) return std::string();
    RepoReply found = RunRepoRequest(repo_op::FindAll, at::table.number, 0, 0, &key);
    ReleaseRepoTable(lock, at::table.number, 0);
    if (found.status != 0) return std::string();
    std::string path;
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        path = records::RecordView(copy, at::size).get(at::text);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    return path;
}

constexpr char kInvalidFileText[] = "Invalid File Name returned Error #";
constexpr int32_t kCommonDialogFailed = 80;

struct FileCheckType {
    int32_t type;
    const char* extensions;  // accepted, separated by '|'
    bool warn;               // the warning box before the dialog opens again
};
constexpr FileCheckType kCheckTypes[] = {
    {2, "BMP|TIF|CUT|PCX", false}, {3, "XLS", false},           {4, "VBP|FRM", false},
    {5, "EXE", false},             {6, "EXE|VBP|FRM|XLS", true}, {11, "EXE|BAT|COM|PIF", true},
    {15, "EXE|BAT|COM|PIF", true}, {12, "EXE|BAT|COM|PIF|CMD", true},
};

// The file's extension in capitals ("" without one).
std::string UpperExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

bool ExtensionAccepted(const char* accepted, const std::string& extension) {
    std::string list = accepted;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t bar = list.find('|', start);
        if (list.compare(start, bar == std::string::npos ? std::string::npos : bar - start, extension) == 0 && !extension.empty())
            return true;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return false;
}

// A command line of a program and its arguments, joined by blanks, is at most this long; a longer
// one is refused rather than cut, since a cut would start the program on another file.
constexpr size_t kLongestCommandLine = 259;

bool FitsCommandLine(const std::vector<std::string>& arguments) {
    size_t length = 0;
    for (const std::string& a : arguments) length += a.size() + 1;
    return length - 1 <= kLongestCommandLine;
}

// A program and its arguments go to the new process as a list, never as one command line: a stored
// path with blanks, quotes or separators names exactly one program or file. False when it did not start.
bool StartProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty() || !FitsCommandLine(arguments)) return false;
    HANDLE started = SpawnProcess(arguments);
    if (!started) return false;
    CloseHandle(started);
    return true;
}

// A stored document's path made whole: a relative one is taken in the organisation's folder (where
// its linked files are), or in the current folder when none is open.
std::string DocumentPath(const std::string& document) {
    return PathInFolder(Organisation().open ? Organisation().folder : std::string(), document);
}

// A stored path as a program's argument: one that begins like an option ("-x", "--help", "+cmd") is
// made to begin with its folder ("./-x"), which names the same file and which no program takes for
// one of its options.
std::string PathArgument(const std::string& path) {
    return !path.empty() && (path[0] == '-' || path[0] == '+') ? "./" + path : path;
}

bool RunCommandLine(const std::string& program, const std::string& argument, int) {
    std::vector<std::string> arguments{program};
    if (!argument.empty()) arguments.push_back(PathArgument(argument));
    return StartProgram(arguments);
}

// The program at `beside` in the program folder when it exists, else one the user picks.
bool ProgramBesideOrPicked(HWND owner, const char* beside, const char* filter, std::string& program) {
    program = ProgramFolder() + beside;
    if (GetFileAttributesA(program.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    program.clear();
    return BrowseFileOfType(owner, filter, "exe", nullptr, 1, 0, program) == 1;
}

}  // namespace

int32_t BrowseFileOfType(HWND owner, const char* filter, const char* extension, const char* folder, int32_t filterIndex,
                         int32_t checkType, std::string& path) {
    const FileCheckType* check = nullptr;
    for (const FileCheckType& c : kCheckTypes)
        if (c.type == checkType) check = &c;
    for (;;) {
        char file[MAX_PATH] = "";
        lstrcpynA(file, path.c_str(), sizeof file);
        OPENFILENAMEA ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = folder;
        ofn.lpstrTitle = "Select Path";
        ofn.lpstrDefExt = extension;
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        if (!GetOpenFileNameA(&ofn)) {
            const DWORD error = CommDlgExtendedError();
            if (error == FNERR_INVALIDFILENAME) path.clear();
            else if (error != 0) ShowCatalogError(owner, kCommonDialogFailed, 0);
            return 0;
        }
        if (!check || ExtensionAccepted(check->extensions, UpperExtension(file))) {
            path = file;
            return 1;
        }
        if (check->warn) MessageBoxA(owner, kInvalidFileText, "WARNING", MB_OK | MB_ICONEXCLAMATION);
    }
}

int32_t OpenWithExcel(HWND owner, const char* path) {
    std::string program;
    if (!ProgramBesideOrPicked(owner, "EXCEL/EXCEL.exe", "Excel (*.exe)\0*.exe\0\0", program)) return 1;
    return RunCommandLine(program, path ? std::string(path, strnlen(path, MAX_PATH)) : std::string(), SW_SHOWNORMAL) ? 0 : 1;
}

int32_t RunAttachedFile(HWND owner, const char* path) {
    if (!path || !*path) return 1;
    const std::string file(path, strnlen(path, MAX_PATH));
    const size_t dot = file.find_last_of('.');
    const std::string exact = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    if (exact == "WPF") {
        std::string filler;
        if (!ProgramBesideOrPicked(owner, "INFORMS/FFWIN.exe", "Form Filler (*.exe)\0*.exe\0\0", filler)) return 1;
        return RunCommandLine(filler, file, SW_SHOWNORMAL) ? 0 : 1;
    }
    const std::string upper = UpperExtension(file);
    if (upper == "EXE") return StartProgram({file}) ? 0 : 1;
    if (upper == "XLS") return OpenWithExcel(owner, file.c_str());
    return 1;
}

void ShowAttachmentName(HWND dialog, int32_t attachmentKey, int32_t controlId) {
    SetDlgItemTextA(dialog, controlId, "");
    const std::string path = AttachmentPath(attachmentKey);
    if (!path.empty()) SetDlgItemTextA(dialog, controlId, path.c_str());
}

int32_t DeleteAttachment(int32_t key) {
    namespace at = records::attachment_table;
    RepoTableLock hold(at::table.number, 0);
    if (hold.failed()) return repo_status::NotLoaded;
    int32_t status = repo_status::Ok;
    // A chain of further attachments ends at a key already seen, so a loop in it cannot hang.
    std::vector<int32_t> seen;
    int32_t deleted = 0;
    while (key != 0 && status == repo_status::Ok && std::find(seen.begin(), seen.end(), key) == seen.end()) {
        seen.push_back(key);
        std::vector<uint8_t> record;
        if (FindFirstRecord(at::table.number, 0, &key, record) != repo_status::Ok || record.size() < at::size.bytes) {
            if (seen.size() == 1) return kNoAttachment;  // nothing deleted is no success
            break;
        }
        const records::RecordView view(record.data(), record.size());
        key = view.get(at::further_attachment);
        // The record's note texts go with it; one that cannot be deleted is only left unused.
        for (const int32_t text : {view.get(at::long_text), view.get(at::second_long_text)}) {
            if (text != 0) DeleteLongText(text, 0);
        }
        status = WriteRepoRecord(repo_write::Delete, at::table.number, record.data());
        if (status == repo_status::Ok) ++deleted;
    }
    if (status == repo_status::Ok && deleted > 0) status = WriteRepoTableBack(at::table.number);
    return status;
}

int32_t OpenDocumentFile(HWND owner, const char* path) {
    if (!path) return 0;
    std::string document(path, strnlen(path, 255));
    while (!document.empty() && document.back() == ' ') document.pop_back();
    if (document.empty()) return 0;
    const std::string full = DocumentPath(document);
    const INT_PTR opened = OpenDocumentA(owner, full.c_str());
    if (opened > 32) return 0;
    if (opened == SE_ERR_ACCESSDENIED) {
        const std::string text = kDocumentIsProgram + NativePathText(full) + "\"";
        ShowErrorBox(owner, text.c_str(), 0, MB_OK | MB_ICONSTOP);
        return 0;
    }
    // The picker starts at the word processor's place beside the programs.
    std::string editor = ProgramFolder() + "MSOFFICE/WINWORD/WINWORD.exe";
    if (BrowseFileOfType(owner, "Text editor (*.exe)\0*.exe\0\0", "exe", nullptr, 1, 0, editor))
        RunCommandLine(editor, MapWindowsPath(full), SW_SHOWNORMAL);
    return 0;
}

std::string UmlModellerProgram() { return ProgramFolder() + "classora"; }

// Our programs, like any other, take file names as the file system names them.
int32_t StartUmlModeller(HWND, const char* filePath) {
    const std::string path = filePath ? std::string(filePath, strnlen(filePath, MAX_PATH)) : std::string();
    RunCommandLine(UmlModellerProgram(), path.empty() ? path : MapWindowsPath(path), SW_SHOWNORMAL);
    return 0;
}

INT_PTR StartFormDesigner(HWND, const char* formName) {
    if (formName == nullptr || formName[0] == 0) return 0;
    // The form name is one argument of its own: quotes or blanks in it cannot add arguments.
    return StartProgram({ProgramFolder() + "Panelcraft Designer.exe", PathArgument(MapWindowsPath(std::string(formName, strnlen(formName, MAX_PATH))))})
               ? 33  // above 32: started, as the shell reports it
               : SE_ERR_FNF;
}

int32_t RunProgramWithArgs(int32_t firstKey, const char* text, int32_t secondKey) {
    std::vector<std::string> arguments{AttachmentPath(firstKey)};
    if (arguments.front().empty()) return 1;
    if (std::string second = AttachmentPath(secondKey); !second.empty()) arguments.push_back(PathArgument(second));
    if (text && *text) {
        // The text holds the arguments as a program's command line would: split, never interpreted.
        for (std::string& argument : SplitCommandLine(text)) arguments.push_back(std::move(argument));
    }
    if (!FitsCommandLine(arguments)) return 3;
    return StartProgram(arguments) ? 0 : 2;
}

int32_t OpenUmlModelOfTask(HWND owner, int32_t key) {
    namespace ml = records::model_link_table;
    if (key == 0) return 1;
    std::vector<std::vector<uint8_t>> links;
    FindRecordsLocked(ml::table.number, ml::resource_index, key, links);
    if (links.empty() || links.front().size() < ml::size.bytes) return 1;
    std::string model = records::RecordView(links.front().data(), ml::size).get(ml::path);
    while (!model.empty() && model.back() == ' ') model.pop_back();
    return StartUmlModeller(owner, model.c_str());
}

int32_t BrowseAttachmentFile(HWND owner, char* path, int32_t type) {
    if (!path) return 0;
    std::string chosen = path;
    path[0] = '\0';
    const char* filter;
    const char* extension = "exe";
    int32_t check = 0;
    // The model and form files belong beside the organisation.
    std::string folder;
    switch (type) {
    case 1:
    case 5:
        check = 11;
        filter = "Executable(*.exe)\0*.exe\0Dynamic Link Lib(*.dll)\0*.dll\0Batch(*.bat)\0*.bat\0Com(*.com)\0*.com\0"
                 "Pif(*.pif)\0*.pif\0\0";
        break;
    case 2:
        check = 12;
        filter = "Executable(*.exe)\0*.exe\0Dynamic Link Lib(*.dll)\0*.dll\0Batch(*.bat)\0*.bat\0Com(*.com)\0*.com\0"
                 "Pif(*.pif)\0*.pif\0Cmd(*.cmd)\0*.cmd\0\0";
        break;
    case 10: filter = "Doc(*.doc)\0*.doc\0\0"; extension = "doc"; break;
    case 20: filter = "Bitmap file(*.bmp)\0*.bmp\0\0"; extension = nullptr; break;
    case 30: filter = "Classora(*.kmd)\0*.kmd\0\0"; extension = "kmd"; folder = Organisation().folder; break;
    case 40: filter = "Panelcraft Designer(*.rur)\0*.rur\0\0"; extension = "rur"; folder = Organisation().folder; break;
    default:
        filter = "Doc(*.doc)\0*.doc\0Executable(*.exe)\0*.exe\0Dynamic Link Lib(*.dll)\0*.dll\0"
                 "Excel Sheets(*.xls)\0*.xls\0Form(*.frm)\0*.frm\0Visual Basic file(*.vbp)\0*.vbp\0"
                 "Bitmap file(*.bmp)\0*.bmp\0\0";
        break;
    }
    if (!BrowseFileOfType(owner, filter, extension, folder.empty() ? nullptr : folder.c_str(), 1, check, chosen)) return 0;
    lstrcpynA(path, chosen.c_str(), MAX_PATH);
    return 1;
}

int32_t AttachDocumentByType(HWND owner, int32_t type, int32_t option) {
    const std::string stored = AttachmentPath(option);
    std::string chosen = stored;
    switch (type) {
    case 0: if (!stored.empty()) RunCommandLine(stored, "", SW_SHOWMAXIMIZED); break;
    case 2:
        if (BrowseFileOfType(owner, "WP Files (*.doc)\0*.doc\0\0", "doc", nullptr, 1, 0, chosen)) {
            SetDlgItemTextA(owner, kDocumentControl, chosen.c_str());
            OpenDocumentFile(owner, chosen.c_str());
        }
        break;
    case 4:
        if (BrowseFileOfType(owner, "Images(*.bmp;*.pcx;*.tif;*.cut)\0*.bmp;*.pcx;*.tif;*.cut\0\0", "bmp", nullptr, 4, 2, chosen))
            SetDlgItemTextA(owner, kDocumentControl, chosen.c_str());
        break;
    case 5:
        if (BrowseFileOfType(owner, "Exe,Excel,Form or File(*.exe;*.xls;*.doc;*.vbp;*.frm)\0*.exe;*.xls;*.doc;*.vbp;*.frm\0\0",
                       "exe", nullptr, 4, 6, chosen))
            SetDlgItemTextA(owner, kDocumentControl, chosen.c_str());
        break;
    case 6: RunAttachedFile(owner, stored.c_str()); break;
    case 7:
        if (BrowseFileOfType(owner, "Excel Files (*.xls)\0*.xls\0\0", "xls", nullptr, 1, 3, chosen))
            SetDlgItemTextA(owner, kDocumentControl, chosen.c_str());
        break;
    case 8: if (!stored.empty()) OpenWithExcel(owner, stored.c_str()); break;
    case 11: if (!stored.empty()) OpenDocumentFile(owner, stored.c_str()); break;
    default: break;
    }
    return 0;
}
