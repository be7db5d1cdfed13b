// The two notes tab pages. The page's context lives in its notes form (control 9002) and is read
// back at every message, never kept in module storage, because one sheet may open another while
// its own notes page is open. The sectioned page keeps its eight section texts per page window.
#include "libs/objectfields/notes_pages.h"

#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/task_sheet.h"
#include "outside/options/options.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace spm = sheet_page_message;

namespace {

namespace note_ctl {
constexpr int kUserId = 1012;
constexpr int kName = 1005;
constexpr int kEdit = 450;
constexpr int kSection = 92;
constexpr int kSectionLabel = 286;
constexpr int kForm = 9002;
// The radio buttons take three consecutive ids, 1221 to 1223, and the offset from the first one is
// the section slot: a click on 1222 shows slot 1. Both the fill loop and DisplaySection compute
// ids this way, so the three must stay adjacent.
constexpr int kFirstRadio = 1221;
constexpr int kDocument = 993;
constexpr int kSelectDocument = 991;
constexpr int kOpenDocument = 990;
}  // namespace note_ctl

// These values are compared with the owner_kind field of the notes block. They decide which
// sections are listed, where the shown name comes from and whether the document controls are
// handled.
constexpr int32_t kEmployeeOwner = 6;
constexpr int32_t kRolesOwner = 12;
constexpr int32_t kTaskOwner = 13;
constexpr int32_t kProcedureOwner = 19;
constexpr int32_t kApplicationOwner = 10;
// Slot 0 is the general section and slot n above it is numbered section n - 1, so slot 7 is
// section 6. A slot that the combo box does not list is still extracted and joined again, which
// keeps its text through an edit of the others.
constexpr int kSlots = 8;
constexpr int kGeneralHeaderRoom = 232;
constexpr int kSectionHeaderRoom = 32;
constexpr int32_t kDocumentTable = 44;
constexpr size_t kDocumentRecordBytes = 369;  // the table's record; the path and its terminator in 4..259
constexpr size_t kDocumentPathChars = 255;

// Offset 0 of the form's 8-byte block holds the sheet and offset 4 the notes handle. Both stay 0
// when the block cannot be locked; a zero notes handle then makes LockedNotes report not ok, and
// the callers return early.
struct NotesPageContext {
    HWND sheet = 0;
    HGLOBAL notes = 0;
};

// N1's first step: the init block's values move into the notes form's block; the init block goes.
void StoreNotesPageContext(HWND page, LPARAM init) {
    // The page takes ownership of the init block passed in lParam and frees it here even when a
    // lock failed, so the sender must not use it afterwards. The target already exists at this
    // point, because a dialog's child controls are created before WM_INITDIALOG and the notes form
    // allocates its block in WM_CREATE.
    const HGLOBAL source = static_cast<HGLOBAL>(static_cast<uint32_t>(init));
    const HGLOBAL target = static_cast<HGLOBAL>(GetWindowLongA(GetDlgItem(page, note_ctl::kForm), 0));
    const auto* from = static_cast<const uint8_t*>(GlobalLock(source));
    auto* to = static_cast<uint8_t*>(GlobalLock(target));
    if (from && to) std::memcpy(to, from, 8);
    if (from) GlobalUnlock(source);
    if (to) GlobalUnlock(target);
    if (source) GlobalFree(source);
}

NotesPageContext LoadNotesPageContext(HWND page) {
    NotesPageContext context;
    const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(GetDlgItem(page, note_ctl::kForm), 0));
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block))) {
        context.sheet = bytes::load_u32(bytes, 0);
        context.notes = bytes::load_u32(bytes, 4);
        GlobalUnlock(block);
    }
    return context;
}

// The notes block, locked for the time of one message.
class LockedNotes {
public:
    explicit LockedNotes(HGLOBAL handle) : handle_(handle), bytes_(static_cast<uint8_t*>(GlobalLock(handle))) {}
    ~LockedNotes() {
        if (bytes_) GlobalUnlock(handle_);
    }
    // A copy would hold the same handle and unlock it a second time, upsetting the lock count, so
    // copying is ruled out.
    LockedNotes(const LockedNotes&) = delete;
    LockedNotes& operator=(const LockedNotes&) = delete;
    bool ok() const { return bytes_ != nullptr; }
    HostBlock block() const { return HostBlock(bytes_, notes_block::size); }

private:
    HGLOBAL handle_;
    uint8_t* bytes_;
};

std::string BlockString(HGLOBAL handle) { return handle ? BlockText(handle) : std::string(); }

