// The user forms dialog over the list dialog frame. Departures from the frame: no notes and no
// broadcast, no process scan; a form's file is made when the form is added (an empty one, with a
// generated name when none is given), copied by Duplicate and deleted with the form.
#include "libs/objectfields/user_forms_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/library_files.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The dialog keeps the user forms of table 44, each a named record that points to a form file. The
// list shows either normal forms or templates. Next and OK run ValidateForm and then SaveForm over
// one shared record buffer, and addFlag decides between an addition, which also makes the file,
// and an update, which writes just the record. Duplicate and Delete handle the record first and
// the file after it. A key of 0 in the buffer means that no stored form is selected.
constexpr const char* kUserFormTemplate = "USERFORM";
constexpr const char* kUserFormPattern = "\\JQZXXXXX";
constexpr const char* kUserFormExtension = ".rur";
constexpr const char* kUserFormTooLong = "Sorry,you can not enter more than 20 bytes";
constexpr const char* kUserFormNoFolder = "Could not create thedirectory.";

namespace form_rec {
// The file path takes bytes 4 to 259, followed by the kind and the template flag, and the name
// starts at 262 with 20 characters and a terminator.
constexpr size_t kBytes = 369, key = 0, file = 4, fileBytes = 256, kind = 260, is_template = 261, name = 262,
                 nameBytes = 21;
}
namespace formc {
constexpr int kFile = 451, kBrowse = 1990, kNormal = 5599, kTemplate = 5588, kOpen = 9876, kDuplicate = 9877;
}

constexpr int32_t kFormTable = 44, kFormKeyIndex = 0, kFormNameIndex = 4;
constexpr uint8_t kFormKind = 12;
constexpr int32_t kFormWriteAdd = 1, kFormWriteUpdate = 2, kFormWriteDelete = 3;
constexpr int32_t kFormNameMissing = 2, kFormNameTaken = 4, kFormNothingSelected = 20, kFormConfirmDelete = 173,
                  kFormNameTooLong = 211, kFormNotFound = 23;
// Up to 35 characters of the name are read although 20 are allowed, so a long name is noticed and
// refused instead of being cut. The 254 characters of the file fit its 256-byte field with the
// terminator.
constexpr int kFormNameChars = 20, kFormNameReadChars = 35, kFormFileReadChars = 254;
constexpr int32_t kFormBrowseKind = 40;

// Filling the list and finding a form by key use the key index; the check for a taken name uses
// the name index.
const ListTableLock kFormLocks[] = {{kFormTable, kFormKeyIndex}, {kFormTable, kFormNameIndex}};
constexpr int32_t kFormFrames[] = {401, 450, 451};

