// The UML model links dialog over the list dialog frame. Departures from the frame: no notes, no
// broadcast, no process scan; a model file is opened (and made) through the UML object model before
// its link is written, and stays on disk when the link is deleted.
#include "libs/objectfields/model_links_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/library_files.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "outside/objvane/objvane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Edits links to model files, each a 300-byte record with a name and a path, in one shared buffer
// that belongs to the dialog's single state. Loading fills the buffer from the list selection;
// validation puts the trimmed name and path into it; saving settles the final file path, tries to
// open the model, and only then adds or updates the record. The run function prepares state and
// template, opening takes the locks before the list is filled, and closing writes the table back
// before the locks are released.
constexpr const char* kModelTemplate = "MODELDLG";
// Begins with a backslash, so the folder put before it must not end in one.
constexpr const char* kModelPattern = "\\KMDXXXXX";
constexpr const char* kModelExtension = ".kmd";
constexpr const char* kModelTooLong = "Sorry,you can not enter more than 20 bytes";
constexpr const char* kModelNoFolder = "Could not create the directory";

namespace model_rec {
// The path fills bytes 4 to 259 and the owner 260 to 263; the name follows at 272 with 20
// characters and a terminator, ending at 292. Changing one width means moving the offsets behind
// it.
constexpr size_t kBytes = 300, key = 0, path = 4, pathBytes = 256, owner = 260, name = 272, nameBytes = 21;
}
namespace modelc {
constexpr int kPath = 451, kBrowse = 1990, kOpen = 9876;
}

constexpr int32_t kModelTable = 95, kModelKeyIndex = 0, kModelNameIndex = 5;
constexpr int32_t kModelWriteAdd = 1, kModelWriteUpdate = 2, kModelWriteDelete = 3;
// Most of these are catalogue messages for the second argument of RequestShowCatalogError;
// kModelNotFound is used as a status and goes into the third.
constexpr int32_t kModelNameMissing = 2, kModelNameTaken = 4, kModelNothingSelected = 20, kModelConfirmDelete = 173,
                  kModelNameTooLong = 211, kModelNoFile = 931, kModelNotFound = 23;
// Reading 35 characters lets a name over the limit of 20 be noticed and refused. The path is read
// up to 254 characters, which fits its 256-byte field with the terminator.
constexpr int kModelNameChars = 20, kModelNameReadChars = 35, kModelPathReadChars = 254;
constexpr int32_t kModelBrowseKind = 30;

// The key index serves the list and the look-up before a delete; the name index serves the
// duplicate check.
const ListTableLock kModelLocks[] = {{kModelTable, kModelKeyIndex}, {kModelTable, kModelNameIndex}};
constexpr int32_t kModelFrames[] = {450, 451, 401};

const DialogItem kModelItems[] = {
    {.id = 286, .kind = "Static", .caption = "UML Models Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 40, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 178, .y = 7, .cx = 157, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Model File", .x = 135, .y = 25, .cx = 40, .cy = 8},
    {.id = modelc::kPath, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 178, .y = 23, .cx = 137, .cy = 12},
    {.id = modelc::kBrowse, .kind = "Button", .caption = "...", .style = BS_PUSHBUTTON, .x = 318, .y = 23, .cx = 17, .cy = 12},
    {.id = modelc::kOpen, .kind = "Button", .caption = "O&pen", .style = BS_PUSHBUTTON, .x = 273, .y = 41, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 95, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 95, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 95, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};

struct ModelDialogState {
    ListDialogFrame frame;
};

// Shared by all functions here and reset by RunModelDialog, so one models dialog can run at a
// time.
ModelDialogState& Models() {
    static ModelDialogState state;
    return state;
}

uint8_t* ModelBytes() { return Models().frame.record.data(); }

std::string ModelControlText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    // The length is taken up to the first terminator; as the buffer starts zeroed, a call that
    // writes nothing gives an empty string.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

void FillModelList() {
    FillListDialog(Models().frame, kModelKeyIndex, model_rec::kBytes, model_rec::name, model_rec::nameBytes, nullptr);
}

void ClearModel(HWND dialog) {
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SetDlgItemTextA(dialog, modelc::kPath, "");
    // The key becomes 0 with the rest, which makes SaveModel add a record and DeleteModel report
    // that nothing is selected.
    std::fill(Models().frame.record.begin(), Models().frame.record.end(), uint8_t{0});
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenModels(HWND dialog) {
    ModelDialogState& s = Models();
    // Handle and locks have to be in the frame before AcquireListDialog uses it.
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kModelLocks), std::end(kModelLocks));
    // A list whose table cannot be held would save into a table nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    ReadListObjectName(s.frame, false);
    FillModelList();
    ClearModel(dialog);
    EnterListAddMode(s.frame);
    return TRUE;
}

void LoadModel(HWND dialog) {
    // Nothing is overwritten in the controls when no record could be selected.
    if (!SelectListRecord(Models().frame, kModelKeyIndex)) return;
    const uint8_t* r = ModelBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, model_rec::name, model_rec::nameBytes).c_str());
    SetDlgItemTextA(dialog, modelc::kPath, bytes::load_text(r, model_rec::path, model_rec::pathBytes).c_str());
}