// Replaces the text of a movable block (allocated when `handle` is 0) with `text` and `extra` bytes
// of room after it; a failed allocation keeps the block as it was.
bool PutBlockText(HGLOBAL* handle, const std::string& text, size_t extra) {
    const size_t bytes = text.size() + extra;
    HGLOBAL h = *handle ? GlobalReAlloc(*handle, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                        : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!h) return false;
    auto* to = static_cast<char*>(GlobalLock(h));
    if (!to) return false;
    // GMEM_ZEROINIT clears just the bytes a reallocation adds. Without this clearing, the remains
    // of a longer earlier text could follow the new one in place of its terminator.
    std::memset(to, 0, bytes);
    std::memcpy(to, text.data(), text.size());
    GlobalUnlock(h);
    *handle = h;
    return true;
}

std::string EditText(HWND page, int id) {
    HWND edit = GetDlgItem(page, id);
    const int length = GetWindowTextLengthA(edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(edit, text.data(), length + 1);
    // GetWindowTextLengthA may report more characters than are copied, so the string is cut at the
    // real terminator. An empty edit gives a one-byte buffer and then an empty string.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The flag is set before the host call, which receives its address. PageSelect passes 1;
// initialisation and PageRefresh pass 0. The flags live in the per-page maps, whose elements do
// not move when another page is added.
void ToggleNotesAddMode(HWND page, int32_t* addFlag, int32_t value) {
    *addFlag = value;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, addFlag, 0);
}

// `last` is the index of the last id and not the count: the five ids of the sectioned page give 4.
void PaintNotesPage(HWND page, const int32_t* ids, int32_t last) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, ids, 0, last, 0);
    EndPaint(page, &ps);
}

// The host takes the colour messages as an offset from WM_CTLCOLORMSGBOX, so that message gives 0,
// WM_CTLCOLOREDIT gives 1 and WM_CTLCOLORSTATIC gives 6. The result goes back as the dialog
// procedure's own return value, which is how Windows expects the brush for these messages.
LRESULT NotesPageColor(HWND page, UINT message, WPARAM wParam) {
    return static_cast<LRESULT>(LibraryHost().GetHostControlColor(static_cast<int32_t>(message - WM_CTLCOLORMSGBOX),
                                                                   static_cast<HDC>(static_cast<uint32_t>(wParam)), page));
}

bool IsNotesColorMessage(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The sheet's own buttons are repeated on the page, so their commands are passed to the sheet
// found in this page's context. Just the id is sent on, with a zero notification code and no
// control handle. A false result tells the page procedure that the command was not one of these.
bool ForwardNotesCommand(HWND page, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case sheet_ctl::kNew:
    case sheet_ctl::kClose:
    case sheet_ctl::kApply:
    case sheet_ctl::kDelete:
    case sheet_ctl::kOk:
        SendMessageA(LoadNotesPageContext(page).sheet, WM_COMMAND, static_cast<WPARAM>(LOWORD(wParam)), 0);
        return true;
    default: return false;
    }
}

// ---- The plain page ----

struct PlainNotesPages {
    std::map<HWND, int32_t> addFlags;
};
PlainNotesPages& PlainPages() {
    static PlainNotesPages pages;
    return pages;
}

// N8. A block without a text empties the edit, so a unit without a note never shows the previous one.
void ShowPlainNotes(HWND page) {
    ShowWindow(GetDlgItem(page, note_ctl::kSection), SW_HIDE);
    ShowWindow(GetDlgItem(page, note_ctl::kSectionLabel), SW_HIDE);
    LockedNotes notes(LoadNotesPageContext(page).notes);
    if (!notes.ok()) return;
    HostBlock b = notes.block();
    if (b.get(notes_block::owner_kind) == kEmployeeOwner) {
        // From the sheet's record: a new employee's user id is there once the General page took it.
        SetDlgItemTextA(page, note_ctl::kUserId, ShownEmployeeUserId().c_str());
        SetDlgItemTextA(page, note_ctl::kName, ShownEmployeeLastName().c_str());
    } else {
        // From the sheet's record, which holds a new or renamed object's name once its page took it.
        const std::string name = PropertySheetObjectName(LoadNotesPageContext(page).sheet, TrimmedText(b.get(notes_block::name)));
        SetDlgItemTextA(page, note_ctl::kName, name.c_str());
    }
    const HGLOBAL text = b.get(notes_block::text);
    std::string shown;
    if (text) {
        if (char* t = static_cast<char*>(GlobalLock(text))) {
            // The extraction works in place on the block's own text, so after this call the block
            // holds the plain note until ValidatePlainNotes wraps it again. ExtractNoteSection, by
            // contrast, works on a copy.
            LibraryHost().RequestExtractGeneralNoteText(t, static_cast<int32_t>(std::strlen(t)));
            shown = t;
            GlobalUnlock(text);
        }
    }
    SetDlgItemTextA(page, note_ctl::kEdit, shown.c_str());
    SendDlgItemMessageA(page, note_ctl::kEdit, EM_SETREADONLY, b.get(notes_block::read_only) == 1 ? 1 : 0, 0);
    SendDlgItemMessageA(page, note_ctl::kEdit, EM_SETSEL, 1, 0);
}

