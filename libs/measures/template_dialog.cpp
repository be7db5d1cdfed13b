// The "Templates" dialog (template "TEMPLATE"): the message templates a measure's notice names.
// A template is a record of kind 17 in table 6 whose text, kept in the host's notes store under
// the owner label "CODING", is the subject, one carriage return and the body.
#include "libs/measures/expression_checker.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/measures.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/library_host.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string>

namespace measures {
namespace template_ui {
namespace {

// Lets the user list, add, edit and delete the kind 17 records of table 6 in one modal dialog. A
// single static state holds the form's record bytes, its notes block and two table locks. Opening
// takes the locks and fills the list; choosing an entry loads it into those buffers, and Next or
// OK validates the fields back into them before saving the text and then the record. OK and Cancel
// leave through the same close routine, which writes the table if the host asks for it and
// releases the locks, so Cancel does not roll back an earlier Next or Delete.
constexpr char kTemplateTemplate[] = "TEMPLATE";
// kNew has the value of IDOK, the command a Windows dialog gets for the Enter key when it has no
// default button, so the OK button needs the separate id 407.
constexpr int kName = 450, kSubject = 451, kBody = 260, kList = 401, kListLabel = 286, kNext = 402, kDelete = 404,
              kOk = 407, kNew = 1;
// Table 6 is read through two indexes, one by key and one by name, and each is locked separately
// while the dialog is open.
constexpr int32_t kShortObjects = 6, kKeyIndex = 1, kNameIndex = 2;
constexpr uint8_t kTemplateKind = 17;
// Byte 0 holds the kind, bytes 1 to 4 the key, the 36 bytes from 5 the name, and bytes 50 to 53
// the key of the text in the notes store. The integers sit at unaligned offsets, so they are read
// and written through the bytes helpers.
constexpr size_t kRecordBytes = 69, kKeyAt = 1, kNameAt = 5, kTextKeyAt = 50;
// Subject and body are cut to this length separately, so the joined text can reach 4095 + 1 + 4095
// = 8191 characters.
constexpr size_t kTextChars = 4095;

// The one form being edited. A key of 0 in the record means it is not stored yet, and the notes
// block owns a global memory handle that must be freed before the block is overwritten.
struct TemplateDialogState {
    std::array<uint8_t, kRecordBytes> record{};
    int32_t addFlag = 0;
    std::array<uint8_t, 293> notes{};
    // -1 means the lock is not held, and CloseTemplates releases only a lock with another value.
    int32_t lockKey = -1, lockName = -1;
    bool ended = false;
    std::string label;
};

TemplateDialogState& State() {
    static TemplateDialogState state;
    return state;
}

// The template confirmed with OK, preselected on the next opening.
int32_t gConfirmedTemplate = 0;

// Leaves the key at 0, which StoreTemplate takes as an add and ValidateTemplate as a record with
// no stored row of its own.
void ResetRecord() {
    State().record.fill(0);
    State().record[0] = kTemplateKind;
}

// Returns the form to an empty, unsaved template. It also drops the list selection, so a caller
// that still needs the selected key must read it first.
void ClearForm(HWND d) {
    TemplateDialogState& s = State();
    ResetRecord();
    for (int id : {kName, kSubject, kBody}) SetDlgItemTextA(d, id, "");
    SendDlgItemMessageA(d, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The handle inside the block has to be freed before the fill, which would otherwise lose the
    // only reference to it. The owner label is then written again because the fill erased it.
    LibraryHost().RequestFreeObjectNotes(s.notes.data());
    s.notes.fill(0);
    bytes::store_text(s.notes.data(), notes_block::kind_label.offset, notes_block::kind_label.width, "CODING");
}

// The template's text as the notes store keeps it, without the store's note markup.
std::string NoteText() {
    const uint8_t* notes = State().notes.data();
    HGLOBAL handle = static_cast<HGLOBAL>(bytes::load_u32(notes, notes_block::text.offset));
    const auto* text = static_cast<const char*>(GlobalLock(handle));
    if (text == nullptr) return "";
    // The length is bounded by the size of the memory block, so a text without a terminator is not
    // read past its end.
    std::string out(text, strnlen(text, GlobalSize(handle)));
    GlobalUnlock(handle);
    // The host edits the buffer in place and is given its full size, so the terminator is made
    // part of that size. Going through c_str() afterwards cuts the result at the first terminator,
    // wherever the host left it.
    out.push_back('\0');
    LibraryHost().RequestExtractGeneralNoteText(out.data(), static_cast<int32_t>(out.size()));
    return std::string(out.c_str());
}

// Fills the form from the stored record with this key. If no record of the right kind is found,
// the form keeps what it shows.
void LoadTemplate(HWND d, int32_t key) {
    TemplateDialogState& s = State();
    for (const Record& r : ReadRecordsWithKey(kShortObjects, kKeyIndex, key)) {
        if (r[0] != kTemplateKind) continue;
        // Clearing comes before the copy because it resets the record and the notes block that the
        // next lines fill.
        ClearForm(d);
        std::memcpy(s.record.data(), r.data(), kRecordBytes);
        SetDlgItemTextA(d, kName, NameAt(r.data(), kNameAt).c_str());
        bytes::store_i32(s.notes.data(), notes_block::text_id.offset, bytes::load_i32(r.data(), kTextKeyAt));
        LibraryHost().RequestLoadObjectNotes(s.notes.data());
        const std::string text = NoteText();
        // The first carriage return divides the text: "Late\rPlease act" gives the subject "Late"
        // and the body "Please act". A text without one goes into the body whole and leaves the
        // subject empty.
        const size_t cr = text.find('\r');
        SetDlgItemTextA(d, kSubject, cr == std::string::npos ? "" : text.substr(0, cr).c_str());
        SetDlgItemTextA(d, kBody, cr == std::string::npos ? text.c_str() : text.substr(cr + 1).c_str());
        SelectListData(d, kList, key);
        return;
    }
}

void FillTemplateList(HWND d) { LibraryHost().RequestLoadTable6List(d, kTemplateKind); }

// The host receives the address of the flag, not just its value, so the flag may differ from the
// argument once this returns.
void ToggleMode(HWND d, int32_t flag) {
    State().addFlag = flag;
    LibraryHost().RequestToggleListAddMode(d, &State().addFlag, State().label.c_str(), 1);
}

// Checks the fields and, as it goes, moves them into the record and the notes block, ready for
// StoreTemplate. A result other than 0 is the catalogue message to show; the name may already be
// in the record when the subject is refused.
int32_t ValidateTemplate(HWND d) {
    TemplateDialogState& s = State();
    const std::string name = BlankTrimmed(ItemText(d, kName).substr(0, 35));
    if (name.empty()) return 2;
    if (MeasureNameCharacterCode(name.c_str()) != 0) return 1114;
    // The record's own key is left out of the duplicate search, so a template can be saved again
    // under its own name. For a new one the key is 0.
    const int32_t key = bytes::load_i32(s.record.data(), kKeyAt);
    for (const Record& r : ReadAllRecords(kShortObjects, kNameIndex, kRecordBytes))
        if (r[0] == kTemplateKind && bytes::load_i32(r.data(), kKeyAt) != key && SameName(NameAt(r.data(), kNameAt), name)) return 4;
    bytes::store_padded(s.record.data(), kNameAt, 36, name);
    const std::string subject = BlankTrimmed(ItemText(d, kSubject).substr(0, kTextChars));
    if (subject.empty()) return 1077;  // 131 names a missing pick-list entry
    const std::string body = ItemText(d, kBody).substr(0, kTextChars);
    const std::string text = subject + "\r" + body;
    uint8_t* notes = s.notes.data();
    HGLOBAL old = static_cast<HGLOBAL>(bytes::load_u32(notes, notes_block::text.offset));
    // Resizing may return a different handle, so the result is written back to the block below.
    // The extra byte is for the terminator.
    HGLOBAL handle = old ? GlobalReAlloc(old, text.size() + 1, GMEM_MOVEABLE | GMEM_ZEROINIT) : GlobalAlloc(GHND, text.size() + 1);
    if (handle == 0) return 0;
    if (auto* p = static_cast<char*>(GlobalLock(handle))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(handle);
    }
    bytes::store_u32(notes, notes_block::text.offset, handle);
    // The 2 covers the carriage return and the terminator: "Hi" and "Yes" give 2 + 3 + 2 = 7, the
    // same number of bytes as were allocated.
    bytes::store_i32(notes, notes_block::length.offset, static_cast<int32_t>(subject.size() + body.size() + 2));
    // A positive text id means the notes store already has this text; otherwise it is marked as
    // new.
    const bool stored = bytes::load_i32(notes, notes_block::text_id.offset) > 0;
    bytes::store_i32(notes, notes_block::state.offset, stored ? notes_state::loaded : notes_state::new_text);
    return 0;
}

// Deletes the stored record or saves the one in the form, and returns the host's status, with 0
// for success. Saving expects ValidateTemplate to have filled the buffers.
int32_t StoreTemplate(bool remove) {
    TemplateDialogState& s = State();
    uint8_t* notes = s.notes.data();
    if (remove) {
        const int32_t key = bytes::load_i32(s.record.data(), kKeyAt);
        // The row is read again and passed to the delete as stored, so unsaved edits in the form
        // do not matter.
        for (const Record& r : ReadRecordsWithKey(kShortObjects, kKeyIndex, key))
            if (r[0] == kTemplateKind) return LibraryHost().RequestWriteRepoRecord(kWriteDelete, kShortObjects, r.data());
        return kNotFound;
    }
    if (bytes::load_u32(notes, notes_block::text.offset) != 0) {
        // The text goes first because the record must carry the text id that the block holds after
        // the save.
        LibraryHost().RequestSaveObjectNotes(notes);
        bytes::store_i32(s.record.data(), kTextKeyAt, bytes::load_i32(notes, notes_block::text_id.offset));
    }
    if (bytes::load_i32(s.record.data(), kKeyAt) == 0) {
        // The new key is put in the form's record too, which is where the OK command finds it
        // afterwards.
        bytes::store_i32(s.record.data(), kKeyAt, NextKey(kShortObjects));
        return LibraryHost().RequestWriteRepoRecord(kWriteAdd, kShortObjects, s.record.data());
    }
    return LibraryHost().RequestWriteRepoRecord(kWriteReplace, kShortObjects, s.record.data());
}

bool ValidateAndStore(HWND d) {
    // The two kinds of failure use different arguments: a validation code is passed as the
    // message, a store status as the last argument with message 0.
    if (const int32_t message = ValidateTemplate(d); message != 0) {
        LibraryHost().RequestShowCatalogError(d, message, 0);
        return false;
    }
    if (const int32_t status = StoreTemplate(false); status != 0) {
        LibraryHost().RequestShowCatalogError(d, 0, status);
        return false;
    }
    return true;
}

// Returns false if the table could not be written; the dialog then stays open with its locks, and
// the user can try again.
bool CloseTemplates(HWND d) {
    TemplateDialogState& s = State();
    if (s.ended) return true;
    // Cancel therefore forgets the preselected template, while OK sets it again after this
    // function has succeeded.
    gConfirmedTemplate = 0;
    LibraryHost().RequestSetHostValue(2, 1);
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kShortObjects);
        if (status == 0) LibraryHost().RequestSaveOrgTextsTable();
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(d, 0, status);
            return false;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    if (s.lockKey != -1) LibraryHost().RequestReleaseRepoTable(s.lockKey, kShortObjects, kKeyIndex);
    if (s.lockName != -1) LibraryHost().RequestReleaseRepoTable(s.lockName, kShortObjects, kNameIndex);
    LibraryHost().RequestFreeObjectNotes(s.notes.data());
    s.ended = true;
    EndDialog(d, IDOK);
    return true;
}

INT_PTR InitTemplates(HWND d) {
    TemplateDialogState& s = State();
    // The state is static and outlives the dialog, so the values of the previous run, with its
    // ended flag, are replaced here.
    s = TemplateDialogState{};
    LibraryHost().RequestSetHostValue(2, 0);
    s.lockKey = LibraryHost().RequestLockRepoTable(kShortObjects, kKeyIndex);
    s.lockName = LibraryHost().RequestLockRepoTable(kShortObjects, kNameIndex);
    if (s.lockKey == -1 || s.lockName == -1) {
        LibraryHost().RequestShowCatalogError(d, 0, 1);
        return TRUE;
    }
    char label[64] = {};
    // The string id is built from the kind: 980 + 17 = 997.
    LibraryHost().RequestLoadShortString(980 + kTemplateKind, label);
    s.label = label;
    ClearForm(d);
    ToggleMode(d, 0);
    SetDlgItemTextA(d, kListLabel, (s.label + " Lis&t").c_str());
    FillTemplateList(d);
    // Reopens on the template last confirmed with OK, after the list is filled so that its entry
    // can be selected.
    if (gConfirmedTemplate != 0) {
        LoadTemplate(d, gConfirmedTemplate);
        ToggleMode(d, 1);
        SetFocus(GetDlgItem(d, kName));
    }
    return TRUE;
}

INT_PTR TemplateCommand(HWND d, int id, int code) {
    TemplateDialogState& s = State();
    // Commands that still arrive after EndDialog must not touch the released locks or the freed
    // notes.
    if (s.ended) return TRUE;
    switch (id) {
    case kNext:
        if (ValidateAndStore(d)) {
            FillTemplateList(d);
            // The form's record now holds the key just stored; without the clearing, the next save
            // would replace that record instead of adding one.
            ClearForm(d);
            ToggleMode(d, 0);
        }
        return TRUE;
    case kOk:
        if (ValidateAndStore(d)) {
            const int32_t key = bytes::load_i32(s.record.data(), kKeyAt);
            // The key is assigned after the close because CloseTemplates sets the variable to 0.
            if (CloseTemplates(d)) gConfirmedTemplate = key;
        }
        return TRUE;
    case kDelete: {
        // With a key of 0 nothing stored is loaded, so there is nothing to delete.
        if (bytes::load_i32(s.record.data(), kKeyAt) == 0) {
            LibraryHost().RequestShowCatalogError(d, 20, 0);
            return TRUE;
        }
        if (LibraryHost().RequestAskCatalogOkCancel(d, 173, 0) != IDOK) return TRUE;
        if (const int32_t status = StoreTemplate(true); status != 0) {
            LibraryHost().RequestShowCatalogError(d, 0, status);
            return TRUE;
        }
        ClearForm(d);
        FillTemplateList(d);
        ToggleMode(d, 0);
        return TRUE;
    }
    case kNew:
        ClearForm(d);
        ToggleMode(d, 0);
        return TRUE;
    case IDCANCEL: CloseTemplates(d); return TRUE;
    case kList:
        if (code == LBN_SELCHANGE) {
            // The key is read before LoadTemplate, whose clearing step removes the selection and
            // which then selects the entry again by key.
            const int32_t key = LibraryHost().RequestGetListSelKey(d, kList);
            ToggleMode(d, 1);
            if (s.addFlag == 0) LoadTemplate(d, key);
        }
        return TRUE;
    case kName: case kSubject: case kBody:
        if (code == EN_CHANGE) LibraryHost().RequestUpdateListDialogButtons(d, 1, &s.addFlag, 1);
        return TRUE;
    default: return FALSE;
    }
}

void PaintTemplates(HWND d) {
    static const int32_t kFramed[] = {kName, kSubject, kBody, 704, kList};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(d, &ps);
    // The host takes the first and last index of the array, not a count: 0 and 4 for these five
    // ids.
    LibraryHost().RequestDrawDialogControlFrames(dc, d, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(d, &ps);
}

INT_PTR CALLBACK MeasureTemplateDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return InitTemplates(d);
    case WM_PAINT: PaintTemplates(d); return TRUE;
    case WM_MENUCHAR:
        // Alt+T moves to the list, matching the letter marked in the label "Lis&t".
        if (LOWORD(wParam) == 't' || LOWORD(wParam) == 'T') SetFocus(GetDlgItem(d, kList));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
        // The colour messages are numbered consecutively from WM_CTLCOLORMSGBOX, so the difference
        // is the control type: 1 for an edit, 2 for a list box, 6 for a static.
        const int32_t controlType = static_cast<int32_t>(message - WM_CTLCOLORMSGBOX);
        return static_cast<INT_PTR>(LibraryHost().GetHostDialogColor(controlType, static_cast<HDC>(static_cast<uint32_t>(wParam)), d));
    }
    case WM_COMMAND: return TemplateCommand(d, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

void RegisterTemplatesTemplate() {
    // Static storage keeps the array valid after this function returns, since the template holds
    // only a pointer to it. The list label has an id of its own because InitTemplates rewrites its
    // text.
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name"},
        {.id = kName, .kind = "Edit", .style = ES_AUTOHSCROLL},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Subject"},
        {.id = kSubject, .kind = "Edit", .style = ES_AUTOHSCROLL},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Body"},
        {.id = kBody, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN, .cy = 60},
        {.id = kListLabel, .kind = "Static", .caption = "Lis&t"},
        {.id = kList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL, .cy = 50},
        {.id = kOk, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
        {.id = kNew, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON},
        {.id = kNext, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON},
        {.id = kDelete, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON},
    };
    DialogTemplate t;
    t.caption = "Templates";
    t.cx = 260;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(MetriskInstance(), kTemplateTemplate, t);
}

}  // namespace

void RunTemplateDialog(HWND parent) {
    // The template must be registered under its name before DialogBoxParamA looks it up.
    RegisterTemplatesTemplate();
    ResetRecord();
    DialogBoxParamA(MetriskInstance(), kTemplateTemplate, parent, MeasureTemplateDlgProc, 0);
}

}  // namespace template_ui

void RunTemplateDialog(HWND parent) { return template_ui::RunTemplateDialog(parent); }

}  // namespace measures
