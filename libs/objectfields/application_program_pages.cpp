// The application sheet's program-details pages: one page per operating system with the program's
// path, type, entry point and DLL options, working directory, window or user settings, command line
// and environment. All pages share one set of per-platform slots: the first page loads every
// platform when an application is selected and stores every platform when the sheet saves; each page
// checks its own platform when it is left.
#include "libs/objectfields/application_sheet.h"

#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/library_files.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "outside/norrow/norrow.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

constexpr int32_t kProgTable = 44, kProgRecordSize = 369, kProgPlatforms = 6;
constexpr int32_t kProgWriteAdd = 1, kProgWriteDelete = 3;
constexpr uint8_t kProgDocumentKind = 8, kProgDirectoryKind = 9, kProgAllKinds = 255;
constexpr size_t kProgPathChars = 255, kProgEntryChars = 32, kProgLongTextChars = 1999;

namespace prog_rec {
constexpr size_t key = 0, path = 4, platform = 260, type = 261, entry = 262, inherit = 335, window_style = 336,
                 foreground = 337, no_close = 338, xterm = 339, user = 340, command_line = 344, environment = 348,
                 directory = 352, owner = 356, keep_dlls = 360, fenced = 361, signature = 362;
}
namespace progc {
constexpr int kName = 1005, kPath = 450, kBrowse = 1990, kCommandLine = 451, kType = 704, kEntry = 456,
              kKeepDlls = 1042, kFenced = 1041, kSignature = 1043, kDirectory = 733, kStyleLabel = 286, kStyle = 92,
              kUser = 811, kForeground = 1033, kNoClose = 1034, kEnvironment = 260, kInherit = 1032, kEmployee = 630;
}
constexpr int32_t kProgTypeExe = 0, kProgTypeDll = 1, kProgTypeXwin = 6;

struct ProgramSlot {
    std::vector<uint8_t> record = std::vector<uint8_t>(kProgRecordSize, 0);
    std::string directory;
    HGLOBAL environment = 0, commandLine = 0;  // notes blocks, kind label "PATH"
};

struct ProgramDetailsData {
    std::array<ProgramSlot, kProgPlatforms> slots;
    std::vector<uint8_t> work = std::vector<uint8_t>(kProgRecordSize, 0);  // the record of the page shown
    std::vector<std::pair<HWND, int32_t>> pages;                           // page, platform
    int32_t shownPlatform = 0;
    bool typeWasDll = false;
    int32_t editingMode = 0;
    int32_t addFlag = 0;
    HWND lastFocus = 0;
};
ProgramDetailsData& Progs() {
    static ProgramDetailsData data;
    return data;
}

int32_t PlatformOfPage(HWND page) {
    for (const auto& [window, platform] : Progs().pages)
        if (window == page) return platform;
    return 0;
}
ProgramSlot& SlotOf(int32_t platform) { return Progs().slots[static_cast<size_t>(std::clamp(platform, 1, kProgPlatforms) - 1)]; }

// ---- Notes blocks of the command line and environment ----

HGLOBAL NewProgramNotes() { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes); }

void FreeProgramNotes(HGLOBAL& notes) {
    if (!notes) return;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(notes);
    }
    GlobalFree(notes);
    notes = 0;
}