// N9. The note becomes the general section alone; the block's length is that of the stored text.
void ValidatePlainNotes(HWND page) {
    LockedNotes notes(LoadNotesPageContext(page).notes);
    if (!notes.ok()) return;
    HostBlock b = notes.block();
    const std::string typed = EditText(page, note_ctl::kEdit);
    if (typed.empty()) {
        b.set(notes_block::length, 0);
        return;
    }
    // The trimmed text is also put back in the edit, so the page shows exactly what is stored.
    const std::string trimmed = TrimmedText(typed);
    SetDlgItemTextA(page, note_ctl::kEdit, trimmed.c_str());
    HGLOBAL text = b.get(notes_block::text);
    // On failure the function leaves before the block is touched, so its text handle and length
    // still belong together.
    if (!PutBlockText(&text, trimmed, 1)) return;
    LibraryHost().RequestWrapNoteText(&text, kGeneralNoteSection);
    // Both the reallocation and the wrapping take the address of the local handle and may replace
    // it, so the block gets the handle after the last of them. The length is then measured on the
    // wrapped text, without the terminator, and is therefore not the length of what was typed.
    b.set(notes_block::text, text);
    b.set(notes_block::length, static_cast<int32_t>(BlockString(text).size()));
}

// ---- The sectioned page ----

struct SectionNotesPage {
    // Plain section texts by slot number, owned by this page; 0 means the section has no block.
    // They are filled from the notes block by ShowSectionNotes, changed by StoreCurrentSection and
    // written back by JoinSections.
    std::array<HGLOBAL, kSlots> slots{};
    // The slot whose text is in the edit right now. StoreCurrentSection writes to it, so it must
    // change only together with the edit's contents, as DisplaySection does.
    int32_t currentSlot = 0;
    // Host value 4, read once at WM_INITDIALOG. It selects the list of sections a task offers.
    int32_t editingMode = 0;
    int32_t addFlag = 0;
    std::string documentShown;   // the task's document path as loaded
    std::string documentEdited;  // and as the page last read it from 993
};
struct SectionNotesPages {
    std::map<HWND, SectionNotesPage> pages;
};
SectionNotesPages& SectionPages() {
    static SectionNotesPages pages;
    return pages;
}

// Clearing the handles lets this run repeatedly, for instance at PageClose and again at
// WM_DESTROY, without freeing a block twice.
void FreeSectionSlots(SectionNotesPage& p) {
    for (HGLOBAL& slot : p.slots) {
        if (slot) GlobalFree(slot);
        slot = 0;
    }
}

struct SectionEntry {
    int32_t stringId;
    int32_t slot;
};

// The section entries of an owner kind and editing mode, in the order the combo box lists them.
std::vector<SectionEntry> SectionEntriesOf(int32_t ownerKind, int32_t mode) {
    switch (ownerKind) {
    case kApplicationOwner: return {{1140, 0}, {1150, 7}};
    case kRolesOwner: return {{1130, 0}, {1131, 1}};
    case kTaskOwner:
        switch (mode) {
        case 1: return {{1152, 5}, {1150, 7}};
        case 2: return {{1140, 0}};
        case 3: return {{1140, 0}, {1141, 1}, {1142, 2}, {1143, 3}, {1144, 4}};
        case 5: return {{1140, 0}, {1150, 7}};
        case 6: return {{1151, 5}, {1150, 7}};
        default: return {{1140, 0}, {1150, 7}, {1141, 1}, {1142, 2}, {1143, 3}, {1144, 4}};
        }
    default: return {};
    }
}