// WS_GROUP on "Normal" starts the radio group, and "Template" must come right after it to belong
// to it. As in any dialog template, the order is also the tab order.
const DialogItem kFormItems[] = {
    {.id = 286, .kind = "Static", .caption = "User Forms Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    {.id = formc::kNormal, .kind = "Button", .caption = "Normal", .style = BS_AUTORADIOBUTTON | WS_GROUP, .x = 7, .y = 130, .cx = 50, .cy = 10},
    {.id = formc::kTemplate, .kind = "Button", .caption = "Template", .style = BS_AUTORADIOBUTTON, .x = 62, .y = 130, .cx = 60, .cy = 10},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 40, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 178, .y = 7, .cx = 157, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&File", .x = 135, .y = 25, .cx = 40, .cy = 8},
    {.id = formc::kFile, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 178, .y = 23, .cx = 137, .cy = 12},
    {.id = formc::kBrowse, .kind = "Button", .caption = "...", .style = BS_PUSHBUTTON, .x = 318, .y = 23, .cx = 17, .cy = 12},
    {.id = formc::kOpen, .kind = "Button", .caption = "O&pen", .style = BS_PUSHBUTTON, .x = 204, .y = 41, .cx = 62, .cy = 14},
    {.id = formc::kDuplicate, .kind = "Button", .caption = "Dupl&icate", .style = BS_PUSHBUTTON, .x = 273, .y = 41, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 95, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 95, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 95, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};

struct UserFormDialogState {
    ListDialogFrame frame;
    bool templates = false;  // the list shows templates ("Template" checked)
};

// A single state serves the whole process; RunUserFormDialog resets it, and one dialog can use it
// at a time.
UserFormDialogState& UserForms() {
    static UserFormDialogState state;
    return state;
}

uint8_t* FormBytes() { return UserForms().frame.record.data(); }

// Returns at most `chars` characters. The buffer has one more for the terminator, and the resize
// cuts the text where it ends: "AB" read with 35 goes from 36 bytes to 2.
std::string FormControlText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// The filter for the list. Records of another kind are left out, and any nonzero template flag
// counts as a template, so each form appears under exactly one of the two radio buttons.
bool IsListedForm(const uint8_t* record) {
    return record[form_rec::kind] == kFormKind && (record[form_rec::is_template] != 0) == UserForms().templates;
}

// IsListedForm reads the templates flag during the fill, so the flag has to be set before this is
// called.
void FillFormList() {
    FillListDialog(UserForms().frame, kFormKeyIndex, form_rec::kBytes, form_rec::name, form_rec::nameBytes, IsListedForm);
}

void ClearForm(HWND dialog) {
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SetDlgItemTextA(dialog, formc::kFile, "");
    // Clears the key too, so a delete after New finds nothing selected, and the kind, which
    // SaveForm sets again.
    std::fill(UserForms().frame.record.begin(), UserForms().frame.record.end(), uint8_t{0});
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenUserForms(HWND dialog) {
    UserFormDialogState& s = UserForms();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kFormLocks), std::end(kFormLocks));
    // A list whose table cannot be held would save into a table nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    ReadListObjectName(s.frame, false);
    // CheckRadioButton takes the lowest and the highest id of the group. Template (5588) is below
    // Normal (5599), so it comes first although it stands second in the dialog.
    CheckRadioButton(dialog, formc::kTemplate, formc::kNormal, formc::kNormal);
    s.templates = false;
    FillFormList();
    ClearForm(dialog);
    EnterListAddMode(s.frame);
    return TRUE;
}

void LoadForm(HWND dialog) {
    // If no record could be selected, the fields stay as they are. Otherwise the buffer now holds
    // the stored form, which Open and the update path use.
    if (!SelectListRecord(UserForms().frame, kFormKeyIndex)) return;
    const uint8_t* r = FormBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, form_rec::name, form_rec::nameBytes).c_str());
    SetDlgItemTextA(dialog, formc::kFile, bytes::load_text(r, form_rec::file, form_rec::fileBytes).c_str());
}

// Returns 0 or a catalogue number, and *focus names the field at fault. The record is filled only
// after the name has passed, so a refused name leaves the old one in the buffer.
int32_t ValidateForm(HWND dialog, int* focus) {
    UserFormDialogState& s = UserForms();
    uint8_t* r = FormBytes();
    *focus = list_ctl::kName;
    const std::string name = TrimmedText(FormControlText(dialog, list_ctl::kName, kFormNameReadChars));
    if (name.empty()) return kFormNameMissing;
    if (name.size() > static_cast<size_t>(kFormNameChars)) return kFormNameTooLong;
    char padded[form_rec::nameBytes] = {};
    // Names are looked up padded with blanks to 20 characters: "AB" becomes AB, 18 blanks and a
    // terminator. Without the padding the 21 bytes would not match the stored form of the name.
    std::fill(padded, padded + kFormNameChars, ' ');
    std::copy(name.begin(), name.end(), padded);
    const FoundHostRecords same = FindHostRecords(kFormTable, kFormNameIndex, padded, sizeof padded);
    // A hit with the record's own key is the form itself and does not count. DuplicateForm sets
    // the key to 0 first, so there even the form's own stored name is taken and the user has to
    // type a new one.
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (bytes::load_i32(same.record(i), form_rec::key) != s.frame.recordKey()) return kFormNameTaken;
    bytes::store_text(r, form_rec::name, form_rec::nameBytes, padded);
    // The radio buttons serve two purposes: they choose what is listed and also what kind of form
    // is saved.
    r[form_rec::is_template] = IsDlgButtonChecked(dialog, formc::kTemplate) == BST_CHECKED ? 1 : 0;

    // Emptied first, so a blank file field leaves no old path behind. SaveForm takes an empty file
    // in a new form as the request for a generated one.
    bytes::store_text(r, form_rec::file, form_rec::fileBytes, "");
    *focus = formc::kFile;
    const std::string file = TrimmedText(FormControlText(dialog, formc::kFile, kFormFileReadChars));
    if (file.empty()) return 0;
    SetDlgItemTextA(dialog, formc::kFile, file.c_str());
    bytes::store_text(r, form_rec::file, form_rec::fileBytes, file);
    return 0;
}