int32_t ValidateModel(HWND dialog, int* focus) {
    uint8_t* r = ModelBytes();
    *focus = list_ctl::kName;
    // The length is judged after trimming, so 20 letters followed by blanks still pass.
    const std::string name = TrimmedText(ModelControlText(dialog, list_ctl::kName, kModelNameReadChars));
    if (name.empty()) return kModelNameMissing;
    if (name.size() > static_cast<size_t>(kModelNameChars)) return kModelNameTooLong;
    char padded[model_rec::nameBytes] = {};
    // Brings the name into the form used for the index search: "Net" becomes three letters, 17
    // blanks and the terminator, 21 bytes in all.
    std::fill(padded, padded + kModelNameChars, ' ');
    std::copy(name.begin(), name.end(), padded);
    bytes::store_text(r, model_rec::name, model_rec::nameBytes, padded);
    const FoundHostRecords same = FindHostRecords(kModelTable, kModelNameIndex, padded, sizeof padded);
    // The record being edited is found under its own name as well, so only a different key makes
    // the name taken. A new link has key 0 and clashes with any stored record of that name.
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (bytes::load_i32(same.record(i), model_rec::key) != Models().frame.recordKey()) return kModelNameTaken;

    // Emptied first, so that clearing the path of an existing link does not leave the old one in
    // the record. An empty path is accepted here; SaveModel then has a file name made up.
    bytes::store_text(r, model_rec::path, model_rec::pathBytes, "");
    const std::string path = TrimmedText(ModelControlText(dialog, modelc::kPath, kModelPathReadChars));
    if (path.empty()) return 0;
    // Shows the user the trimmed path that is about to be stored.
    SetDlgItemTextA(dialog, modelc::kPath, path.c_str());
    bytes::store_text(r, model_rec::path, model_rec::pathBytes, path);
    return 0;
}

std::string PlaceModelFile(HWND dialog, const std::string& given) {
    if (given.empty()) {
        std::string org = LibraryOrgFolder();
        // Drops the closing separator, since the pattern brings its own: "C:\Org\" becomes
        // "C:\Org" before "\KMDXXXXX" is added.
        if (!org.empty()) org.pop_back();
        std::string path;
        MakeUniqueLibraryFileName(org + kModelPattern, kModelExtension, path);
        return path;
    }
    const WindowsPathParts parts = SplitWindowsPath(given);
    // A path without a root is taken relative to the organisation folder: with "C:\Org\", the
    // entry "models\shop" becomes "C:\Org\models\shop.kmd".
    const std::string folder = IsRootedWindowsPath(parts) ? parts.drive + parts.folder : LibraryOrgFolder() + parts.folder;
    // A folder that cannot be made is reported but does not end the save; whether the model opens
    // decides that in SaveModel.
    if (!EnsureLibraryFolder(folder)) MessageBoxA(dialog, kModelNoFolder, "Error", MB_OK | MB_ICONINFORMATION);
    return folder + parts.name + kModelExtension;
}

// The model file must open before its link is written. A model that does not open leaves the
// entry as typed (no message: the model library has said what went wrong).
int32_t SaveModel(HWND dialog) {
    ModelDialogState& s = Models();
    uint8_t* r = ModelBytes();
    bytes::store_i32(r, model_rec::owner, 0);
    const std::string path = PlaceModelFile(dialog, bytes::load_text(r, model_rec::path, model_rec::pathBytes));
    bytes::store_text(r, model_rec::path, model_rec::pathBytes, path);
    // Read back from the record so that the model is opened under the path as stored, including
    // any cut to the width of the field.
    const std::string stored = bytes::load_text(r, model_rec::path, model_rec::pathBytes);
    ObjvaneModelRecord model{};
    // The model record holds the path as a 32-bit value, so a token stands in for the address.
    // `stored` must live, and the token must stay registered, until the model calls are done.
    const DWORD token = MakeAddressToken(stored.c_str());
    bytes::store_u32(model.bytes, kObjvaneModelPathField, token);
    const int32_t opened = OpenModel(model);
    // Opening is only a test here, so a model that opened is closed at once; nonzero means
    // success.
    if (opened != 0) CloseModel(model);
    ReleaseAddressToken(token);
    // Comes after the token is released, so both outcomes give it back. The table has not been
    // touched at this point.
    if (opened == 0) return kAlreadyReported;
    // The key in the record, not the add flag, decides between add and update.
    if (s.frame.recordKey() == 0) {
        bytes::store_i32(r, model_rec::key, LibraryHost().RequestNextRepoKey(kModelTable));
        const int32_t status = LibraryHost().RequestWriteRepoRecord(kModelWriteAdd, kModelTable, r);
        // A link that was not added has no key: the next try adds it again.
        if (status != 0) bytes::store_i32(r, model_rec::key, 0);
        return status;
    }
    return LibraryHost().RequestWriteRepoRecord(kModelWriteUpdate, kModelTable, r);
}