void FillSectionEntries(HWND page, int32_t ownerKind, int32_t mode) {
    HWND combo = GetDlgItem(page, note_ctl::kSection);
    for (const SectionEntry& e : SectionEntriesOf(ownerKind, mode)) {
        char header[kGeneralHeaderRoom] = {};
        LibraryHost().RequestLoadShortString(e.stringId, header);
        // The roles' sections keep their own names; the others may carry configured headers.
        if (ownerKind != kRolesOwner) {
            // Cuts the loaded string to the room its slot has before Get_note_header may replace
            // it: the terminator goes to index 231 for slot 0 and to index 31 for the others. The
            // buffer has the larger size in both cases.
            header[(e.slot == 0 ? kGeneralHeaderRoom : kSectionHeaderRoom) - 1] = '\0';
            Get_note_header(e.slot, header, LibraryHost().hostWindow());
        }
        const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(header));
        // DisplaySection reads the slot back from the item data, because the position does not
        // give it: position 1 of an application's list is slot 7.
        SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), e.slot);
    }
    // A task in mode 2 has just the general section, so there is nothing to choose and the combo
    // box is hidden. DisplaySection looks at this visibility to decide whether to ask the combo
    // box or the radio buttons, so it must be settled first.
    const bool comboShown = !(ownerKind == kTaskOwner && mode == 2) && ownerKind != kProcedureOwner;
    ShowWindow(combo, comboShown ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, note_ctl::kSectionLabel), comboShown ? SW_SHOW : SW_HIDE);
    if (ownerKind == kProcedureOwner) {
        for (int i = 0; i < 3; ++i) {
            char text[64] = {};
            LibraryHost().RequestLoadShortString(1430 + i, text);
            SetDlgItemTextA(page, note_ctl::kFirstRadio + i, text);
            // The first button is checked to match the current slot 0 that ShowSectionNotes has
            // just set.
            CheckDlgButton(page, note_ctl::kFirstRadio + i, i == 0 ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

// N4's display step: the current slot from the combo box (or the radio buttons) into the edit.
void DisplaySection(HWND page, SectionNotesPage& p) {
    HWND combo = GetDlgItem(page, note_ctl::kSection);
    // IsWindowVisible also requires the parent windows to be visible, so on a hidden page this
    // takes the radio button branch. There a page without radio buttons ends on slot 0, since
    // IsDlgButtonChecked finds nothing checked; that also serves the task in mode 2.
    if (IsWindowVisible(combo)) {
        const LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        // An empty combo box has no selection and returns CB_ERR, which is negative; the edit and
        // the current slot are then left alone.
        if (selection < 0) return;
        p.currentSlot = static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
    } else {
        p.currentSlot = 0;
        for (int i = 0; i < 3; ++i) {
            if (IsDlgButtonChecked(page, note_ctl::kFirstRadio + i) == BST_CHECKED) p.currentSlot = i;
        }
    }
    if (p.currentSlot < 0 || p.currentSlot >= kSlots) p.currentSlot = 0;
    SetDlgItemTextA(page, note_ctl::kEdit, BlockString(p.slots[p.currentSlot]).c_str());
}

// N5 step 1: the edit's text, trimmed, becomes the current slot's text.
void StoreCurrentSection(HWND page, SectionNotesPage& p) {
    const std::string trimmed = TrimmedText(EditText(page, note_ctl::kEdit));
    PutBlockText(&p.slots[p.currentSlot], trimmed, 2);
    SetDlgItemTextA(page, note_ctl::kEdit, trimmed.c_str());
}

int32_t SectionOwnerKind(HWND page) {
    LockedNotes notes(LoadNotesPageContext(page).notes);
    return notes.ok() ? notes.block().get(notes_block::owner_kind) : 0;
}

// N2: the task's document path, empty when it has none.
void LoadTaskDocumentPath(HWND page, SectionNotesPage& p) {
    std::string path;
    if (const int32_t key = TaskSheetDocumentKey(); key != 0) {
        const FoundHostRecords found = FindHostRecordsByKey(kDocumentTable, 0, key);
        // The size check comes before the subtraction, which would wrap around for a record of 4
        // bytes or fewer. A 369-byte record leaves 365 bytes after the key, so the path is limited
        // to 255.
        if (found.status == 0 && found.count() > 0 && found.recordSize > 4)
            path = bytes::load_text(found.record(0), 4, std::min(found.recordSize - 4, kDocumentPathChars));
    }
    p.documentShown = p.documentEdited = path;
    SetDlgItemTextA(page, note_ctl::kDocument, path.c_str());
}

// N5 step 2: the path typed in 993, blank-padded as the attachment record keeps it.
void ReadTaskDocumentPath(HWND page, SectionNotesPage& p) {
    char text[272] = {};
    GetDlgItemTextA(page, note_ctl::kDocument, text, static_cast<int>(kDocumentPathChars));
    p.documentEdited = text;
    if (p.documentEdited.empty()) return;
    LibraryHost().RequestTrimName(text, 271);
    LibraryHost().RequestPadWithBlanks(text, static_cast<int32_t>(kDocumentPathChars));
    text[kDocumentPathChars] = '\0';
    p.documentEdited = text;
    SetDlgItemTextA(page, note_ctl::kDocument, text);
}

// N6. A changed path is stored as a new attachment record before the old one is deleted, so a
// failing write leaves the task with its document; an emptied path leaves the task without one.
int32_t SaveTaskDocument(SectionNotesPage& p) {
    const std::string edited = TrimmedText(p.documentEdited);
    // Both sides are trimmed because the edited path is padded: "a.doc" as loaded and "a.doc"
    // followed by 250 blanks count as the same, and no record is written.
    if (edited == TrimmedText(p.documentShown)) return 0;
    const HWND sheet = TaskSheetWindow();
    const int32_t old = TaskSheetDocumentKey();
    int32_t key = 0;
    if (!edited.empty()) {
        uint8_t record[kDocumentRecordBytes] = {};
        key = LibraryHost().RequestNextRepoKey(kDocumentTable);
        bytes::store_i32(record, 0, key);
        bytes::store_text(record, 4, kDocumentPathChars + 1, p.documentEdited);
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(1, kDocumentTable, record)) {
            LibraryHost().RequestShowCatalogError(sheet, 0, status);
            return 1;
        }
    }
    // From here on the task refers to the new record, or to none when the key is 0. Updating
    // documentShown with it makes a second save see no change.
    SetTaskSheetDocumentKey(key);
    p.documentShown = p.documentEdited;
    if (old != 0) {
        FoundHostRecords stored = FindHostRecordsByKey(kDocumentTable, 0, old);
        // A failed delete is reported but does not fail the save, since the task already has its
        // new key. An old record that cannot be found is passed over.
        if (stored.status == 0 && stored.count() > 0) {
            if (const int32_t status = LibraryHost().RequestWriteRepoRecord(3, kDocumentTable, stored.record(0)))
                LibraryHost().RequestShowCatalogError(sheet, 0, status);
        }
    }
    return 0;
}

// N7.
void TaskDocumentCommand(HWND page, int id) {
    const HWND sheet = LoadNotesPageContext(page).sheet;
    if (id == note_ctl::kOpenDocument) {
        char path[272] = {};
        GetDlgItemTextA(page, note_ctl::kDocument, path, 269);
        LibraryHost().RequestOpenDocumentFile(sheet, path);
        return;
    }
    char chosen[272] = "*.doc";
    if (LibraryHost().RequestBrowseAttachmentFile(sheet, chosen, 10) == 1) SetDlgItemTextA(page, note_ctl::kDocument, chosen);
}

// N3.
void ShowSectionNotes(HWND page, SectionNotesPage& p) {
    HWND combo = GetDlgItem(page, note_ctl::kSection);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    p.currentSlot = 0;
    LockedNotes notes(LoadNotesPageContext(page).notes);
    if (!notes.ok()) return;
    HostBlock b = notes.block();
    const int32_t ownerKind = b.get(notes_block::owner_kind);
    const std::string name = PropertySheetObjectName(LoadNotesPageContext(page).sheet, TrimmedText(b.get(notes_block::name)));
    SetDlgItemTextA(page, note_ctl::kName, name.c_str());
    if (ownerKind == kTaskOwner) {
        SetDlgItemTextA(page, note_ctl::kName, TaskSheetTaskName().c_str());
        SetDlgItemTextA(page, note_ctl::kDocument, p.documentShown.c_str());
    }
    FillSectionEntries(page, ownerKind, p.editingMode);
    const std::string whole = BlockString(b.get(notes_block::text));
    // A block without text leaves the slots as they are. This is why PageRefresh and PageSelect
    // free them: otherwise the previous object's sections would appear for the next one.
    if (!whole.empty()) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const std::string section = ExtractNoteSection(whole, slot);
            // A section missing from the new text must also drop its old block, or it would be
            // joined back in at the next validation.
            if (section.empty()) {
                if (p.slots[slot]) GlobalFree(p.slots[slot]);
                p.slots[slot] = 0;
            } else {
                PutBlockText(&p.slots[slot], section, 2);
            }
        }
    }
    DisplaySection(page, p);
}