// A new form file in the organisation folder under a generated name; empty when none can be made.
std::string NewGeneratedFormFile() {
    std::string org = LibraryOrgFolder();
    // The folder ends in a separator and the pattern begins with a backslash, so one of the two
    // has to go.
    if (!org.empty()) org.pop_back();
    std::string path;
    if (!MakeUniqueLibraryFileName(org + kUserFormPattern, kUserFormExtension, path)) return "";
    return path;
}

// The file a form names, as it was made: a path without a root lies in the organisation folder.
std::string FormFileOnDisk(const std::string& file) { return ResolveInOrgFolder(file); }

// The form's given file gets its folder and, when missing, an empty file with the form extension.
std::string PlaceGivenFormFile(HWND dialog, const std::string& given) {
    // For "forms\a.txt" the folder is the organisation folder plus "forms\", the name is "a", and
    // the result ends in "forms\a.rur": whatever extension was typed is replaced.
    WindowsPathParts parts = SplitWindowsPath(given);
    std::string folder = parts.drive + parts.folder;
    if (!IsRootedWindowsPath(parts)) folder = LibraryOrgFolder() + parts.folder;
    if (!EnsureLibraryFolder(folder)) MessageBoxA(dialog, kUserFormNoFolder, "Error", MB_OK);
    const std::string path = folder + parts.name + kUserFormExtension;
    // A file that is already there is used as it is; an empty one is made only when none exists.
    if (!LibraryFileExists(path)) CreateEmptyLibraryFile(path);
    return path;
}

// Expects the fields that ValidateForm has put in the buffer. A new form's file is settled before
// the record is written, so the stored record already names it.
int32_t SaveForm(HWND dialog) {
    UserFormDialogState& s = UserForms();
    uint8_t* r = FormBytes();
    // ClearForm leaves the kind at 0, and IsListedForm would hide a form saved that way.
    r[form_rec::kind] = kFormKind;
    if (s.frame.addFlag == 0) {
        // A form that lost its key (a refused Duplicate) is not written over another.
        if (s.frame.recordKey() == 0) {
            LibraryHost().RequestShowCatalogError(dialog, kFormNothingSelected, 0);
            // The message has been shown here, so the caller gets the value for an error already
            // reported and not a catalogue number.
            return kAlreadyReported;
        }
        // An update stores the path as it was typed and neither creates nor moves a file.
        return LibraryHost().RequestWriteRepoRecord(kFormWriteUpdate, kFormTable, r);
    }
    bytes::store_i32(r, form_rec::key, LibraryHost().RequestNextRepoKey(kFormTable));
    const std::string given = bytes::load_text(r, form_rec::file, form_rec::fileBytes);
    if (!given.empty()) {
        // The record gets the completed path, with its folder and the form extension.
        bytes::store_text(r, form_rec::file, form_rec::fileBytes, PlaceGivenFormFile(dialog, given));
    } else if (const std::string path = NewGeneratedFormFile(); !path.empty()) {
        CreateEmptyLibraryFile(path);
        const WindowsPathParts parts = SplitWindowsPath(path);
        // A generated file is stored by name and extension alone. FormFileOnDisk later adds the
        // organisation folder again.
        bytes::store_text(r, form_rec::file, form_rec::fileBytes, parts.name + parts.extension);
    }
    return LibraryHost().RequestWriteRepoRecord(kFormWriteAdd, kFormTable, r);
}

