// The "NOTES" dialog over the notes block of an object or of a process. Plain mode edits the
// general section only; section mode edits the sections one at a time through the section combo
// (description, the two view sections of a task, documentation), their headers as the Options
// library names them. OK puts the text back into the block; Cancel leaves the block as it was.
#include "app/orgdialogs/note_slots.h"
#include "app/orgdialogs/org_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "outside/options/options.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <cstring>
#include <string>
#include <vector>

namespace on = object_notes;

namespace {

// Every run goes through RunNotesDialog, which puts the caller's block and mode into one shared
// NotesDialogState before the modal loop and clears it afterwards; NotesDlgProc and its helpers
// find their data there. OpenNotesDialog fills the controls from the block, and only the OK
// command writes text back into it. In section mode the texts live in the state's slots while the
// dialog is open, and the edit is a view of the current slot that must be read back before another
// is shown. EditProcessNotes wraps the plain mode for a process: it builds a temporary block, runs
// the dialog and passes the result on.
constexpr const char* kNotesTemplate = "NOTES";
constexpr int kKindLabel = 286;
constexpr int kOwnerName = 1005;
constexpr int kHeaderLabel = 12;
constexpr int kSectionCombo = 92;
constexpr int kNotesEdit = 450;
constexpr int kNotesOk = 407;
constexpr int kNotesDelete = 404;
constexpr int kPlainTextLimit = 1999;

// The block is borrowed from the caller and must outlive the modal loop; a non-null block also
// marks the dialog as in use. The slots own their memory blocks and are filled in section mode
// only. currentSlot is the slot whose text the edit now shows.
struct NotesDialogState {
    uint8_t* block = nullptr;
    bool sections = false;
    HWND headerContext = 0;
    NoteSlots slots{};
    int32_t currentSlot = 0;
};

NotesDialogState& NotesDialog() {
    static NotesDialogState state;
    return state;
}

void RegisterNotesTemplate() {
    static bool registered = false;
    if (registered) return;
    constexpr DWORD editStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    // Static, because the template holds a pointer to these items and is used after this function
    // has returned.
    static const DialogItem items[] = {
        {.id = kKindLabel, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 60, .cy = 10},
        {.id = kOwnerName, .kind = "Static", .caption = "", .x = 70, .y = 7, .cx = 200, .cy = 10},
        {.id = kHeaderLabel, .kind = "Static", .caption = "Notes Header", .x = 7, .y = 24, .cx = 60, .cy = 10},
        {.id = kSectionCombo, .kind = "ComboBox", .caption = "", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 70,
         .y = 22, .cx = 200, .cy = 80},
        {.id = kNotesEdit, .kind = "Edit", .caption = "", .style = editStyle, .x = 7, .y = 40, .cx = 263, .cy = 120},
        {.id = kNotesOk, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 160, .y = 166,
         .cx = 52, .cy = 14},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 218, .y = 166,
         .cx = 52, .cy = 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Notes ";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    dialog.cx = 277;
    dialog.cy = 187;
    RegisterDialogTemplate(0, kNotesTemplate, dialog);
    registered = true;
}

void ShowItem(HWND dialog, int id, bool show) {
    if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

bool OrganisationWritable() { return Organisation().open && !Organisation().readOnly; }

// OK offered once there is something to store; "&Close" in place of "&Cancel" until then. A
// read-only organisation or block offers no saving button at all.
void UpdateNotesButtons(HWND dialog, bool enable) {
    // A value of 1 in this field makes the block read-only, whatever the state of the
    // organisation.
    const bool readOnly = NotesDialog().block && bytes::load_i32(NotesDialog().block, on::kReserved) == 1;
    if (HWND ok = GetDlgItem(dialog, kNotesOk)) EnableWindow(ok, enable ? TRUE : FALSE);
    SetDlgItemTextA(dialog, IDCANCEL, enable && !readOnly ? "&Cancel" : "&Close");
    if (!OrganisationWritable() || readOnly) {
        // Hidden and disabled both: a hidden button that is still enabled can be reached by its
        // mnemonic. kNotesDelete has no item in the template above, so the lookups have to bear a
        // missing control.
        for (int id : {kNotesOk, kNotesDelete}) {
            ShowItem(dialog, id, false);
            if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, FALSE);
        }
    }
}

// Adds one section under its resource string, at most 30 characters. With a header context,
// Get_note_header gets the chance to replace that string in the same buffer.
void AddSectionEntry(HWND dialog, int32_t slot, UINT stringId) {
    auto& s = NotesDialog();
    char label[232] = {};
    LoadStringA(GetModuleHandle(nullptr), stringId, label, 31);
    if (s.headerContext) {
        Get_note_header(slot, label, s.headerContext);
        // Forces an end on the header: slot 0 may use the whole buffer, up to 231 characters, the
        // other slots 31.
        label[slot == 0 ? 231 : 31] = '\0';
    }
    HWND combo = GetDlgItem(dialog, kSectionCombo);
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
    // The slot number travels as item data because it can differ from the position in the list:
    // slot 7 is the second entry, at index 1.
    if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), slot);
}