// N5 step 3: the sections joined as one notes document in the block. The slots keep their plain
// texts (each is wrapped in a copy), so the page shows plain text after a validation too.
void JoinSections(HWND page, SectionNotesPage& p) {
    LockedNotes notes(LoadNotesPageContext(page).notes);
    if (!notes.ok()) return;
    HostBlock b = notes.block();
    // The index in this vector is the slot number, from which JoinNoteSections derives the
    // section, so empty slots keep their place.
    std::vector<std::string> sections(kSlots);
    for (int slot = 0; slot < kSlots; ++slot) sections[static_cast<size_t>(slot)] = BlockString(p.slots[slot]);
    const std::string joined = JoinNoteSections(sections);
    HGLOBAL text = b.get(notes_block::text);
    if (joined.empty()) {
        b.set(notes_block::length, 0);
        return;
    }
    if (!PutBlockText(&text, joined, 1)) return;
    // The handle may change here as well as in PutBlockText, so the block is updated after both.
    // When the allocation fails, the return above leaves the block's handle and length unchanged.
    const int length = EnsureNotesXml(&text);
    b.set(notes_block::text, text);
    b.set(notes_block::length, static_cast<int32_t>(BlockString(text).size()));
    (void)length;
}

// N4.
void SwitchSection(HWND page, SectionNotesPage& p) {
    StoreCurrentSection(page, p);
    if (SectionOwnerKind(page) == kTaskOwner) ReadTaskDocumentPath(page, p);
    DisplaySection(page, p);
}