bool ValidateAndSaveForm(HWND dialog) { return CheckAndSaveListRecord(dialog, ValidateForm, SaveForm); }

void NextForm(HWND dialog) {
    UserFormDialogState& s = UserForms();
    // Counts the text before trimming: 18 letters and 5 blanks make 23 and are stopped here. OK
    // skips this test and relies on ValidateForm, which counts after trimming.
    if (GetWindowTextLengthA(GetDlgItem(dialog, list_ctl::kName)) > kFormNameChars) {
        MessageBoxA(0, kUserFormTooLong, nullptr, MB_OK);
        SetFocus(GetDlgItem(dialog, list_ctl::kName));
        // Selects the whole name, so that typing replaces it.
        SendDlgItemMessageA(dialog, list_ctl::kName, EM_SETSEL, 0, -1);
        return;
    }
    // Read before the save, so AfterListSave learns whether a form was updated or added.
    const bool update = s.frame.addFlag == 0;
    if (!ValidateAndSaveForm(dialog)) return;
    AfterListSave(s.frame, update, FillFormList);
}

void DeleteForm(HWND dialog) {
    UserFormDialogState& s = UserForms();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kFormNothingSelected, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kFormConfirmDelete, 0) != IDOK) return;
    // The stored record is fetched by key, since the buffer may contain edits that were not saved.
    // That matters below, where its file path decides which file goes.
    FoundHostRecords stored = FindHostRecordsByKey(kFormTable, kFormKeyIndex, key);
    int32_t status = stored.status;
    // Finding no record is turned into status 23 and reported like any other failure.
    if (status == 0 && stored.count() == 0) status = kFormNotFound;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kFormWriteDelete, kFormTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        // Leaves before the file is touched, so a form that could not be deleted keeps its file.
        return;
    }
    // Only a file the organisation keeps goes with the form.
    const std::string file = bytes::load_text(stored.record(0), form_rec::file, form_rec::fileBytes);
    if (!file.empty()) {
        const std::string path = FormFileOnDisk(file);
        if (IsInsideOrgFolder(path)) DeleteFileA(path.c_str());
    }
    AfterListSave(s.frame, true, FillFormList);
}

void DuplicateForm(HWND dialog) {
    UserFormDialogState& s = UserForms();
    // Only a form picked from the list can be duplicated; while one is being added the command
    // does nothing.
    if (s.frame.addFlag != 0) return;
    uint8_t* r = FormBytes();
    // The buffer now stands for a new form. If ValidateForm refuses, the key stays 0 and SaveForm
    // will not write the buffer as an update.
    bytes::store_i32(r, form_rec::key, 0);
    int focus = list_ctl::kName;
    if (const int32_t error = ValidateForm(dialog, &focus); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        SetFocus(GetDlgItem(dialog, focus));
        return;
    }
    // When no name can be generated this is empty; the new form is then stored without a file and
    // the copying below is skipped.
    const std::string copy = NewGeneratedFormFile();
    bytes::store_i32(r, form_rec::key, LibraryHost().RequestNextRepoKey(kFormTable));
    r[form_rec::kind] = kFormKind;
    bytes::store_text(r, form_rec::file, form_rec::fileBytes, copy);
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kFormWriteAdd, kFormTable, r); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    // The source comes from the edit field, because the file in the buffer was replaced by the
    // copy's path above.
    const std::string source = TrimmedText(FormControlText(dialog, formc::kFile, kFormFileReadChars));
    // FALSE lets the copy overwrite a file that already has the target name.
    if (!source.empty() && !copy.empty()) CopyFileA(FormFileOnDisk(source).c_str(), copy.c_str(), FALSE);
    FillFormList();
    // Clears the fields and returns to add mode, just as a click on New would.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

