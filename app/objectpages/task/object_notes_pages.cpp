/*
 * Runs two dialog pages that edit an object's notes: one with a section list and a linked
 * document, and a plainer one for the general section. Both work on the notes block in the
 * dialog's working data. The section page splits the block into slots on activation, moves text
 * between the edit and the shown slot, and joins the slots into the block on validation. Saving or
 * closing drops the slots, so validation has to come first. The phi page keeps no state between
 * messages. A changed document path of a process is stored apart, as a new attachment record.
 */
#include "app/objectpages/task/object_notes_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_pages.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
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

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace object_notes_impl {

namespace opm = object_page_message;

constexpr int kNotesSectionList = 92;
constexpr int kNotesSectionLabel = 286;
constexpr int kNotesText = 702;
constexpr int kNotesDocumentLabel = 567;
constexpr int kNotesOpenDocument = 990;
constexpr int kNotesSelectDocument = 991;
constexpr int kNotesDocumentPath = 993;
constexpr int kNotesDocumentName = 994;
constexpr int kNotesOwnerName = 1005;
constexpr int kNotesOwnerNumber = 1014;
constexpr int kNotesOwnerAbbreviation = 1012;
constexpr int kNotesKindLabel = 1022;
constexpr int kNotesNameLabel = 1004;
constexpr int32_t kNotesAttachmentTable = 44;
constexpr size_t kAttachmentPathWidth = 255;
// This offset in the process record and the next one in the task definition record both hold an
// attachment key, with 0 for no document.
constexpr size_t kProcessDocumentOffset = 576;
constexpr size_t kTaskAttachmentOffset = 280;
constexpr int32_t kTaskDefinitionTable = 10;

// What the section page keeps between messages. The slots own memory, so they must go through
// DropNotesSlots before this state is overwritten.
struct NotesPageState {
    NoteSlots slots{};
    // True while the slots hold the block's sections. It stops a second activation from splitting
    // over text not yet joined, and stops validation from joining slots that were not filled from
    // the block.
    bool split = false;
    // The slot whose text is in the edit, which is a slot number and not a list position. While a
    // selection change is handled it still names the section being left.
    int32_t shownSlot = 0;
    int32_t rememberedEntry = 0;  // the section list's entry at the last Apply
    std::string pathAtLoad;       // the process set's document path as the page showed it
};
// The state is a single static object, not one per window, so two section pages open at once would
// share slots and selection.
NotesPageState& NotesPage() {
    static NotesPageState state;
    return state;
}

// Strips blanks, tabs and line breaks at both ends and keeps those inside. Text made up of nothing
// else becomes empty.
std::string TrimmedNote(std::string text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Gives an empty string for a missing or empty control. The buffer has one extra byte for the
// terminator, and the result is cut at the terminator because the reported length may be larger
// than the text copied.
std::string NotesItemText(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    const int length = control ? GetWindowTextLengthA(control) : 0;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (length > 0) GetWindowTextA(control, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void ShowNotesItem(HWND page, int id, bool show) {
    if (HWND control = GetDlgItem(page, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

// The section list's entries: (slot, string-table header, Options section or -1).
struct NotesEntry {
    // Stored as the list item's data, because list position and slot differ: in mode 1 the first
    // entry is slot 5 and the second is slot 7.
    int32_t slot;
    UINT header;
    int32_t optionsSection;
};

// Picks the sections by set code and editing mode, in the order the list shows them. In mode 0 a
// task gets slots 0, 7, 1, 2, 3, 4, while a process gets 0, 7, 1, 2. Modes without a case get the
// description alone.
std::vector<NotesEntry> NotesEntries(int32_t setCode, int32_t mode) {
    const NotesEntry description{0, 1140, 0}, documentation{7, 1150, 7};
    std::vector<NotesEntry> views = {{1, 1141, 1}, {2, 1142, 2}};
    if (setCode == page_set_code::Task) views.insert(views.end(), {{3, 1143, 3}, {4, 1144, 4}});
    std::vector<NotesEntry> entries;
    // Comes before the switch, so the editing mode has no effect on this set.
    if (setCode == page_set_code::PartnerInteraction) return {description};
    switch (mode) {
    case 0:
    case 7:
        entries = {description, documentation};
        entries.insert(entries.end(), views.begin(), views.end());
        break;
    case 1: entries = {{5, 1152, 5}, documentation}; break;
    case 3:
        entries = {description};
        entries.insert(entries.end(), views.begin(), views.end());
        break;
    case 4:
        entries = {description};
        if (setCode == page_set_code::Process) {
            // The process set uses slots 1 and 2 under its own headings here. The -1 keeps
            // NotesHeader from asking the Options for a replacement.
            entries.insert(entries.end(), {{1, 2610, -1}, {2, 2611, -1}});
        } else {
            entries.push_back(documentation);
            entries.insert(entries.end(), views.begin(), views.end());
        }
        break;
    case 6: entries = {{5, 1151, 5}, documentation}; break;
    default: entries = {description}; break;
    }
    return entries;
}

// Loads the string-table text first as the fallback, at most 31 characters, then lets the Options
// overwrite it when the entry has a section there.
std::string NotesHeader(const NotesEntry& entry) {
    char text[232] = {};
    LoadStringA(GetModuleHandle(nullptr), entry.header, text, 32);
    // Without the host services window the string table's headers stay.
    if (entry.optionsSection >= 0 && HostServicesWindow()) {
        Get_note_header(entry.optionsSection, text, HostServicesWindow());
        // Forces a terminator whatever the Options call wrote. Section 0 may use the whole
        // 232-byte buffer, the others are cut to 31 characters.
        text[entry.optionsSection == 0 ? 231 : 31] = '\0';
    }
    return text;
}

// Rebuilds the list and decides which controls show. It selects nothing; ActivateNotesPage does
// that afterwards, so the list must be filled before the page is activated.
void FillNotesSectionList(HWND page) {
    const int32_t setCode = ObjectDialogWorkingData().setCode;
    const int32_t mode = OrgValues().editingMode;
    HWND list = GetDlgItem(page, kNotesSectionList);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (const NotesEntry& e : NotesEntries(setCode, mode)) {
        const std::string header = NotesHeader(e);
        const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(header.c_str()));
        // The slot goes to the index that CB_ADDSTRING returned, so SelectedNotesSlot can get it
        // back without knowing the mode.
        SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), e.slot);
    }
    // In these cases NotesEntries returns just the description, so there is nothing to choose and
    // the list is hidden with its label.
    const bool single = setCode == page_set_code::PartnerInteraction || mode == 2 || mode == 5;
    ShowNotesItem(page, kNotesSectionList, !single);
    ShowNotesItem(page, kNotesSectionLabel, !single);
    const bool noDocument = mode == 1 || mode == 6;
    const bool processSet = setCode == page_set_code::Process;
    ShowNotesItem(page, kNotesDocumentLabel, !noDocument);
    // The document's place has two forms: the process set gets an editable path and a select
    // button, the other sets a read-only name. Modes 1 and 6 show neither.
    ShowNotesItem(page, kNotesOpenDocument, !noDocument && setCode != page_set_code::PartnerInteraction);
    ShowNotesItem(page, kNotesSelectDocument, !noDocument && processSet);
    ShowNotesItem(page, kNotesDocumentPath, !noDocument && processSet);
    ShowNotesItem(page, kNotesDocumentName, !noDocument && !processSet);
}

// The attachment key of the object's document: the task definition's (byte 280) or the process's.
int32_t NotesDocumentKey() {
    const ObjectDialogData& d = ObjectDialogWorkingData();
    if (d.setCode == page_set_code::Process || d.setCode == page_set_code::ProcessElement)
        return bytes::load_i32(d.processRecord, kProcessDocumentOffset);
    if (d.setCode != page_set_code::Task) return 0;
    // A task does not carry the attachment key itself. Its element names a definition, whose
    // record holds the key; no definition, a failed search or no match gives 0.
    const int32_t definition = bytes::load_i32(d.element, 8);
    std::vector<std::vector<uint8_t>> found;
    if (definition == 0 || !FindRecordsLocked(kTaskDefinitionTable, 0, definition, found) || found.empty()) return 0;
    return bytes::load_i32(found.front().data(), kTaskAttachmentOffset);
}

void ShowNotesDocument(HWND page) {
    auto& s = NotesPage();
    if (ObjectDialogWorkingData().setCode == page_set_code::Process) {
        ShowAttachmentName(page, NotesDocumentKey(), kNotesDocumentPath);
        // Read back from the control, so that validation compares the edit with what it showed at
        // load and an untouched path does not create a new attachment.
        s.pathAtLoad = NotesItemText(page, kNotesDocumentPath);
    } else {
        ShowAttachmentName(page, NotesDocumentKey(), kNotesDocumentName);
    }
}

void ShowNotesOwner(HWND page) {
    const ObjectDialogData& d = ObjectDialogWorkingData();
    // The fields have a fixed width and may lack a terminator, so the length search stops at the
    // width. A three-byte number field holding "12 " shows as "12".
    const auto text = [](const uint8_t* at, size_t width) {
        return TrimmedNote(std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), width)));
    };
    switch (d.setCode) {
    case page_set_code::Task:
        SetDlgItemTextA(page, kNotesOwnerName, text(d.element + 12, 235).c_str());
        SetDlgItemTextA(page, kNotesOwnerNumber, text(d.element + 248, 3).c_str());
        SetDlgItemTextA(page, kNotesOwnerAbbreviation, text(d.element + 277, 4).c_str());
        break;
    case page_set_code::Process:
    case page_set_code::ProcessElement: ShowProcessKindLabels(page); break;
    default:
        SetDlgItemTextA(page, kNotesOwnerName, text(d.phiUse + 8, 36).c_str());
        SetDlgItemTextA(page, kNotesOwnerNumber, text(d.phiUse + 44, 3).c_str());
        SetDlgItemTextA(page, kNotesOwnerAbbreviation, text(d.phiUse + 49, 9).c_str());
        break;
    }
}

// The shown slot takes the edit's text, trimmed, which is written back.
void TakeEditTextIntoShownSlot(HWND page) {
    auto& s = NotesPage();
    const std::string text = TrimmedNote(NotesItemText(page, kNotesText));
    SetDlgItemTextA(page, kNotesText, text.c_str());
    SetNoteSlotText(s.slots, s.shownSlot, text);
}

void ShowShownSlot(HWND page) {
    const auto& s = NotesPage();
    SetDlgItemTextA(page, kNotesText, NoteSlotText(s.slots, s.shownSlot).c_str());
}

int32_t SelectedNotesSlot(HWND page) {
    HWND list = GetDlgItem(page, kNotesSectionList);
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // With no selection the message returns a negative value, and slot 0 stands in for it.
    return at < 0 ? 0 : static_cast<int32_t>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The process set's document path: up to 254 characters, trimmed and padded to 255 when not empty.
std::string ReadNotesDocumentPath(HWND page) {
    // The returned path is trimmed but not padded; StoreProcessDocument adds the blanks. An empty
    // edit returns early and is not written to, whereas one holding only blanks is trimmed to
    // empty and cleared.
    std::string path = NotesItemText(page, kNotesDocumentPath);
    if (path.size() > 254) path.resize(254);
    if (path.empty()) return path;
    path = TrimmedNote(path);
    SetDlgItemTextA(page, kNotesDocumentPath, path.c_str());
    return path;
}

// Restores the remembered selection, derives the shown slot from it and then fills the edit. The
// edit is overwritten without being read, so typed text must already have been taken into its
// slot.
void ActivateNotesPage(HWND page) {
    auto& s = NotesPage();
    HWND list = GetDlgItem(page, kNotesSectionList);
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(s.rememberedEntry), 0);
    s.shownSlot = SelectedNotesSlot(page);
    SetDlgItemTextA(page, kNotesText, "");
    HGLOBAL handle = ObjectDialogWorkingData().notesBlock;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
        // Splits once per set of slots. Activating the page again keeps the slots' text, until
        // DropNotesSlots makes the next activation read the block afresh.
        if (!s.split) {
            SplitNoteSlots(block, s.slots);
            s.split = true;
        }
        // The block carries its own read-only mark, and it is applied on every activation because
        // the edit keeps the style it was last given.
        SendDlgItemMessageA(page, kNotesText, EM_SETREADONLY, bytes::load_i32(block, object_notes::kReserved) == 1, 0);
        GlobalUnlock(handle);
    }
    ShowShownSlot(page);
    ShowNotesOwner(page);
}