// Owner kind 1 offers slots 0, 1 and 2, other kinds slots 0 and 7. Slots not offered are still
// split and joined with the rest, so their text survives an OK.
void FillSectionCombo(HWND dialog) {
    AddSectionEntry(dialog, 0, 1140);
    if (bytes::load_i32(NotesDialog().block, on::kOwnerKind) == 1) {
        AddSectionEntry(dialog, 1, 1141);
        AddSectionEntry(dialog, 2, 1142);
    } else {
        AddSectionEntry(dialog, 7, 1150);
    }
}

void OpenNotesDialog(HWND dialog) {
    auto& s = NotesDialog();
    SetDlgItemTextA(dialog, kOwnerName, reinterpret_cast<const char*>(s.block));
    SetDlgItemTextA(dialog, kKindLabel, reinterpret_cast<const char*>(s.block + 236));
    char caption[20] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    SetWindowTextA(dialog, (std::string("Repository : ") + caption).c_str());
    // A block with text starts with OK enabled and "&Cancel"; one with length 0 starts with OK
    // disabled and "&Close" until the first EN_CHANGE.
    UpdateNotesButtons(dialog, bytes::load_i32(s.block, on::kTextLength) != 0);
    SetDlgItemTextA(dialog, kNotesEdit, "");
    ShowItem(dialog, kSectionCombo, s.sections);
    ShowItem(dialog, kHeaderLabel, s.sections);
    if (s.sections) {
        FillSectionCombo(dialog);
        SplitNoteSlots(s.block, s.slots);
        SendDlgItemMessageA(dialog, kSectionCombo, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the first section has to be shown by hand. The
        // combo must be filled and the slots split before this.
        s.currentSlot = ShowSelectedSlotText(dialog, s.slots, kSectionCombo, kNotesEdit);
    } else {
        // The general section only; the others stay in the block untouched.
        std::string general = NotesBlockDocument(s.block);
        // ExtractNoteSection works in the buffer itself and needs a zero-terminated text; c_str()
        // below then reads its result up to the first zero.
        general.push_back('\0');
        ExtractNoteSection(general.data(), kGeneralNoteSection);
        SetDlgItemTextA(dialog, kNotesEdit, general.c_str());
    }
    // Comes after the first button update, since a read-only block with text would otherwise keep
    // OK enabled.
    if (bytes::load_i32(s.block, on::kReserved) == 1) {
        UpdateNotesButtons(dialog, false);
        SendDlgItemMessageA(dialog, kNotesEdit, EM_SETREADONLY, TRUE, 0);
    }
    SendDlgItemMessageA(dialog, kNotesEdit, EM_SETSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, kNotesEdit));
}

// Plain mode: the general section becomes the edit's text (cut to 1999 characters, trimmed); the
// other sections of the block are kept.
void TakePlainText(HWND dialog) {
    auto& s = NotesDialog();
    char text[kPlainTextLimit + 1] = {};
    GetDlgItemTextA(dialog, kNotesEdit, text, sizeof text);
    // The cut text goes back into the edit because ReadEditTextToSlot reads the control, not this
    // buffer: of 2500 typed characters it finds 1999.
    SetDlgItemTextA(dialog, kNotesEdit, text);
    NoteSlots slots{};
    // The split has to come before slot 0 is set, as it replaces whatever the slots hold. These
    // local slots are separate from those in the state, which plain mode leaves empty.
    SplitNoteSlots(s.block, slots);
    ReadEditTextToSlot(dialog, slots, kNotesEdit, 0);
    JoinNoteSlots(slots, s.block);
    FreeNoteSlots(slots);
}

// The inner frame, and the frames of the section combo (when shown), the edit and the name.
void PaintNotesDialog(HWND dialog) {
    static const int32_t ids[] = {kSectionCombo, kNotesEdit, kOwnerName};
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    // Without the combo the range starts at index 1, so that no frame is drawn around a hidden
    // control.
    const int32_t first = IsWindowVisible(GetDlgItem(dialog, kSectionCombo)) ? 0 : 1;
    DrawDialogControlFrames(dc, dialog, ids, first, 2, 1);
    EndPaint(dialog, &paint);
}