void ClearNotesFields(HWND page) {
    SetDlgItemTextA(page, note_ctl::kUserId, "");
    SetDlgItemTextA(page, note_ctl::kName, "");
    SetDlgItemTextA(page, note_ctl::kEdit, "");
}

constexpr int32_t kPlainFrames[] = {note_ctl::kUserId, note_ctl::kName, note_ctl::kEdit, note_ctl::kSection};
constexpr int32_t kSectionFrames[] = {note_ctl::kUserId, note_ctl::kName, note_ctl::kEdit, note_ctl::kSection,
                                      note_ctl::kDocument};

// ---- Templates ----

constexpr int kPageX = 3, kPageY = 16, kPageWidth = 324, kPageHeight = 216;

// The sheet buttons share one row at y 196. The common edit runs from 40 to 190 and so ends just
// above it.
#define NOTES_BUTTON(id_, text_, x_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = 196, .cx = 50, .cy = 14}
#define NOTES_COMMON_ITEMS                                                                                           \
    {.id = note_ctl::kUserId, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 100, .cy = 9},                    \
    {.id = note_ctl::kName, .kind = "Static", .caption = "", .x = 110, .y = 7, .cx = 200, .cy = 9},                   \
    {.id = note_ctl::kEdit, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,        \
     .x = 7, .y = 40, .cx = 310, .cy = 150},                                                                            \
    {.id = note_ctl::kForm, .kind = "NFormClass", .caption = "", .x = 0, .y = 0, .cx = 1, .cy = 1},                   \
    NOTES_BUTTON(sheet_ctl::kOk, "&OK", 7), NOTES_BUTTON(sheet_ctl::kClose, "&Cancel", 60),                            \
    NOTES_BUTTON(sheet_ctl::kNew, "&New", 113), NOTES_BUTTON(sheet_ctl::kApply, "Ne&xt", 166),                         \
    NOTES_BUTTON(sheet_ctl::kDelete, "&Delete", 219)

const DialogItem kComboNotesItems[] = {
    {.id = note_ctl::kSectionLabel, .kind = "Static", .caption = "&Section", .x = 7, .y = 23, .cx = 40, .cy = 9},
    {.id = note_ctl::kSection, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 50, .y = 21, .cx = 160, .cy = 100},
    NOTES_COMMON_ITEMS,
};
// The task page lists its items itself because its edit is shorter: it ends at 164 instead of 190,
// which leaves room for the document row at 169 to 183 above the buttons.
const DialogItem kTaskNotesItems[] = {
    {.id = note_ctl::kSectionLabel, .kind = "Static", .caption = "&Section", .x = 7, .y = 23, .cx = 40, .cy = 9},
    {.id = note_ctl::kSection, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 50, .y = 21, .cx = 160, .cy = 100},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Document", .x = 7, .y = 172, .cx = 40, .cy = 9},
    {.id = note_ctl::kDocument, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 50, .y = 170, .cx = 160, .cy = 12},
    {.id = note_ctl::kSelectDocument, .kind = "Button", .caption = "&Select Doc.", .style = BS_PUSHBUTTON, .x = 214, .y = 169, .cx = 50, .cy = 14},
    {.id = note_ctl::kOpenDocument, .kind = "Button", .caption = "O&pen Doc.", .style = BS_PUSHBUTTON, .x = 267, .y = 169, .cx = 50, .cy = 14},
    {.id = note_ctl::kUserId, .kind = "Static", .caption = "", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = note_ctl::kName, .kind = "Static", .caption = "", .x = 110, .y = 7, .cx = 200, .cy = 9},
    {.id = note_ctl::kEdit, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,
     .x = 7, .y = 40, .cx = 310, .cy = 124},
    {.id = note_ctl::kForm, .kind = "NFormClass", .caption = "", .x = 0, .y = 0, .cx = 1, .cy = 1},
    NOTES_BUTTON(sheet_ctl::kOk, "&OK", 7), NOTES_BUTTON(sheet_ctl::kClose, "&Cancel", 60),
    NOTES_BUTTON(sheet_ctl::kNew, "&New", 113), NOTES_BUTTON(sheet_ctl::kApply, "Ne&xt", 166),
    NOTES_BUTTON(sheet_ctl::kDelete, "&Delete", 219),
};
const DialogItem kRadioNotesItems[] = {
    {.id = note_ctl::kFirstRadio, .kind = "Button", .caption = "", .style = BS_AUTORADIOBUTTON | WS_GROUP, .x = 7, .y = 22, .cx = 90, .cy = 10},
    {.id = note_ctl::kFirstRadio + 1, .kind = "Button", .caption = "", .style = BS_AUTORADIOBUTTON, .x = 100, .y = 22, .cx = 90, .cy = 10},
    {.id = note_ctl::kFirstRadio + 2, .kind = "Button", .caption = "", .style = BS_AUTORADIOBUTTON, .x = 193, .y = 22, .cx = 90, .cy = 10},
    NOTES_COMMON_ITEMS,
};