// The page's text into the notes block; 0, or the status of a failed document store (shown).
int32_t TakeNotesIntoBlock(HWND page) {
    auto& s = NotesPage();
    TakeEditTextIntoShownSlot(page);
    // The path edit is hidden in modes 1 and 6, and its text must not be stored then.
    // IsWindowVisible also needs the parent windows to be visible, so a hidden page stores no
    // path.
    if (ObjectDialogWorkingData().setCode == page_set_code::Process && IsWindowVisible(GetDlgItem(page, kNotesDocumentPath))) {
        const std::string path = ReadNotesDocumentPath(page);
        if (path != s.pathAtLoad) {
            const int32_t status = StoreProcessDocument(path);
            if (status != 0) {
                ShowCatalogError(GetParent(page), 0, status);
                return status;
            }
            // Moves the comparison base along, so a second Apply with the same path does not add
            // another attachment.
            s.pathAtLoad = path;
        }
    }
    HGLOBAL handle = ObjectDialogWorkingData().notesBlock;
    if (!s.split) return 0;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
        JoinNoteSlots(s.slots, block);
        GlobalUnlock(handle);
    }
    return 0;
}

// Runs when a dialog starts and again on save, close and broadcast, so FreeNoteSlots has to accept
// slots that are empty or already freed.
void DropNotesSlots() {
    auto& s = NotesPage();
    FreeNoteSlots(s.slots);
    s.split = false;
}