void BrowseFormFile(HWND dialog) {
    // The pattern is the starting value for the file chooser. If it comes back unchanged, no file
    // was picked and the field keeps its text. A picked path goes into the edit field only and
    // reaches the record with the next check.
    char path[form_rec::fileBytes + 8] = "*.rur";
    if (LibraryHost().RequestBrowseAttachmentFile(dialog, path, kFormBrowseKind) != 0 && path[0] != 0 &&
        std::string(path) != "*.rur")
        SetDlgItemTextA(dialog, formc::kFile, path);
}

void CloseUserForms(HWND dialog) {
    // Marks the list as changed on every close, before the table is written; the save and delete
    // handlers here do not do it themselves.
    SetListChanged(1);
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kFormTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            // A failed write keeps the dialog and its locks, so the user can close it again later.
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(UserForms().frame);
    EndDialog(dialog, 1);
}

BOOL UserFormsCommand(HWND dialog, int id, int code) {
    UserFormDialogState& s = UserForms();
    // Until the frame has its notes, commands are swallowed without effect.
    if (s.frame.notes == 0) return TRUE;
    // Comes before the switch, so a change in any edit field updates the buttons whatever its id.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadForm(dialog);
        return TRUE;
    case formc::kNormal: case formc::kTemplate:
        // The flag has to follow the button before the refill, as the filter reads the flag and
        // not the button.
        s.templates = IsDlgButtonChecked(dialog, formc::kTemplate) == BST_CHECKED;
        FillFormList();
        return TRUE;
    case list_ctl::kNew:
        ClearForm(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextForm(dialog); return TRUE;
    case list_ctl::kOk:
        // A successful save is followed by the Cancel command, so OK and Cancel share one way of
        // closing.
        if (ValidateAndSaveForm(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteForm(dialog); return TRUE;
    case formc::kBrowse: BrowseFormFile(dialog); return TRUE;
    case formc::kOpen:
        // Opens the file named in the record buffer, so a path typed but not yet checked is not
        // used. While a form is being added, Open does nothing.
        if (s.frame.addFlag == 0)
            LibraryHost().RequestStartFormDesigner(dialog, bytes::load_text(FormBytes(), form_rec::file, form_rec::fileBytes).c_str());
        return TRUE;
    case formc::kDuplicate: DuplicateForm(dialog); return TRUE;
    case list_ctl::kCancel: CloseUserForms(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR UserFormsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenUserForms(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kFormFrames, static_cast<int32_t>(std::size(kFormFrames)));
        return TRUE;
    // The result for a colour message is the brush, which a dialog procedure hands back directly.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return UserFormsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunUserFormDialog(HWND owner, int32_t id) {
    UserForms() = UserFormDialogState{};
    UserFormDialogState& s = UserForms();
    s.frame.table = kFormTable;
    // Gives the buffer its 369 bytes before the dialog starts; the handlers write at fixed offsets
    // and do not enlarge it.
    s.frame.record.assign(form_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "User Forms";
    tpl.cx = 342;
    tpl.cy = 146;
    tpl.items = kFormItems;
    tpl.count = std::size(kFormItems);
    // The template is built in memory, so it must be registered under its name before
    // DialogBoxParamA asks for that name.
    RegisterDialogTemplate(FieldsModule().instance, kUserFormTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kUserFormTemplate, owner, UserFormsProc,
                    static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(id))));
    // Covers endings that bypass CloseUserForms, such as an opening that failed to get its locks.
    ReleaseListDialog(s.frame);
    return 1;
}