void LoadProgramTexts(HGLOBAL notes, int32_t textKey) {
    auto* block = static_cast<uint8_t*>(GlobalLock(notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    b.set(notes_block::name, "");
    b.set(notes_block::kind_label, "PATH");
    b.set(notes_block::text_id, textKey);
    // A block prepared before without a key holds an empty text: the key's text replaces it.
    if (b.get(notes_block::text) != 0) LibraryHost().RequestFreeObjectNotes(block);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(notes);
}

std::string ProgramNotesText(HGLOBAL notes) {
    std::string out;
    auto* block = static_cast<uint8_t*>(GlobalLock(notes));
    if (!block) return out;
    HostBlock b(block, notes_block::size);
    HGLOBAL text = b.get(notes_block::text);
    if (text && b.get(notes_block::length) > 0) out = BlockText(text);
    GlobalUnlock(notes);
    // Stored texts come back as notes documents: the text is their general section.
    if (out.find("<Notes>") != std::string::npos) {
        std::vector<char> work(out.begin(), out.end());
        work.push_back('\0');
        ExtractNoteSection(work.data(), kGeneralNoteSection);
        out = work.data();
    }
    return out;
}

// The block's text becomes `text` (none when empty; the length counts the terminator).
void SetProgramNotesText(HGLOBAL notes, const std::string& text) {
    auto* block = static_cast<uint8_t*>(GlobalLock(notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    HGLOBAL old = b.get(notes_block::text);
    HGLOBAL fresh = text.empty() ? 0 : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (auto* chars = fresh ? static_cast<char*>(GlobalLock(fresh)) : nullptr) {
        std::memcpy(chars, text.c_str(), text.size() + 1);
        GlobalUnlock(fresh);
    }
    if (old) GlobalFree(old);
    b.set(notes_block::text, fresh);
    b.set(notes_block::length, fresh ? static_cast<int32_t>(text.size() + 1) : 0);
    GlobalUnlock(notes);
}

void ClearAllProgramSlots() {
    auto& d = Progs();
    std::fill(d.work.begin(), d.work.end(), 0);
    for (ProgramSlot& slot : d.slots) {
        FreeProgramNotes(slot.environment);
        FreeProgramNotes(slot.commandLine);
        slot = ProgramSlot{};
        slot.environment = NewProgramNotes();
        slot.commandLine = NewProgramNotes();
        LoadProgramTexts(slot.environment, 0);
        LoadProgramTexts(slot.commandLine, 0);
    }
}

// ---- Controls ----

std::string ProgText(HWND page, int id, size_t chars) {
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}
std::string ProgShortString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}
void ShowProgControls(HWND page, std::initializer_list<int> ids, bool show) {
    for (int id : ids) ShowWindow(GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE);
}
void EnableProgControls(HWND page, std::initializer_list<int> ids, bool enable) {
    for (int id : ids) EnableWindow(GetDlgItem(page, id), enable ? TRUE : FALSE);
}
bool ProgChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
int32_t ProgSelection(HWND page, int id) { return static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }

void SetPlatformCaptions(HWND page, int32_t platform) {
    ShowProgControls(page, {progc::kNoClose}, false);
    if (platform == 3 || platform == 4 || platform == 6) {
        SetDlgItemTextA(page, progc::kStyleLabel, ProgShortString(1304).c_str());
        ShowProgControls(page, {progc::kStyle}, false);
        ShowProgControls(page, {progc::kUser}, true);
        SetDlgItemTextA(page, progc::kForeground, ProgShortString(platform == 3 ? 1302 : 1303).c_str());
    } else {
        SetDlgItemTextA(page, progc::kForeground, ProgShortString(1300).c_str());
        SetDlgItemTextA(page, progc::kStyleLabel, ProgShortString(1301).c_str());
        ShowProgControls(page, {progc::kStyle}, true);
        ShowProgControls(page, {progc::kUser}, false);
    }
    if (platform == 2) ShowProgControls(page, {progc::kNoClose}, true);
}

void ClearProgControls(HWND page, int32_t platform) {
    for (int id : {progc::kEntry, progc::kPath, progc::kCommandLine, progc::kDirectory, progc::kEnvironment})
        SetDlgItemTextA(page, id, "");
    SendDlgItemMessageA(page, progc::kType, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(page, progc::kStyle, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(page, progc::kUser, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    for (int id : {progc::kForeground, progc::kNoClose, progc::kFenced, progc::kKeepDlls, progc::kSignature})
        CheckDlgButton(page, id, BST_UNCHECKED);
    CheckDlgButton(page, progc::kInherit, BST_CHECKED);
    SetPlatformCaptions(page, platform);
}

constexpr std::initializer_list<int> kProgDllGroup = {progc::kEntry, progc::kKeepDlls, progc::kSignature, progc::kFenced};
constexpr std::initializer_list<int> kProgOtherGroup = {progc::kNoClose, progc::kDirectory, progc::kStyle, progc::kUser,
                                                         progc::kForeground, progc::kInherit, progc::kEnvironment};

void ApplyTypeRule(HWND page) {
    auto& d = Progs();
    const bool dll = ProgSelection(page, progc::kType) == kProgTypeDll;
    if (dll) {
        SetDlgItemTextA(page, progc::kDirectory, "");
        SetDlgItemTextA(page, progc::kEnvironment, "");
        for (int id : {progc::kNoClose, progc::kInherit, progc::kForeground}) CheckDlgButton(page, id, BST_UNCHECKED);
        for (int id : {progc::kStyle, progc::kUser}) SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        d.typeWasDll = true;
    } else {
        SetDlgItemTextA(page, progc::kEntry, "");
        if (d.typeWasDll) SendDlgItemMessageA(page, progc::kStyle, CB_SETCURSEL, 0, 0);
        d.typeWasDll = false;
    }
    EnableProgControls(page, kProgDllGroup, dll);
    EnableProgControls(page, kProgOtherGroup, !dll);
    if (d.editingMode == 1) ShowProgControls(page, {progc::kKeepDlls, progc::kSignature, progc::kFenced}, false);
}

void ApplyPathRule(HWND page) {
    const bool dll = ProgSelection(page, progc::kType) == kProgTypeDll;
    const bool empty = ProgText(page, progc::kPath, kProgPathChars).empty();
    if (empty || (!dll && _Validate_Platform_Attributes(page, progc::kPath, PlatformOfPage(page), norvikstr_kind::kPath, 0) != 0)) {
        EnableProgControls(page, kProgDllGroup, false);
        EnableProgControls(page, kProgOtherGroup, false);
        return;
    }
    ApplyTypeRule(page);
}

void ApplyProgRules(HWND page) {
    ApplyTypeRule(page);
    ApplyPathRule(page);
}

// ---- Open, show, select ----

INT_PTR OpenProgramPage(HWND page, LPARAM init) {
    auto& d = Progs();
    const int32_t platform = static_cast<int32_t>(init);
    d.pages.emplace_back(page, platform);
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    for (int32_t id = 1010; id <= 1015; ++id)
        SendDlgItemMessageA(page, progc::kType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ProgShortString(id).c_str()));
    if (platform == 3)
        SendDlgItemMessageA(page, progc::kType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ProgShortString(1016).c_str()));
    for (int32_t id = 1025; id <= 1028; ++id)
        SendDlgItemMessageA(page, progc::kStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ProgShortString(id).c_str()));
    LibraryHost().RequestLoadEmployeeCombo(page, 1, 0, progc::kUser);
    d.addFlag = 0;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.addFlag, 0);
    ClearProgControls(page, platform);
    ShowProgControls(page, {progc::kEmployee}, false);
    if (platform == 1) ClearAllProgramSlots();
    ApplyProgRules(page);
    return TRUE;
}

void SelectUserByKey(HWND page, int32_t key) {
    const LRESULT n = SendDlgItemMessageA(page, progc::kUser, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, progc::kUser, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(page, progc::kUser, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void ShowProgramPage(HWND page, int32_t platform) {
    auto& d = Progs();
    if (platform < 1 || platform > kProgPlatforms) platform = PlatformOfPage(page);
    d.shownPlatform = platform;
    ClearProgControls(page, platform);
    SetDlgItemTextA(page, progc::kName, ApplicationSheetName().c_str());
    ProgramSlot& slot = SlotOf(platform);
    d.work = slot.record;
    const uint8_t* r = d.work.data();
    const std::string path = bytes::load_text(r, prog_rec::path, kProgPathChars + 1);
    if (!path.empty()) {
        SetDlgItemTextA(page, progc::kPath, path.c_str());
        SetDlgItemTextA(page, progc::kEntry, bytes::load_text(r, prog_rec::entry, kProgEntryChars + 1).c_str());
        SendDlgItemMessageA(page, progc::kType, CB_SETCURSEL, r[prog_rec::type], 0);
        CheckDlgButton(page, progc::kInherit, r[prog_rec::inherit] ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextA(page, progc::kDirectory, slot.directory.c_str());
        SendDlgItemMessageA(page, progc::kStyle, CB_SETCURSEL, r[prog_rec::window_style], 0);
        SelectUserByKey(page, bytes::load_i32(r, prog_rec::user));
        const bool unix = platform == 3 || platform == 4 || platform == 6;
        CheckDlgButton(page, progc::kForeground, r[unix ? prog_rec::xterm : prog_rec::foreground] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, progc::kNoClose, r[prog_rec::no_close] ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextA(page, progc::kCommandLine, ProgramNotesText(slot.commandLine).c_str());
        SetDlgItemTextA(page, progc::kEnvironment, ProgramNotesText(slot.environment).c_str());
        CheckDlgButton(page, progc::kKeepDlls, r[prog_rec::keep_dlls] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, progc::kFenced, r[prog_rec::fenced] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, progc::kSignature, r[prog_rec::signature] ? BST_CHECKED : BST_UNCHECKED);
        d.typeWasDll = r[prog_rec::type] == kProgTypeDll;
    }
    ApplyProgRules(page);
}

std::vector<std::vector<uint8_t>> ProgAttachmentsOf(int32_t application) {
    std::vector<std::vector<uint8_t>> out;
    const FoundHostRecords found = FindHostRecordsByKey(kProgTable, 16, application);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        if (found.recordSize < static_cast<size_t>(kProgRecordSize)) break;
        out.emplace_back(found.record(i), found.record(i) + kProgRecordSize);
    }
    return out;
}

void SelectProgramPage(HWND page) {
    auto& d = Progs();
    if (PlatformOfPage(page) == 1) {
        ClearAllProgramSlots();
        for (auto& record : ProgAttachmentsOf(ApplicationSheetKey())) {
            const uint8_t platform = record[prog_rec::platform];
            if (platform >= 1 && platform <= kProgPlatforms) SlotOf(platform).record = record;
        }
        for (ProgramSlot& slot : d.slots) {
            GetAttachmentPath(bytes::load_i32(slot.record.data(), prog_rec::directory), slot.directory);
            LoadProgramTexts(slot.environment, bytes::load_i32(slot.record.data(), prog_rec::environment));
            LoadProgramTexts(slot.commandLine, bytes::load_i32(slot.record.data(), prog_rec::command_line));
        }
    }
    d.addFlag = 1;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.addFlag, 0);
}

// ---- The check ----

int32_t RefuseProg(HWND page, int32_t message, int focus) {
    if (message < 999) LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), message, 0);
    if (focus) SetFocus(GetDlgItem(page, focus));
    return message;
}

// The program type's text ("EXE", "DLL", ...) as listed.
std::string ProgTypeText(HWND page, int32_t type) {
    char text[64] = {};
    if (SendDlgItemMessageA(page, progc::kType, CB_GETLBTEXT, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(text)) < 0)
        return "";
    return text;
}

// The end of the path must name the type. X programs have no such extension: any name passes; nor
// do the programs of this system, so a file name without any extension is a program ("EXE").
bool ProgramExtensionFits(const std::string& path, int32_t type, const std::string& typeText) {
    if (type == kProgTypeXwin) return true;
    const size_t nameStart = path.find_last_of("/\\");
    const std::string name = nameStart == std::string::npos ? path : path.substr(nameStart + 1);
    if (type == kProgTypeExe && !name.empty() && name.find('.') == std::string::npos) return true;
    if (path.size() < 3 || typeText.empty()) return false;
    const std::string tail = path.substr(path.size() - 3);
    for (size_t i = 0; i < typeText.size(); ++i) {
        if (i >= tail.size() || std::toupper(static_cast<unsigned char>(tail[i])) != std::toupper(static_cast<unsigned char>(typeText[i])))
            return false;
    }
    return true;
}

int32_t CheckProgramDetails(HWND page) {
    auto& d = Progs();
    const int32_t p = PlatformOfPage(page);
    uint8_t* w = d.work.data();
    const int32_t type = ProgSelection(page, progc::kType);
    if (type < 0) return RefuseProg(page, 20, progc::kType);
    w[prog_rec::type] = static_cast<uint8_t>(type);
    // A page left with an empty path holds no program for its platform (saving deletes a stored one).
    if (ProgText(page, progc::kPath, 1).empty()) {
        ProgramSlot& empty = SlotOf(p);
        std::fill(empty.record.begin(), empty.record.end(), 0);
        empty.directory.clear();
        SetProgramNotesText(empty.environment, "");
        SetProgramNotesText(empty.commandLine, "");
        d.work = empty.record;
        return 0;
    }
    const int32_t answer = _Validate_Platform_Attributes(page, progc::kPath, p, norvikstr_kind::kPath, 1);
    if (answer == kNorvikstrEmptyPath) {
        if (type == kProgTypeExe) {
            ShowFieldsErrorBox(page, "Invalid path.", nullptr, MB_OK | MB_ICONERROR);
            SetFocus(GetDlgItem(page, progc::kPath));
            return 1000;
        }
        if (type != kProgTypeDll) return RefuseProg(page, 470, progc::kPath);
    } else if (answer != 0) {
        return RefuseProg(page, answer + 1000, progc::kPath);
    }
    std::string path = TrimmedText(ProgText(page, progc::kPath, 269));
    if (!path.empty() && !ProgramExtensionFits(path, type, ProgTypeText(page, type))) {
        ShowFieldsErrorBox(page, "The file extension is not like the type choosen", nullptr, MB_OK | MB_ICONERROR);
        return 1000;
    }
    if (path.size() > kProgPathChars) return RefuseProg(page, 2, progc::kPath);
    SetDlgItemTextA(page, progc::kPath, path.c_str());
    bytes::store_text(w, prog_rec::path, kProgPathChars + 1, path);
    std::memset(w + prog_rec::entry, 0, kProgEntryChars + 1);
    if (type == kProgTypeDll) {
        const std::string typed = ProgText(page, progc::kEntry, 70);
        if (typed.empty()) return RefuseProg(page, 357, progc::kEntry);
        const std::string entry = TrimmedText(typed);
        if (entry.empty()) return RefuseProg(page, 2, progc::kEntry);
        if (entry.size() > kProgEntryChars) {
            ShowFieldsErrorBox(page, "The Entry Point name should not exceed 32 bytes.", nullptr, MB_OK | MB_ICONERROR);
            return 1000;
        }
        std::string padded = entry;
        padded.resize(kProgEntryChars, ' ');
        SetDlgItemTextA(page, progc::kEntry, padded.c_str());
        bytes::store_text(w, prog_rec::entry, kProgEntryChars + 1, padded);
    }
    const auto visibleCheck = [&](int id) {
        return IsWindowVisible(GetDlgItem(page, id)) && ProgChecked(page, id) ? uint8_t{1} : uint8_t{0};
    };
    w[prog_rec::keep_dlls] = visibleCheck(progc::kKeepDlls);
    w[prog_rec::fenced] = visibleCheck(progc::kFenced);
    w[prog_rec::signature] = visibleCheck(progc::kSignature);
    ProgramSlot& slot = SlotOf(p);
    if (const int32_t r = _Validate_Platform_Attributes(page, progc::kDirectory, p, norvikstr_kind::kWorkingDirectory, 1))
        return RefuseProg(page, r + 1000, progc::kDirectory);
    std::string directory = slot.directory;
    if (IsWindowEnabled(GetDlgItem(page, progc::kDirectory))) {
        directory = ProgText(page, progc::kDirectory, kProgPathChars);
        const WindowsPathParts parts = SplitWindowsPath(TrimmedText(directory));
        if (!TrimmedText(directory).empty() && !HasWindowsFileName(parts)) {
            ShowFieldsErrorBox(page, "file name missing in working directory", nullptr, MB_OK | MB_ICONERROR);
            SetFocus(GetDlgItem(page, progc::kDirectory));
            return 1000;
        }
    }
    const bool inheritEnabled = IsWindowEnabled(GetDlgItem(page, progc::kInherit));
    w[prog_rec::inherit] = inheritEnabled && ProgChecked(page, progc::kInherit) ? 1 : 0;
    if (const int32_t r = _Validate_Platform_Attributes(page, progc::kEnvironment, p, norvikstr_kind::kEnvironment, 1))
        return RefuseProg(page, r + 1000, progc::kEnvironment);
    const std::string commandLine = ProgText(page, progc::kCommandLine, kProgLongTextChars);
    const std::string command = TrimmedText(commandLine);
    if (p == 5 && !command.empty() && IsLumbraneCommand(command.c_str(), LibraryHost().hostWindow()) != 0)
        return RefuseProg(page, 826, progc::kCommandLine);
    if (IsWindowEnabled(GetDlgItem(page, progc::kEnvironment)))
        SetProgramNotesText(slot.environment, ProgText(page, progc::kEnvironment, kProgLongTextChars));
    else
        SetProgramNotesText(slot.environment, "");
    SetProgramNotesText(slot.commandLine, commandLine);
    w[prog_rec::platform] = static_cast<uint8_t>(p);
    std::memset(w + prog_rec::window_style, 0, 8);
    if (p == 3 || p == 4 || p == 6) {
        const int32_t at = ProgSelection(page, progc::kUser);
        if (IsWindowEnabled(GetDlgItem(page, progc::kUser)) && at >= 0)
            bytes::store_i32(w, prog_rec::user,
                             static_cast<int32_t>(SendDlgItemMessageA(page, progc::kUser, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
        w[prog_rec::xterm] = ProgChecked(page, progc::kForeground) ? 1 : 0;
    } else {
        const int32_t at = ProgSelection(page, progc::kStyle);
        if (IsWindowEnabled(GetDlgItem(page, progc::kStyle)) && at >= 0) w[prog_rec::window_style] = static_cast<uint8_t>(at);
        if (IsWindowEnabled(GetDlgItem(page, progc::kForeground))) w[prog_rec::foreground] = ProgChecked(page, progc::kForeground) ? 1 : 0;
        if (p == 2 && IsWindowEnabled(GetDlgItem(page, progc::kNoClose))) w[prog_rec::no_close] = ProgChecked(page, progc::kNoClose) ? 1 : 0;
    }
    slot.record = d.work;
    slot.directory = TrimmedText(directory);
    return 0;
}

// ---- The save ----

struct ReusedProgramKeys {
    std::vector<int32_t> records, directories, environments, commandLines;
    static int32_t take(std::vector<int32_t>& keys, int32_t& next) {
        if (!keys.empty()) {
            const int32_t key = keys.back();
            keys.pop_back();
            return key;
        }
        return next++;
    }
};

int32_t StoreProgramText(HGLOBAL notes, std::vector<int32_t>& reuse) {
    auto* block = static_cast<uint8_t*>(GlobalLock(notes));
    if (!block) return 0;
    HostBlock b(block, notes_block::size);
    const std::string plain = b.get(notes_block::text) && b.get(notes_block::length) > 0 ? BlockText(b.get(notes_block::text)) : "";
    GlobalUnlock(notes);
    int32_t key = 0;
    // The host may grow the block it stores: it gets a copy of its own.
    HGLOBAL text = plain.empty() ? 0 : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, plain.size() + 1);
    auto* chars = text ? static_cast<char*>(GlobalLock(text)) : nullptr;
    if (chars) {
        std::memcpy(chars, plain.c_str(), plain.size() + 1);
        GlobalUnlock(text);
        const int32_t length = static_cast<int32_t>(plain.size() + 1);
        if (!reuse.empty()) {
            key = reuse.back();
            reuse.pop_back();
            LibraryHost().RequestStoreLongText(text, length, key, 0);
        } else {
            key = LibraryHost().RequestStoreNewLongText(text, length, 0);
        }
    }
    if (text) GlobalFree(text);
    return key;
}

int32_t SaveProgramDetails() {
    auto& d = Progs();
    const int32_t application = ApplicationSheetKey();
    if (application == 0) return 0;
    int32_t next = LibraryHost().RequestNextRepoKey(kProgTable);
    ReusedProgramKeys reuse;
    for (const auto& record : ProgAttachmentsOf(application)) {
        if (record[prog_rec::platform] == kProgDocumentKind) continue;
        reuse.records.push_back(bytes::load_i32(record.data(), prog_rec::key));
        if (int32_t k = bytes::load_i32(record.data(), prog_rec::directory)) reuse.directories.push_back(k);
        if (int32_t k = bytes::load_i32(record.data(), prog_rec::environment)) reuse.environments.push_back(k);
        if (int32_t k = bytes::load_i32(record.data(), prog_rec::command_line)) reuse.commandLines.push_back(k);
    }
    int32_t status = DeleteApplicationAttachments(application, kProgDocumentKind);
    for (ProgramSlot& slot : d.slots) {
        if (status != 0) break;
        if (slot.record[prog_rec::platform] == 0) continue;
        uint8_t* r = slot.record.data();
        int32_t directoryKey = 0;
        if (!slot.directory.empty()) {
            uint8_t directory[kProgRecordSize] = {};
            directoryKey = ReusedProgramKeys::take(reuse.directories, next);
            bytes::store_i32(directory, prog_rec::key, directoryKey);
            bytes::store_text(directory, prog_rec::path, kProgPathChars + 1, slot.directory);
            directory[prog_rec::platform] = kProgDirectoryKind;
            status = LibraryHost().RequestWriteRepoRecord(kProgWriteAdd, kProgTable, directory);
            if (status != 0) break;
        }
        bytes::store_i32(r, prog_rec::environment, StoreProgramText(slot.environment, reuse.environments));
        bytes::store_i32(r, prog_rec::command_line, StoreProgramText(slot.commandLine, reuse.commandLines));
        bytes::store_i32(r, prog_rec::directory, directoryKey);
        bytes::store_i32(r, prog_rec::key, ReusedProgramKeys::take(reuse.records, next));
        bytes::store_i32(r, prog_rec::owner, application);
        status = LibraryHost().RequestWriteRepoRecord(kProgWriteAdd, kProgTable, r);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

INT_PTR ProgramPageCommand(HWND page, int id, int code) {
    const HWND sheet = ApplicationSheetWindow();
    if (code == EN_KILLFOCUS) {
        Progs().lastFocus = GetDlgItem(page, id);
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case progc::kType:
        if (code == CBN_SELCHANGE) {
            ApplyTypeRule(page);
            ApplyPathRule(page);
        }
        return TRUE;
    case progc::kPath:
        if (code == EN_CHANGE) ApplyPathRule(page);
        return TRUE;
    case progc::kBrowse: {
        char path[kProgPathChars + 2] = {};
        std::strcpy(path, "*.exe");
        if (LibraryHost().RequestBrowseAttachmentFile(sheet, path, PlatformOfPage(page)) != 0 && path[0] != 0 &&
            std::strcmp(path, "*.exe") != 0)
            SetDlgItemTextA(page, progc::kPath, path);
        return TRUE;
    }
    case progc::kEmployee: {
        if (!IsWindowVisible(GetDlgItem(page, progc::kEmployee))) return TRUE;
        const int32_t at = ProgSelection(page, progc::kUser);
        const int32_t key = at >= 0 ? static_cast<int32_t>(SendDlgItemMessageA(page, progc::kUser, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) : 0;
        RunEmployeeSheet(sheet, 1);
        SendDlgItemMessageA(page, progc::kUser, CB_RESETCONTENT, 0, 0);
        LibraryHost().RequestLoadEmployeeCombo(page, 1, 0, progc::kUser);
        if (key != 0) SelectUserByKey(page, key);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

int32_t DeleteApplicationAttachments(int32_t application, uint8_t keptKind) {
    const int32_t lock = LibraryHost().RequestLockRepoTable(kProgTable, 16);
    if (lock == -1) return 1;
    int32_t status = 0;
    for (const auto& record : ProgAttachmentsOf(application)) {
        if (keptKind != kProgAllKinds && record[prog_rec::platform] == keptKind) continue;
        status = DeleteAttachmentRecord(bytes::load_i32(record.data(), prog_rec::directory));
        if (status != 0) break;
        for (size_t text : {prog_rec::command_line, prog_rec::environment})
            if (const int32_t key = bytes::load_i32(record.data(), text)) LibraryHost().RequestDeleteLongText(key, 0);
        status = LibraryHost().RequestWriteRepoRecord(kProgWriteDelete, kProgTable, record.data());
        if (status != 0) break;
    }
    LibraryHost().RequestReleaseRepoTable(lock, kProgTable, 16);
    return status;
}

void FreeProgramDetails() {
    auto& d = Progs();
    for (ProgramSlot& slot : d.slots) {
        FreeProgramNotes(slot.environment);
        FreeProgramNotes(slot.commandLine);
        slot = ProgramSlot{};
    }
    d = ProgramDetailsData{};
}

INT_PTR TabProgDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenProgramPage(page, lParam);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return ProgramPageCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageShown: ShowProgramPage(page, static_cast<int32_t>(wParam)); return TRUE;
    case spm::PageSelect: SelectProgramPage(page); return TRUE;
    case spm::PageRefresh:
        if (PlatformOfPage(page) == 1) ClearAllProgramSlots();
        ClearProgControls(page, PlatformOfPage(page));
        Progs().addFlag = 0;
        LibraryHost().RequestToggleListAddModeKeepCaption(page, &Progs().addFlag, 0);
        ApplyProgRules(page);
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageValidate: *result = CheckProgramDetails(page) != 0 ? 1 : 0; return TRUE;
    case spm::PageSave: *result = SaveProgramDetails(); return TRUE;
    case spm::PageClose: *result = 0; return TRUE;
    default: return FALSE;
    }
}

#define PROG_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define PROG_LABEL(id_, text_, x_, y_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 62, .cy = 9}
#define PROG_CHECK(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX, .x = x_, .y = y_, .cx = cx_, .cy = 10}
void RegisterProgramDetailTemplates() {
    static const DialogItem kItems[] = {
        PROG_LABEL(IDC_STATIC, "prog name", 7, 9),
        {.id = progc::kName, .kind = "Static", .caption = "", .x = 72, .y = 7, .cx = 245, .cy = 12},
        PROG_LABEL(IDC_STATIC, "Path", 7, 25),
        {.id = progc::kPath, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 72, .y = 23, .cx = 190, .cy = 12},
        PROG_BUTTON(progc::kBrowse, "Bro&wse", 267, 22),
        PROG_LABEL(IDC_STATIC, "Command Line", 7, 41),
        {.id = progc::kCommandLine, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 72, .y = 39, .cx = 245, .cy = 12},
        PROG_LABEL(IDC_STATIC, "Type", 7, 57),
        {.id = progc::kType, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 72, .y = 55, .cx = 60, .cy = 100},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Entry Point", .x = 140, .y = 57, .cx = 48, .cy = 9},
        {.id = progc::kEntry, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 190, .y = 55, .cx = 127, .cy = 12},
        PROG_CHECK(progc::kKeepDlls, "Keep Dlls Loaded ", 7, 72, 105),
        PROG_CHECK(progc::kFenced, "Execute Dlls in fenced mode", 115, 72, 130),
        PROG_CHECK(progc::kSignature, "Dlls Use Fluxten V-2 Signature", 7, 84, 130),
        PROG_LABEL(IDC_STATIC, "Working Directory", 7, 100),
        {.id = progc::kDirectory, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 72, .y = 98, .cx = 245, .cy = 12},
        PROG_LABEL(progc::kStyleLabel, "Visibility Style", 7, 116),
        {.id = progc::kStyle, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 72, .y = 114, .cx = 90, .cy = 100},
        {.id = progc::kUser, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | CBS_SORT, .x = 72, .y = 114, .cx = 90, .cy = 100},
        PROG_CHECK(progc::kForeground, "Start in Foreground", 170, 116, 105),
        PROG_CHECK(progc::kNoClose, "No Automatic close", 170, 128, 105),
        PROG_LABEL(IDC_STATIC, "Environment", 7, 140),
        {.id = progc::kEnvironment, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, .x = 72, .y = 140, .cx = 150, .cy = 36},
        {.id = progc::kInherit, .kind = "Button", .caption = "Inherit Environment", .style = BS_AUTOCHECKBOX, .x = 228, .y = 140, .cx = 90, .cy = 10},
        PROG_BUTTON(progc::kEmployee, "Emplo&yee", 267, 160),
        PROG_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), PROG_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        PROG_BUTTON(sheet_ctl::kNew, "&New", 113, 196), PROG_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        PROG_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("PROGDET", kItems, std::size(kItems));
}
#undef PROG_BUTTON
#undef PROG_LABEL
#undef PROG_CHECK