// BeginPaint and EndPaint mark the area as painted, without which Windows would keep sending
// WM_PAINT. The frame routine gets the first and last index, so nine ids are passed as 0 and 8.
void PaintNotesFrames(HWND page, const int32_t* ids, int32_t count) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    DrawDialogControlFrames(dc, page, ids, 0, count - 1, 0);
    EndPaint(page, &paint);
}

// The phi page's text: the general section of the notes replaced, the other sections kept.
void StorePhiNotesText(HWND page) {
    HGLOBAL handle = ObjectDialogWorkingData().notesBlock;
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return;
    const std::string text = TrimmedNote(NotesItemText(page, kNotesText));
    SetDlgItemTextA(page, kNotesText, text.c_str());
    NoteSlots slots{};
    SplitNoteSlots(block, slots);
    SetNoteSlotText(slots, 0, text);
    JoinNoteSlots(slots, block);
    FreeNoteSlots(slots);
    GlobalUnlock(handle);
}

void ActivatePhiNotesPage(HWND page) {
    ShowNotesOwner(page);
    std::string general;
    HGLOBAL handle = ObjectDialogWorkingData().notesBlock;
    bool readOnly = false;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
        std::string whole = NotesBlockDocument(block);
        // The section is cut out in place in this copy, which needs a terminator inside the
        // buffer. The result is then read as a C string, because the string's size does not follow
        // the cut.
        whole.push_back('\0');
        ExtractNoteSection(whole.data(), kGeneralNoteSection);
        general = whole.c_str();
        readOnly = bytes::load_i32(block, object_notes::kReserved) == 1;
        GlobalUnlock(handle);
    }
    SetDlgItemTextA(page, kNotesText, general.c_str());
    SendDlgItemMessageA(page, kNotesText, EM_SETREADONLY, readOnly, 0);
    SendDlgItemMessageA(page, kNotesText, EM_SETSEL, 0, 0);
}