#undef NOTES_COMMON_ITEMS
#undef NOTES_BUTTON

// The template refers to the item array by pointer, so the array passed in needs static lifetime,
// as the three above have. DS_CONTROL makes the page work as a child of the sheet, including
// keyboard movement between its controls.
void RegisterNotesPageTemplate(const char* name, const DialogItem* items, size_t count) {
    DialogTemplate page;
    page.style = WS_CHILD | DS_CONTROL;
    page.items = items;
    page.count = count;
    page.x = kPageX;
    page.y = kPageY;
    page.cx = kPageWidth;
    page.cy = kPageHeight;
    RegisterDialogTemplate(FieldsModule().instance, name, page);
}

}  // namespace

INT_PTR PlainNotesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsNotesColorMessage(message)) return static_cast<INT_PTR>(NotesPageColor(page, message, wParam));
    // Looked up after the colour messages are dealt with, so those do not touch the map. The
    // lookup creates the entry on a page's first other message, and the reference is invalid once
    // WM_DESTROY has erased it.
    int32_t& addFlag = PlainPages().addFlags[page];
    switch (message) {
    case WM_INITDIALOG:
        StoreNotesPageContext(page, lParam);
        ToggleNotesAddMode(page, &addFlag, 0);
        return TRUE;
    case WM_PAINT: PaintNotesPage(page, kPlainFrames, static_cast<int32_t>(std::size(kPlainFrames)) - 1); return TRUE;
    case WM_COMMAND: return ForwardNotesCommand(page, wParam) ? TRUE : FALSE;
    case WM_DESTROY: PlainPages().addFlags.erase(page); return FALSE;
    case spm::PageValidate: ValidatePlainNotes(page); return FALSE;
    case spm::PageShown: ShowPlainNotes(page); return FALSE;
    case spm::PageRefresh:
        ClearNotesFields(page);
        ToggleNotesAddMode(page, &addFlag, 0);
        return FALSE;
    case spm::PageSelect: ToggleNotesAddMode(page, &addFlag, 1); return FALSE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return FALSE;
    default: return FALSE;
    }
}

INT_PTR SectionNotesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsNotesColorMessage(message)) return static_cast<INT_PTR>(NotesPageColor(page, message, wParam));
    // std::map keeps this reference valid while pages of other sheets are added or removed, so a
    // handler may hold it across calls that open another sheet. It ends with the erase in
    // WM_DESTROY, after which nothing here may use it.
    SectionNotesPage& p = SectionPages().pages[page];
    switch (message) {
    case WM_INITDIALOG:
        // The context has to be stored first, because SectionOwnerKind below finds the notes block
        // through it.
        StoreNotesPageContext(page, lParam);
        ToggleNotesAddMode(page, &p.addFlag, 0);
        p.editingMode = LibraryHost().RequestGetHostValue(4);
        if (SectionOwnerKind(page) == kTaskOwner) LoadTaskDocumentPath(page, p);
        return TRUE;
    case WM_PAINT: PaintNotesPage(page, kSectionFrames, static_cast<int32_t>(std::size(kSectionFrames)) - 1); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if ((id == note_ctl::kSection && code == CBN_SELCHANGE) ||
            (id >= note_ctl::kFirstRadio && id < note_ctl::kFirstRadio + 3 && code == BN_CLICKED)) {
            SwitchSection(page, p);
            return TRUE;
        }
        if ((id == note_ctl::kOpenDocument || id == note_ctl::kSelectDocument) && code == BN_CLICKED &&
            SectionOwnerKind(page) == kTaskOwner) {
            TaskDocumentCommand(page, id);
            return TRUE;
        }
        return ForwardNotesCommand(page, wParam) ? TRUE : FALSE;
    }
    case WM_DESTROY:
        FreeSectionSlots(p);
        SectionPages().pages.erase(page);
        return FALSE;
    case spm::PageValidate:
        // The edit goes into its slot before the slots are joined; in the other order the section
        // being typed would be missing from the stored text.
        StoreCurrentSection(page, p);
        if (SectionOwnerKind(page) == kTaskOwner) ReadTaskDocumentPath(page, p);
        JoinSections(page, p);
        return FALSE;
    case spm::PageSave:
        if (SectionOwnerKind(page) != kTaskOwner) return FALSE;
        // The outcome is returned through the pointer in lParam, 0 for success and 1 for failure,
        // while TRUE just says that the page handled the message. With a null pointer the document
        // is not saved.
        if (auto* result = reinterpret_cast<int*>(lParam)) *result = SaveTaskDocument(p);
        return TRUE;
    case spm::PageClose: FreeSectionSlots(p); return FALSE;
    case spm::PageShown: ShowSectionNotes(page, p); return FALSE;
    case spm::PageRefresh:
        ClearNotesFields(page);
        FreeSectionSlots(p);
        // A new task starts without the previous task's document.
        if (SectionOwnerKind(page) == kTaskOwner) LoadTaskDocumentPath(page, p);
        ToggleNotesAddMode(page, &p.addFlag, 0);
        return FALSE;
    case spm::PageSelect:
        FreeSectionSlots(p);
        ClearNotesFields(page);
        if (SectionOwnerKind(page) == kTaskOwner) LoadTaskDocumentPath(page, p);
        ToggleNotesAddMode(page, &p.addFlag, 1);
        return FALSE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return FALSE;
    default: return FALSE;
    }
}