bool ValidateAndSaveModel(HWND dialog) { return CheckAndSaveListRecord(dialog, ValidateModel, SaveModel); }

void NextModel(HWND dialog) {
    ModelDialogState& s = Models();
    // Measures the raw text, before any trimming: 18 letters with three blanks make 21 and are
    // stopped here, though OK would trim them to 18 and accept the name.
    if (GetWindowTextLengthA(GetDlgItem(dialog, list_ctl::kName)) > kModelNameChars) {
        MessageBoxA(0, kModelTooLong, nullptr, MB_OK);
        SetFocus(GetDlgItem(dialog, list_ctl::kName));
        // 0 and -1 select the whole text, so typing replaces it.
        SendDlgItemMessageA(dialog, list_ctl::kName, EM_SETSEL, 0, -1);
        return;
    }
    // Noted before the save, because AfterListSave needs to know which kind of save took place.
    const bool update = s.frame.addFlag == 0;
    if (!ValidateAndSaveModel(dialog)) return;
    AfterListSave(s.frame, update, FillModelList);
}

void DeleteModel(HWND dialog) {
    ModelDialogState& s = Models();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kModelNothingSelected, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kModelConfirmDelete, 0) != IDOK) return;
    // The record is fetched again by key, and that stored copy is what the delete passes on, so
    // edits not yet saved in the buffer play no part.
    FoundHostRecords stored = FindHostRecordsByKey(kModelTable, kModelKeyIndex, key);
    int32_t status = stored.status;
    // An empty result without an error must not reach record(0), so it is turned into a failure.
    if (status == 0 && stored.count() == 0) status = kModelNotFound;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kModelWriteDelete, kModelTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    AfterListSave(s.frame, true, FillModelList);
}

void OpenModelFile(HWND dialog) {
    // Uses the text in the control and not the record, so a path can be opened before its link is
    // saved.
    const std::string path = TrimmedText(ModelControlText(dialog, modelc::kPath, kModelPathReadChars));
    if (path.empty()) {
        LibraryHost().RequestShowCatalogError(dialog, kModelNoFile, 0);
        return;
    }
    LibraryHost().RequestStartUmlModeller(dialog, path.c_str());
}

void BrowseModelFile(HWND dialog) {
    // The buffer goes in as the file pattern and comes back as the choice. A result of 0, an empty
    // text or the unchanged pattern all leave the path field as it was.
    char path[model_rec::pathBytes + 8] = "*.kmd";
    if (LibraryHost().RequestBrowseAttachmentFile(dialog, path, kModelBrowseKind) != 0 && path[0] != 0 &&
        std::string(path) != "*.kmd")
        SetDlgItemTextA(dialog, modelc::kPath, path);
}

void CloseModels(HWND dialog) {
    // Set on every attempt to close, Cancel included, before it is known whether the write
    // succeeds.
    SetListChanged(1);
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kModelTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            // A failed write keeps the dialog and its locks, so the user can try to close again.
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(Models().frame);
    EndDialog(dialog, 1);
}

BOOL ModelsCommand(HWND dialog, int id, int code) {
    ModelDialogState& s = Models();
    // Until `notes` is nonzero no command has an effect, closing included.
    if (s.frame.notes == 0) return TRUE;
    // Comes before the switch so that both edit fields share it; text set by LoadModel or
    // ClearModel triggers it too and keeps the buttons in step.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadModel(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearModel(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextModel(dialog); return TRUE;
    case list_ctl::kOk:
        // OK closes by sending the Cancel command, so both buttons share the write-back in
        // CloseModels; a failed check or save leaves the dialog open.
        if (ValidateAndSaveModel(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteModel(dialog); return TRUE;
    case modelc::kBrowse: BrowseModelFile(dialog); return TRUE;
    case modelc::kOpen: OpenModelFile(dialog); return TRUE;
    case list_ctl::kCancel: CloseModels(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ModelsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenModels(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kModelFrames, static_cast<int32_t>(std::size(kModelFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // The value returned for a colour message is the brush itself and must not be replaced by
        // TRUE.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ModelsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    // Lets the frame deal with Alt and a letter that matches no menu; FALSE leaves the key to the
    // default handling.
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunModelDialog(HWND owner, int32_t id) {
    Models() = ModelDialogState{};
    ModelDialogState& s = Models();
    s.frame.table = kModelTable;
    // Sized before the dialog starts, since the field offsets reach up to byte 292 and nothing
    // later enlarges the buffer.
    s.frame.record.assign(model_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "UML Models";
    tpl.cx = 342;
    tpl.cy = 134;
    tpl.items = kModelItems;
    tpl.count = std::size(kModelItems);
    RegisterDialogTemplate(FieldsModule().instance, kModelTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kModelTemplate, owner, ModelsProc,
                    static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(id))));
    // Runs however the dialog ended, including a failed opening that skipped CloseModels.
    ReleaseListDialog(s.frame);
    return 1;
}