// ES_WANTRETURN makes Enter start a new line in the notes; otherwise it would press the default
// button, OK.
constexpr DWORD kNotesEditStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// The document name and the document path share one place, which works because
// FillNotesSectionList shows at most one of them.
const DialogItem kNotesItems[] = {
    // The owner's kind label is as wide as its longest text, "Generated Case (GC)".
    {.id = kNotesKindLabel, .kind = "Static", .caption = "Name:", .x = 7, .y = 6, .cx = 80, .cy = 10},
    {.id = kNotesOwnerName, .kind = "Static", .caption = "", .x = 90, .y = 6, .cx = 140, .cy = 10},
    {.id = kNotesNameLabel, .kind = "Static", .caption = "RN:", .x = 236, .y = 6, .cx = 16, .cy = 10},
    {.id = kNotesOwnerNumber, .kind = "Static", .caption = "", .x = 254, .y = 6, .cx = 20, .cy = 10},
    {.id = kNotesOwnerAbbreviation, .kind = "Static", .caption = "", .x = 280, .y = 6, .cx = 90, .cy = 10},
    {.id = kNotesSectionLabel, .kind = "Static", .caption = "Section:", .x = 7, .y = 22, .cx = 40, .cy = 10},
    {.id = kNotesSectionList, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 50, .y = 20,
     .cx = 180, .cy = 90},
    {.id = kNotesText, .kind = "Edit", .style = kNotesEditStyle, .x = 7, .y = 38, .cx = 366, .cy = 140},
    {.id = kNotesDocumentLabel, .kind = "Static", .caption = "Document:", .x = 7, .y = 186, .cx = 40, .cy = 10},
    {.id = kNotesDocumentName, .kind = "Static", .caption = "", .x = 50, .y = 186, .cx = 200, .cy = 10},
    {.id = kNotesDocumentPath, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .x = 50, .y = 184,
     .cx = 200, .cy = 12},
    {.id = kNotesOpenDocument, .kind = "Button", .caption = "Ope&n Doc.", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 256,
     .y = 183, .cx = 54, .cy = 14},
    {.id = kNotesSelectDocument, .kind = "Button", .caption = "Selec&t Doc.", .style = BS_PUSHBUTTON | WS_TABSTOP,
     .x = 316, .y = 183, .cx = 54, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 205, .y = 200, .cx = 52,
     .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 261, .y = 200,
     .cx = 52, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "&Apply", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 317, .y = 200, .cx = 52,
     .cy = 14},
};