void RegisterNotesPageTemplates() {
    for (const char* name : {"TABEMPLNOTES", "TABORGUNOTES", "TABWORKPERFNOTES", "TABHUMRESNOTES", "TABRESNOTES",
                             "TABRESMULTNOTES"}) {
        RegisterNotesPageTemplate(name, kComboNotesItems, std::size(kComboNotesItems));
    }
    RegisterNotesPageTemplate("TABTASKNOTES", kTaskNotesItems, std::size(kTaskNotesItems));
    RegisterNotesPageTemplate("TABPROCEDNOTES", kRadioNotesItems, std::size(kRadioNotesItems));
}

// Slot 0 asks for the general text and slot n for section n - 1, the reverse of the numbering in
// JoinNoteSections. The host cuts the text down in place, so it gets a copy, and the result ends
// at the first terminator.
std::string ExtractNoteSection(const std::string& whole, int slot) {
    if (whole.empty()) return {};
    std::string copy = whole;
    copy.push_back('\0');
    if (slot == 0) LibraryHost().RequestExtractGeneralNoteText(copy.data(), static_cast<int32_t>(whole.size()));
    else LibraryHost().RequestExtractNoteText(copy.data(), slot - 1);
    return copy.c_str();
}

// Wraps the non-empty sections one by one and appends them in slot order; with texts in slots 0
// and 7 the result is the general section followed by section 6. A section whose copy cannot be
// allocated is left out of the result.
std::string JoinNoteSections(const std::vector<std::string>& sections) {
    std::string joined;
    for (size_t slot = 0; slot < sections.size(); ++slot) {
        if (sections[slot].empty()) continue;
        HGLOBAL copy = 0;
        if (!PutBlockText(&copy, sections[slot], 1)) continue;
        // The wrapping may replace the handle, so the text is read from, and the freeing done on,
        // the handle as it stands after the call.
        LibraryHost().RequestWrapNoteText(&copy, slot == 0 ? kGeneralNoteSection : static_cast<int32_t>(slot) - 1);
        joined += BlockString(copy);
        GlobalFree(copy);
    }
    return joined;
}

std::string NotesBlockText(const uint8_t* notesBlock) {
    if (notesBlock == nullptr) return {};
    // HostBlock takes a writable pointer, hence the cast; the block is only read here. A zero text
    // handle gives an empty string.
    HGLOBAL text = HostBlock(const_cast<uint8_t*>(notesBlock), notes_block::size).get(notes_block::text);
    return text ? BlockText(text) : std::string();
}

// Does the work of JoinSections for a caller that already holds the notes block in memory. It
// stores the length of the final text without its terminator, and sets just the length to 0 when
// no section has text.
void StoreNoteSections(uint8_t* notesBlock, const std::vector<std::string>& sections) {
    if (notesBlock == nullptr) return;
    HostBlock b(notesBlock, notes_block::size);
    const std::string joined = JoinNoteSections(sections);
    if (joined.empty()) {
        b.set(notes_block::length, 0);
        return;
    }
    HGLOBAL handle = b.get(notes_block::text);
    const size_t bytes = joined.size() + 1;
    HGLOBAL grown = handle ? GlobalReAlloc(handle, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                           : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    // The old handle is still valid after a failed reallocation, so returning here leaves the
    // block as it was.
    if (grown == 0) return;
    if (auto* to = static_cast<char*>(GlobalLock(grown))) {
        std::memcpy(to, joined.c_str(), bytes);
        GlobalUnlock(grown);
    }
    EnsureNotesXml(&grown);
    b.set(notes_block::text, grown);
    b.set(notes_block::length, static_cast<int32_t>(BlockText(grown).size()));
}