INT_PTR NotesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    auto& s = NotesDialog();
    switch (message) {
    case WM_INITDIALOG:
        OpenNotesDialog(dialog);
        // FALSE keeps the focus OpenNotesDialog has set; TRUE would let the dialog manager move it
        // to the first tab stop.
        return FALSE;
    case WM_PAINT:
        PaintNotesDialog(dialog);
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kNotesEdit && code == EN_CHANGE) {
            if (bytes::load_i32(s.block, on::kReserved) != 1) UpdateNotesButtons(dialog, true);
            return TRUE;
        }
        if (id == kSectionCombo && code == CBN_SELCHANGE && s.sections) {
            // Save first, then show: currentSlot still names the old section here, and showing the
            // new one overwrites the edit.
            ReadEditTextToSlot(dialog, s.slots, kNotesEdit, s.currentSlot);
            s.currentSlot = ShowSelectedSlotText(dialog, s.slots, kSectionCombo, kNotesEdit);
            return TRUE;
        }
        if (id == kNotesOk) {
            if (bytes::load_i32(s.block, on::kReserved) == 1) return TRUE;
            if (s.sections) {
                // The section on show has not been saved by a selection change yet, so its last
                // edits would be missing from the joined text.
                ReadEditTextToSlot(dialog, s.slots, kNotesEdit, s.currentSlot);
                JoinNoteSlots(s.slots, s.block);
                FreeNoteSlots(s.slots);
            } else {
                TakePlainText(dialog);
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            FreeNoteSlots(s.slots);
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

int32_t RunNotesDialog(HWND owner, uint8_t* block, bool sections, HWND headerContext) {
    if (!block) return 0;
    RegisterNotesTemplate();
    auto& s = NotesDialog();
    // A second call while the dialog is open returns 0 like a cancel and leaves the running state
    // alone.
    if (s.block) return 0;  // modal and not re-entered
    s = NotesDialogState{};
    s.block = block;
    s.sections = sections;
    s.headerContext = headerContext;
    const INT_PTR result = DialogBoxParamA(0, kNotesTemplate, owner, NotesDlgProc, 0);
    // Also reached when the dialog could not be created. The slots must be freed before the reset
    // below, which would lose their handles.
    FreeNoteSlots(s.slots);
    s = NotesDialogState{};
    // A failed DialogBoxParamA gives -1, which counts as a cancel.
    return result == 1 ? 1 : 0;
}

// The process record of an open process, else from table 45 with its notes key.
bool ReadProcessForNotes(int32_t processId, std::vector<uint8_t>& record, int32_t& textKey) {
    record.assign(734, 0);
    textKey = 0;
    // An open process leaves textKey at 0, which sends EditProcessNotes to LoadNotesByOwner for
    // the text.
    if (ReadOpenProcessRecord(processId, record.data()) == 0) return true;
    RepoTableLock hold(45, 0);
    if (hold.failed()) return false;
    // The notes key takes bytes 542 to 545, so a record shorter than 546 bytes cannot be used.
    if (FindFirstRecord(45, 0, &processId, record) != repo_status::Ok || record.size() < 546) return false;
    textKey = bytes::load_i32(record.data(), 542);
    return true;
}

}  // namespace

int32_t ShowNotesDialog(HWND owner, uint8_t* block) { return RunNotesDialog(owner, block, true, HostServicesWindow()); }

int32_t ShowNotesDialogPlain(HWND owner, uint8_t* block) { return RunNotesDialog(owner, block, false, 0); }

// Returns 1 after OK, and 0 after a cancel or when the process record cannot be read.
int32_t EditProcessNotes(HWND owner, int32_t processId) {
    std::vector<uint8_t> record;
    int32_t textKey = 0;
    if (!ReadProcessForNotes(processId, record, textKey)) return 0;
    std::vector<uint8_t> block(on::kBlockBytes, 0);
    // The name fills bytes 0 to 234 of the zeroed block; byte 235 stays 0 and ends it before the
    // kind text at 236.
    std::memcpy(block.data(), record.data() + 141, 235);
    if (record[132] == 2) LoadStringA(GetModuleHandle(nullptr), 913, reinterpret_cast<char*>(block.data() + 236), 19);
    bytes::store_i32(block.data(), on::kOwnerKey, processId);
    bytes::store_i32(block.data(), on::kTextKey, textKey);
    // Only the notes of the current process can be edited; those of another one are shown
    // read-only.
    bytes::store_i32(block.data(), on::kReserved, processId != CurrentProcessId() ? 1 : 0);
    if (textKey > 0) {
        int32_t length = 0;
        if (HGLOBAL text = ReadLongText(textKey, &length, 0)) {
            bytes::store_u32(block.data(), on::kTextHandle, text);
            bytes::store_i32(block.data(), on::kTextLength, length);
        }
    }
    // Covers both a missing notes key and a long text that could not be read: in either case the
    // handle is still 0.
    if (!bytes::load_u32(block.data(), on::kTextHandle)) LoadNotesByOwner(block.data());
    int32_t result = ShowNotesDialogPlain(owner, block.data());
    if (result == 1) {
        HGLOBAL text = bytes::load_u32(block.data(), on::kTextHandle);
        const int32_t length = bytes::load_i32(block.data(), on::kTextLength);
        if (text && length > 0) {
            // The length is measured from the text itself, not taken from the block's length
            // field.
            SetProcessNotesText(processId, text, static_cast<int32_t>(BlockText(text).size()));
        } else {
            // Emptied notes are stored as an empty text of length 0, so that the old text does not
            // stay. This temporary block belongs to this function and is freed here.
            HGLOBAL empty = NewTextBlock("");
            SetProcessNotesText(processId, empty, 0);
            if (empty) GlobalFree(empty);
        }
    }
    FreeObjectNotes(block.data());
    return result;
}