// Uses the same control ids as the section page, so ShowNotesOwner and PaintNotesFrames serve both
// layouts. There is no section list and no document button.
const DialogItem kPhiNotesItems[] = {
    {.id = kNotesKindLabel, .kind = "Static", .caption = "Phi:", .x = 7, .y = 6, .cx = 40, .cy = 10},
    {.id = kNotesOwnerName, .kind = "Static", .caption = "", .x = 50, .y = 6, .cx = 180, .cy = 10},
    {.id = kNotesNameLabel, .kind = "Static", .caption = "RN:", .x = 236, .y = 6, .cx = 16, .cy = 10},
    {.id = kNotesOwnerNumber, .kind = "Static", .caption = "", .x = 254, .y = 6, .cx = 20, .cy = 10},
    {.id = kNotesOwnerAbbreviation, .kind = "Static", .caption = "", .x = 280, .y = 6, .cx = 90, .cy = 10},
    {.id = kNotesText, .kind = "Edit", .style = kNotesEditStyle, .x = 7, .y = 22, .cx = 366, .cy = 170},
    {.id = kNotesDocumentName, .kind = "Static", .caption = "", .x = 7, .y = 198, .cx = 190, .cy = 10},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 205, .y = 200, .cx = 52,
     .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 261, .y = 200,
     .cx = 52, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "&Apply", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 317, .y = 200, .cx = 52,
     .cy = 14},
};

}  // namespace object_notes_impl

using namespace object_notes_impl;

// Adds a new attachment instead of changing the old one, and holds the table lock to the end. The
// process record is changed in the working data; its own table is not written here.
int32_t StoreProcessDocument(const std::string& path) {
    uint8_t* record = ObjectDialogWorkingData().processRecord;
    RepoTableLock hold(kNotesAttachmentTable, 0);
    if (hold.failed()) return repo_status::NotLoaded;
    const int32_t key = NextRepoKey(kNotesAttachmentTable);
    if (key == 0) return repo_status::NotLoaded;
    const RepoTableEntry* entry = FindRepoTable(kNotesAttachmentTable);
    // The record starts as zeros, with 369 bytes as the size when the table has no entry. It must
    // hold at least 259 bytes: the key in 0 to 3 and the path in 4 to 258.
    std::vector<uint8_t> attachment(entry ? static_cast<size_t>(entry->recordSize) : 369, 0);
    bytes::store_i32(attachment.data(), 0, key);
    // The path field is filled with blanks and has no terminator. "a.doc" takes bytes 4 to 8, and
    // 9 to 258 stay blank.
    std::memset(attachment.data() + 4, ' ', kAttachmentPathWidth);
    std::memcpy(attachment.data() + 4, path.data(), std::min(path.size(), kAttachmentPathWidth));
    int32_t status = WriteRepoRecord(repo_write::Add, kNotesAttachmentTable, attachment.data());
    if (status != repo_status::Ok) return status;
    // The process is pointed at the new key after the add has succeeded, and the former attachment
    // is deleted last. A failed add therefore leaves the process with its old document.
    const int32_t former = bytes::load_i32(record, kProcessDocumentOffset);
    bytes::store_i32(record, kProcessDocumentOffset, key);
    if (former != 0) DeleteAttachment(former);
    return WriteRepoRecord(repo_write::WriteBack, kNotesAttachmentTable, attachment.data());
}

INT_PTR NotesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = NotesPage();
    switch (message) {
    case WM_INITDIALOG:
        // A new dialog starts on the first section, whatever the dialog before applied on.
        DropNotesSlots();
        s.rememberedEntry = 0;
        s.shownSlot = 0;
        FillNotesSectionList(page);
        ShowNotesDocument(page);
        return TRUE;
    case opm::PageActivated: ActivateNotesPage(page); return TRUE;
    // Answers 1 when the document could not be stored and 0 otherwise; the user has already seen
    // the error by then.
    case opm::PageValidate: AnswerPageHost(lParam, TakeNotesIntoBlock(page) != 0 ? 1 : 0); return TRUE;
    case opm::PageSave:
    case opm::PageClosing:
    case opm::PageBroadcast:
        // Frees the slots without joining them, so text that did not pass through PageValidate is
        // lost here.
        DropNotesSlots();
        AnswerPageHost(lParam, 0);
        return TRUE;
    case WM_PAINT: {
        static const int32_t ids[] = {kNotesOwnerAbbreviation, kNotesText, kNotesOwnerName, kNotesOwnerNumber,
                                      kNotesNameLabel, kNotesKindLabel, kNotesDocumentName, kNotesSectionList,
                                      kNotesDocumentPath};
        PaintNotesFrames(page, ids, static_cast<int32_t>(std::size(ids)));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        case 402:
            // Taken before the host handles Apply, so the activation below returns to the same
            // section. No selection gives a negative index, which becomes 0.
            s.rememberedEntry = static_cast<int32_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, kNotesSectionList, CB_GETCURSEL, 0, 0)));
            SendMessageA(GetParent(page), WM_COMMAND, wParam, 0);
            // SendMessageA returns after the host has finished, and a save will have dropped the
            // slots. This activation splits the block again and refills the edit.
            SendMessageA(page, opm::PageActivated, 0, 0);
            return TRUE;
        case kNotesSectionList:
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            // The list already has the new selection while shownSlot still names the old section,
            // so the edit must be taken before shownSlot moves.
            TakeEditTextIntoShownSlot(page);
            // Called for its effect on the edit, which gets the trimmed path back; storing waits
            // for validation.
            if (ObjectDialogWorkingData().setCode == page_set_code::Process) ReadNotesDocumentPath(page);
            s.shownSlot = SelectedNotesSlot(page);
            ShowShownSlot(page);
            return TRUE;
        case kNotesOpenDocument: {
            const int32_t setCode = ObjectDialogWorkingData().setCode;
            if (setCode == page_set_code::Process) {
                // Opens what the edit shows now, even if that path has not been stored yet, cut to
                // 268 characters.
                const std::string path = NotesItemText(page, kNotesDocumentPath).substr(0, 268);
                OpenDocumentFile(page, path.c_str());
            } else if (setCode != page_set_code::PartnerInteraction) {
                const int32_t key = NotesDocumentKey();
                if (key == 0) ShowCatalogError(GetParent(page), 1120, 0);
                else AttachDocumentByType(page, 11, key);
            }
            return TRUE;
        }
        case kNotesSelectDocument: {
            if (ObjectDialogWorkingData().setCode != page_set_code::Process) return TRUE;
            char path[MAX_PATH] = {};
            // The chosen file just fills the edit, and a cancelled choice leaves it alone. The
            // attachment is made in TakeNotesIntoBlock.
            if (BrowseAttachmentFile(page, path, 10) != 0) SetDlgItemTextA(page, kNotesDocumentPath, path);
            return TRUE;
        }
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR PhiNotesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case opm::PageActivated: ActivatePhiNotesPage(page); return TRUE;
    case opm::PageValidate:
        // Writes straight into the notes block, so save and close have nothing to free and merely
        // answer the host.
        StorePhiNotesText(page);
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageSave:
    case opm::PageClosing: AnswerPageHost(lParam, 0); return TRUE;
    case WM_PAINT: {
        static const int32_t ids[] = {kNotesOwnerAbbreviation, kNotesText, kNotesOwnerName, kNotesOwnerNumber,
                                      kNotesNameLabel, kNotesKindLabel, kNotesDocumentName};
        PaintNotesFrames(page, ids, static_cast<int32_t>(std::size(ids)));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case 402:
        // Apply is passed on like the other two buttons, and the page does not activate itself
        // afterwards as the section page does.
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void RegisterObjectNotesTemplate(HINSTANCE instance, const char* name) {
    // The comparison is exact and case-sensitive; names other than this one get the layout with
    // sections.
    if (std::strcmp(name, "NOTESPHI") == 0) RegisterObjectPageTemplate(instance, name, kPhiNotesItems, std::size(kPhiNotesItems));
    else RegisterObjectPageTemplate(instance, name, kNotesItems, std::size(kNotesItems));
}

void ResetObjectNotesPagesForTest() {
    // The slots must be freed before the assignment, which would otherwise overwrite the last
    // references to their memory.
    DropNotesSlots();
    NotesPage() = NotesPageState{};
}
