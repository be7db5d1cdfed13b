// The work performer sheet: its constants and hooks on the property sheet template, the General page
// (the class record, its three file texts kept as attachments, derived class and adaptor; loading
// the operation and parameter buffers; save and delete) and the Operations page.
//
// The buffers are vectors, so no count of stored links or parameters can run past them.
#include "libs/objectfields/work_performer_sheet.h"

#include "libs/objectfields/application_sheet.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Runs the property sheet that lists, edits, adds and deletes work performer classes. One static
// state object, reached through Performers(), carries the class record, its texts, operation keys
// and parameter rows between the pages. Selecting a class makes the General page load these
// buffers, and validation copies the controls back into them before the save writes to the host
// tables. For a new class the General page must save first, because that save assigns the key
// which the Operations page writes into its links. The table locks are taken before the sheet
// starts and given back when it finishes.
constexpr int32_t kPerformerSheetKind = 36;
constexpr int32_t kPerformerTable = 88, kPerformerParameterTable = 89, kPerformerLinkTable = 73,
                  kPerformerAttachmentTable = 44, kPerformerAppTable = 3;
constexpr int32_t kPerformerWriteAdd = 1, kPerformerWriteUpdate = 2, kPerformerWriteDelete = 3;
constexpr int32_t kPerformerObjectKind = 28;  // the process scan's kind of work performer classes
// An attachment starts with a 4-byte key followed by 256 bytes of text, so 260 of its 369 bytes
// are filled here and the rest stay zero. The 255 characters leave room for the terminator.
constexpr size_t kPerformerRecordBytes = 112, kPerformerAttachmentBytes = 369, kPerformerLinkBytes = 26,
                 kPerformerTextChars = 255;
// An adaptor number is an offset into the string catalog: adaptors 1 to 13 take their names from
// strings 2001 to 2013. Number 0 means no adaptor and has no string.
constexpr int32_t kPerformerBaseString = 1999, kPerformerAdaptorStrings = 2000, kPerformerAdaptors = 13,
                  kPerformerKindLabel = 865;
constexpr uint8_t kPerformerOperationLink = 1;

namespace performer_rec {
// Byte offsets into the 112-byte class row. Because adaptor and recovery take one byte each, note
// starts at 58 and is not aligned, so fields go through the bytes helpers and not through a cast
// pointer.
constexpr size_t key = 0, name = 4, derived = 40, bitmap = 44, log = 48, script = 52, adaptor = 56, recovery = 57,
                 note = 58, predefined = 62;
}
// Index i means the same text here, in kPerformerTextEdits and in WorkPerformerSheetData::texts: 0
// bitmap, 1 log, 2 script. Reordering one of the three would store a text under the wrong field.
constexpr size_t kPerformerTextKeys[] = {performer_rec::bitmap, performer_rec::log, performer_rec::script};
namespace performer_link {
// The link ties one application to one class: target holds the class key. Rows whose kind byte is
// zero are left alone when operations are loaded and saved.
constexpr size_t key = 0, application = 4, target = 8, kind = 12;
}
constexpr size_t kPerformerParameterOwnerKind = 19, kPerformerAppWorkPerformer = 190, kPerformerAppRecordBytes = 218;

namespace wpc {
constexpr int kName = 450, kAdaptor = 97, kList = 401, kListLabel = 85, kDerived = 470, kBitmap = 222, kLog = 223,
              kScript = 224, kRecovery = 1032, kBrowse = 1990, kClassName = 1005, kSelected = 410, kAdd = 555,
              kRemove = 666, kOperations = 825;
}
constexpr int kPerformerTextEdits[] = {wpc::kBitmap, wpc::kLog, wpc::kScript};

struct PerformerLock {
    int32_t table, field;
};
// The position in this table identifies a lock code, since locks[i] belongs to entry i. An entry
// added here needs a twin in kPerformerReleaseOrder, or its code would be dropped without being
// released.
const PerformerLock kPerformerLocks[] = {{88, 0}, {88, 1}, {89, 0}, {89, 1}, {73, 0}, {73, 2}, {58, 0}, {44, 0}};
// The same eight pairs in the order they are given back, which differs from the order of locking:
// table 73 comes before 89, and 44 before 58.
const PerformerLock kPerformerReleaseOrder[] = {{88, 0}, {88, 1}, {73, 0}, {73, 2}, {89, 0}, {89, 1}, {44, 0}, {58, 0}};

// State shared by the pages for the run of one sheet. RunWorkPerformerSheet replaces it as a
// whole, so nothing carries over from an earlier run.
struct WorkPerformerSheetData {
    PropertySheetState sheet;
    int32_t openingMode = 0;
    // The whole row is kept, not just the fields with a control, so an update writes the other
    // bytes back as they were loaded.
    std::vector<uint8_t> record = std::vector<uint8_t>(kPerformerRecordBytes, 0);
    std::string texts[3];
    // Application keys, not link keys. They follow the Selected list only when the Operations page
    // is validated.
    std::vector<int32_t> operations;
    std::vector<std::vector<uint8_t>> parameters;
    std::vector<int32_t> locks;  // by kPerformerLocks
    HWND general = 0;
    // Id of the control that last reported losing the focus; it decides which edit receives a
    // browsed path.
    int lastEdit = 0;
    char caption[41] = {};
    // The Operations page has a flag of its own, so toggling that page does not disturb
    // sheet.addFlag, which decides between adding and updating.
    int32_t operationsAddFlag = 0;
};
WorkPerformerSheetData& Performers() {
    static WorkPerformerSheetData data;
    return data;
}

// Zero means that no stored class is loaded, as after ClearPerformerPage; validation of an update
// and deletion both refuse it.
int32_t PerformerKey() { return bytes::load_i32(Performers().record.data(), performer_rec::key); }
std::string PerformerName() { return bytes::load_text(Performers().record.data(), performer_rec::name, kListNameBytes); }

std::string PerformerShortString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// Walks the release order and finds each pair's code by its position in kPerformerLocks. The inner
// loop stops at locks.size(), so a partly filled list works too: if the third lock is refused, the
// list holds two codes and a -1, and just the two codes are released. Clearing the list at the end
// makes a second call do nothing.
void ReleasePerformerLocks() {
    auto& d = Performers();
    for (const PerformerLock& release : kPerformerReleaseOrder) {
        for (size_t i = 0; i < d.locks.size(); ++i) {
            if (kPerformerLocks[i].table != release.table || kPerformerLocks[i].field != release.field) continue;
            if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], release.table, release.field);
            d.locks[i] = -1;
        }
    }
    d.locks.clear();
}

// H1. A refused lock gives back the locks taken before it.
int32_t PerformerStartCheck() {
    auto& d = Performers();
    d.locks.clear();
    for (const PerformerLock& lock : kPerformerLocks) {
        // The code is stored before it is tested, so a refused lock leaves -1 in its place and the
        // indexes still match kPerformerLocks.
        d.locks.push_back(LibraryHost().RequestLockRepoTable(lock.table, lock.field));
        if (d.locks.back() == -1) {
            ReleasePerformerLocks();
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t PerformerFinish() {
    ReleasePerformerLocks();
    return 0;
}

// Shows a catalog message and returns 1, so a check can refuse and leave in one statement. A focus
// of 0 leaves the focus where it is.
int32_t RefusePerformer(int32_t message, HWND focus) {
    LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), message, 0);
    if (focus) SetFocus(focus);
    return 1;
}

// The flag is passed by address, so the host call can change it. Later code goes by the value left
// in addFlag: zero makes the save an update, anything else an add.
void TogglePerformerMode(HWND page, int32_t flag) {
    auto& d = Performers();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

// W9.
void ResetPerformerNotes() {
    // Points the notes block at the class now in the record, so the record must be loaded or
    // cleared before this call. After a clear both the note id and the owner key are 0.
    auto& d = Performers();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // The notes held for the previous class are freed before the fields are overwritten, and the
    // load comes last because it gets nothing but the block to work from.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::kind_label, PerformerShortString(kPerformerKindLabel));
    b.set(notes_block::name, PerformerName());
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), performer_rec::note));
    b.set(notes_block::owner_key, PerformerKey());
    b.set(notes_block::owner_kind, kPerformerSheetKind);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

// Frees the notes the block holds, not the block itself, which stays allocated for the next class.
// With no block GlobalLock gives null and nothing happens.
void FreePerformerNotes() {
    auto& d = Performers();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
}

// W2.
void FillPerformerList(HWND page) {
    // The test is true for rows whose predefined byte is zero, which keeps predefined classes out
    // of the list while the derived class combo is filled separately.
    ListDialogFrame classes;
    classes.dialog = page;
    classes.table = kPerformerTable;
    FillListDialog(classes, 0, kPerformerRecordBytes, performer_rec::name, kListNameBytes,
                   [](const uint8_t* r) { return r[performer_rec::predefined] == 0; });
}

// Compares trimmed entries with the name exactly as passed, and returns the index of the first
// match. The -1 for no match can go straight to CB_SETCURSEL, where it clears the selection.
int FindComboEntryTrimmed(HWND page, int combo, const std::string& name) {
    const LRESULT n = SendDlgItemMessageA(page, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[128] = {};
        SendDlgItemMessageA(page, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (TrimmedText(text) == name) return static_cast<int>(i);
    }
    return -1;
}

// W3: a class is not offered as its own base; the predefined base class is chosen.
void FillDerivedCombo(HWND page) {
    SendDlgItemMessageA(page, wpc::kDerived, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadTable88Combo(page, wpc::kDerived, 0);
    // The own name comes from the record, not from the edit control, so the record must be filled
    // before this call. For a cleared record the name is empty and no entry is removed.
    const std::string own = TrimmedText(PerformerName());
    if (!own.empty()) {
        if (const int at = FindComboEntryTrimmed(page, wpc::kDerived, own); at >= 0)
            SendDlgItemMessageA(page, wpc::kDerived, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
    }
    // The search runs after the deletion, because removing an entry shifts the indexes behind it.
    const int base = FindComboEntryTrimmed(page, wpc::kDerived, PerformerShortString(kPerformerBaseString));
    SendDlgItemMessageA(page, wpc::kDerived, CB_SETCURSEL, static_cast<WPARAM>(base), 0);
}

// W6.
void ClearPerformerPage(HWND page) {
    auto& d = Performers();
    // Setting the text of a single-line edit makes it send EN_CHANGE, so PerformerGeneralCommand
    // also runs while the page is being cleared or loaded.
    SetDlgItemTextA(page, wpc::kName, "");
    // Zeroing the record also drops the class key and the attachment keys, so a following add
    // cannot pick up those of the class shown before.
    std::fill(d.record.begin(), d.record.end(), uint8_t{0});
    FreePerformerNotes();
    for (int i = 0; i < 3; ++i) {
        SetDlgItemTextA(page, kPerformerTextEdits[i], "");
        d.texts[i].clear();
    }
    CheckDlgButton(page, wpc::kRecovery, BST_UNCHECKED);
    SendDlgItemMessageA(page, wpc::kAdaptor, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    d.operations.clear();
    d.parameters.clear();
    // Comes last because it copies the name, note id and key from the record, which must already
    // be zero.
    ResetPerformerNotes();
}

// W5.
void LoadPerformer(HWND page, int32_t key) {
    auto& d = Performers();
    ClearPerformerPage(page);
    // The key is stored before the lookup, so when no row is found the page stays blank and the
    // record holds nothing but the key.
    bytes::store_i32(d.record.data(), performer_rec::key, key);
    const FoundHostRecords found = FindHostRecordsByKey(kPerformerTable, 0, key);
    // The size test guards the copy below, which takes 112 bytes from the found row.
    if (found.status != 0 || found.count() == 0 || found.recordSize < kPerformerRecordBytes) return;
    std::memcpy(d.record.data(), found.record(0), kPerformerRecordBytes);
    const uint8_t* r = d.record.data();
    // Must follow the copy into the record: the combo leaves out the class's own name, which it
    // reads from there.
    FillDerivedCombo(page);
    SetDlgItemTextA(page, wpc::kName, PerformerName().c_str());
    for (int i = 0; i < 3; ++i) {
        // Validation pads texts with blanks to 255 characters, so the trailing blanks are taken
        // off before the text is shown and kept.
        GetAttachmentPath(bytes::load_i32(r, kPerformerTextKeys[i]), d.texts[i]);
        while (!d.texts[i].empty() && d.texts[i].back() == ' ') d.texts[i].pop_back();
        SetDlgItemTextA(page, kPerformerTextEdits[i], d.texts[i].c_str());
    }
    CheckDlgButton(page, wpc::kRecovery, r[performer_rec::recovery] ? BST_CHECKED : BST_UNCHECKED);
    // FillDerivedCombo has just chosen the predefined base. That choice is dropped, so a class
    // whose derived key is 0 shows no base at all and does not seem to have one.
    SendDlgItemMessageA(page, wpc::kDerived, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (const int32_t derived = bytes::load_i32(r, performer_rec::derived); derived != 0) {
        char name[240] = {};
        LibraryHost().RequestGetRepoItemName(kPerformerTable, derived, name, 0);
        const int at = FindComboEntryTrimmed(page, wpc::kDerived, TrimmedText(name));
        SendDlgItemMessageA(page, wpc::kDerived, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    const uint8_t adaptor = r[performer_rec::adaptor];
    // Entry 0 is the blank one that OpenPerformerGeneral adds first. Other adaptors are found by
    // name: a stored 5 gives string 2005, whose text is then looked up in the combo.
    const int adaptorAt = adaptor == 0 ? 0 : FindComboEntryTrimmed(page, wpc::kAdaptor, PerformerShortString(kPerformerAdaptorStrings + adaptor));
    SendDlgItemMessageA(page, wpc::kAdaptor, CB_SETCURSEL, static_cast<WPARAM>(adaptorAt), 0);
    // Finds the links by the class key in their target field and keeps the application keys. If
    // the lookup fails, the list stays empty as ClearPerformerPage left it.
    const FoundHostRecords links = FindHostRecordsByKey(kPerformerLinkTable, 2, key);
    for (size_t i = 0; links.status == 0 && i < links.count(); ++i)
        if (links.record(i)[performer_link::kind] != 0) d.operations.push_back(bytes::load_i32(links.record(i), performer_link::application));
    const FoundHostRecords parameters = FindHostRecordsByKey(kPerformerParameterTable, 1, key);
    for (size_t i = 0; parameters.status == 0 && i < parameters.count(); ++i) {
        const uint8_t* p = parameters.record(i);
        // The row must reach past offset 19 before its kind byte is read. Rows are copied whole,
        // so that the bytes not interpreted here are kept too.
        if (parameters.recordSize > kPerformerParameterOwnerKind && p[kPerformerParameterOwnerKind] != 0)
            d.parameters.emplace_back(p, p + parameters.recordSize);
    }
    ResetPerformerNotes();
}

// Returns at most chars characters, as GetDlgItemTextA cuts longer text to fit. A caller that
// wants to detect text that is too long must ask for more than its limit.
std::string PerformerControlText(HWND page, int id, size_t chars) {
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}

// W7.
int32_t CheckPerformerGeneralPage(HWND page) {
    // Copies the controls into the record and texts while checking them, and returns 0 when all is
    // accepted. A refusal leaves the fields checked before it already changed in the buffers, but
    // nothing is written to a table.
    auto& d = Performers();
    uint8_t* r = d.record.data();
    // An update needs a loaded class, while an add has no key until it is saved.
    if (d.sheet.addFlag == 0 && PerformerKey() == 0) return RefusePerformer(20, 0);
    char padded[kListNameBytes] = {};
    if (const int32_t n = ReadListName(page, 3, padded); n != 0) return RefusePerformer(n, GetDlgItem(page, wpc::kName));
    std::string base = PerformerShortString(kPerformerBaseString);
    // The name read from the page is padded with blanks to full width, so the base class name is
    // brought to the same width before the two are compared.
    base.resize(kListNameBytes - 1, ' ');
    if (base == std::string(padded, kListNameBytes - 1)) return RefusePerformer(703, GetDlgItem(page, wpc::kName));
    bytes::store_text(r, performer_rec::name, kListNameBytes, padded);
    if (IsListNameTaken(kPerformerTable, 1, padded, PerformerKey())) return RefusePerformer(4, GetDlgItem(page, wpc::kName));
    const LRESULT adaptor = SendDlgItemMessageA(page, wpc::kAdaptor, CB_GETCURSEL, 0, 0);
    // No selection and the blank entry both give 0, the blank entry because its item data is 0.
    // The others give their adaptor number, whatever their place in the combo.
    r[performer_rec::adaptor] =
        adaptor < 0 ? 0 : static_cast<uint8_t>(SendDlgItemMessageA(page, wpc::kAdaptor, CB_GETITEMDATA, static_cast<WPARAM>(adaptor), 0));
    const LRESULT derived = SendDlgItemMessageA(page, wpc::kDerived, CB_GETCURSEL, 0, 0);
    // A base class is required: without a choice the check refuses instead of storing a zero key.
    if (derived < 0) return RefusePerformer(20, GetDlgItem(page, wpc::kDerived));
    bytes::store_i32(r, performer_rec::derived,
                     static_cast<int32_t>(SendDlgItemMessageA(page, wpc::kDerived, CB_GETITEMDATA, static_cast<WPARAM>(derived), 0)));
    for (int i = 0; i < 3; ++i) {
        const int edit = kPerformerTextEdits[i];
        // Reads up to 268 characters, more than the 255 allowed, so that excess is seen and not
        // cut off silently. A text of 260 characters arrives with all 260 and is refused with
        // message 2.
        std::string text = PerformerControlText(page, edit, 268);
        // A text of nothing but blanks counts as empty. The save then removes the stored
        // attachment and sets its key to 0.
        if (TrimmedText(text).empty()) {
            d.texts[i].clear();
            continue;
        }
        if (text.size() > kPerformerTextChars) return RefusePerformer(2, GetDlgItem(page, edit));
        // The padding goes into the control as well. Checking the page again reads exactly 255
        // characters, which still passes the length test.
        text.resize(kPerformerTextChars, ' ');
        SetDlgItemTextA(page, edit, text.c_str());
        d.texts[i] = text;
    }
    r[performer_rec::recovery] = IsDlgButtonChecked(page, wpc::kRecovery) == BST_CHECKED ? 1 : 0;
    return 0;
}

int32_t AddPerformerText(int32_t key, const std::string& text) {
    uint8_t attachment[kPerformerAttachmentBytes] = {};
    bytes::store_i32(attachment, 0, key);
    bytes::store_text(attachment, 4, kPerformerTextChars + 1, text);
    return LibraryHost().RequestWriteRepoRecord(kPerformerWriteAdd, kPerformerAttachmentTable, attachment);
}

// The applications served by the class forget it. The sheet holds no lock on them: the walk takes
// its own, and the records found are written after it.
int32_t ClearWorkPerformerClassRefs(int32_t key) {
    const int32_t code = LibraryHost().RequestLockRepoTable(kPerformerAppTable, 0);
    std::vector<std::vector<uint8_t>> served;
    WalkHostTable(kPerformerAppTable, 0, static_cast<int32_t>(kPerformerAppWorkPerformer + 4), [&](const uint8_t* r) {
        if (bytes::load_i32(r, kPerformerAppWorkPerformer) == key) served.emplace_back(r, r + kPerformerAppRecordBytes);
    });
    int32_t status = 0;
    for (auto& r : served) {
        bytes::store_i32(r.data(), kPerformerAppWorkPerformer, 0);
        status = LibraryHost().RequestWriteRepoRecord(kPerformerWriteUpdate, kPerformerAppTable, r.data());
    }
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kPerformerAppTable, 0);
    return status;
}

int32_t DeletePerformerClass(int32_t key) {
    // Works from the stored row, not from the sheet's buffer, so edits that were never saved do
    // not decide which attachments are deleted.
    FoundHostRecords stored = FindHostRecordsByKey(kPerformerTable, 0, key);
    if (stored.status != 0) return stored.status;
    if (stored.count() == 0) return 23;
    const uint8_t* r = stored.record(0);
    // The attachments go before the class row, since that row holds their keys. The first failure
    // ends the deletion and leaves the class row in place.
    for (size_t field : kPerformerTextKeys)
        if (const int32_t status = DeleteAttachmentRecord(bytes::load_i32(r, field))) return status;
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPerformerWriteDelete, kPerformerTable, stored.record(0)))
        return status;
    auto& d = Performers();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        // The state must be set before the save call, which learns from the block alone what to do
        // with the text.
        HostBlock(block, notes_block::size).set(notes_block::state, notes_state::delete_text);
        LibraryHost().RequestSaveObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    // The applications come last, so they lose their reference once the class row has been deleted
    // without an error.
    return ClearWorkPerformerClassRefs(key);
}

// W8 in mode 0.
int32_t SaveWorkPerformerClass() {
    auto& d = Performers();
    uint8_t* r = d.record.data();
    // The notes are saved before the class row because the row stores their text id. With nothing
    // loaded the id is still the one ResetPerformerNotes took from the record, so it goes back
    // unchanged.
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        bytes::store_i32(r, performer_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    // Asked for once and counted up locally. If it is 40, three new texts get the keys 40, 41 and
    // 42.
    int32_t next = LibraryHost().RequestNextRepoKey(kPerformerAttachmentTable);
    int32_t status = 0;
    for (int i = 0; i < 3 && status == 0; ++i) {
        const int32_t held = bytes::load_i32(r, kPerformerTextKeys[i]);
        // In an update a changed text is a delete followed by an add under the same key. A text
        // held under key 12 stays under 12, and one that was emptied is deleted and its key
        // becomes 0.
        if (d.sheet.addFlag == 0 && held != 0) status = DeleteAttachmentRecord(held);
        if (status != 0) continue;
        if (d.texts[i].empty()) {
            // The record is gone: a key kept here would fail every later save and the delete.
            bytes::store_i32(r, kPerformerTextKeys[i], 0);
            continue;
        }
        // A free key is used up only by a text that had none before or by a new class, so existing
        // attachments keep their keys.
        const int32_t key = (d.sheet.addFlag == 0 && held != 0) ? held : next++;
        status = AddPerformerText(key, d.texts[i]);
        bytes::store_i32(r, kPerformerTextKeys[i], key);
    }
    if (status == 0) {
        if (d.sheet.addFlag != 0) {
            // The new key goes into the shared record, where PerformerKey() finds it. The
            // Operations page needs it there when it saves its links.
            bytes::store_i32(r, performer_rec::key, LibraryHost().RequestNextRepoKey(kPerformerTable));
            // A class added here must have a zero in this byte, or FillPerformerList would leave
            // it out of the list.
            r[performer_rec::predefined] = 0;
            status = LibraryHost().RequestWriteRepoRecord(kPerformerWriteAdd, kPerformerTable, r);
        } else {
            status = LibraryHost().RequestWriteRepoRecord(kPerformerWriteUpdate, kPerformerTable, r);
        }
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// W10.
int32_t DeletePerformerPage(HWND page) {
    // The checks run from cheap to final: a class must be loaded, no process may use it, and the
    // user must agree. Each refusal returns 1 before anything is deleted, the same value as a
    // failed deletion.
    const int32_t key = PerformerKey();
    if (key == 0) return RefusePerformer(20, 0);
    if (!ListObjectFreeOfProcesses(page, kPerformerObjectKind, key)) return 1;
    if (LibraryHost().RequestAskCatalogOkCancel(WorkPerformerSheetWindow(), 173, 0) == IDCANCEL) return 1;
    if (const int32_t status = DeletePerformerClass(key)) {
        LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// W11.
void ClosePerformerGeneral() {
    LibraryHost().RequestSaveOrgTextsTable();
    FreePerformerNotes();
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        // A table that fails to write is reported, and the loop goes on so that the remaining
        // tables still get written.
        for (int32_t table : {kPerformerTable, kPerformerLinkTable, kPerformerAttachmentTable, kPerformerParameterTable})
            if (const int32_t status = LibraryHost().RequestWriteRepoTable(table))
                LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), 0, status);
    }
    Performers().operations.clear();
}

void RefreshPerformerGeneral(HWND page) {
    // Read before TogglePerformerMode overwrites the flag. The scroll position is restored after
    // an update, but not after an add.
    const bool wasUpdate = Performers().sheet.addFlag == 0;
    // Must be read before the list is refilled, as refilling loses the scroll position.
    const LRESULT top = SendDlgItemMessageA(page, wpc::kList, LB_GETTOPINDEX, 0, 0);
    ClearPerformerPage(page);
    TogglePerformerMode(page, 0);
    FillPerformerList(page);
    FillDerivedCombo(page);
    if (wasUpdate) SendDlgItemMessageA(page, wpc::kList, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

// W1.
INT_PTR OpenPerformerGeneral(HWND page) {
    auto& d = Performers();
    d.general = page;
    ClearPerformerPage(page);
    // The blank entry goes in first and carries 0, which makes it the choice for no adaptor.
    // LoadPerformer counts on finding it at index 0.
    const std::string blanks(kListNameBytes - 1, ' ');
    SendDlgItemMessageA(page, wpc::kAdaptor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(blanks.c_str()));
    SendDlgItemMessageA(page, wpc::kAdaptor, CB_SETITEMDATA, 0, 0);
    for (int32_t i = 1; i <= kPerformerAdaptors; ++i) {
        const std::string name = PerformerShortString(kPerformerAdaptorStrings + i);
        const LRESULT at = SendDlgItemMessageA(page, wpc::kAdaptor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The adaptor number is kept as item data, so the check does not depend on the order of
        // entries. A failed CB_ADDSTRING returns a negative value, which must not be used as an
        // index.
        if (at >= 0) SendDlgItemMessageA(page, wpc::kAdaptor, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    FillPerformerList(page);
    FillDerivedCombo(page);
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    TogglePerformerMode(page, 0);
    // The sheet window is toggled with a local flag, so whatever the call stores there does not
    // reach sheet.addFlag, set one step earlier.
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    d.lastEdit = 0;
    return TRUE;
}

void PaintPerformerGeneral(HWND page) {
    static const int32_t kPerformerFrames[] = {wpc::kList, wpc::kName, wpc::kDerived, wpc::kBitmap,
                                               wpc::kLog,  wpc::kScript, wpc::kAdaptor};
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint must both run, since they mark the area as painted; without them
    // Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(page, &ps);
    // The count goes in as the last index, 6 for the seven ids above.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kPerformerFrames, 0,
                                                 static_cast<int32_t>(std::size(kPerformerFrames)) - 1, 0);
    EndPaint(page, &ps);
}

// W4.
INT_PTR PerformerGeneralCommand(HWND page, int id, int code) {
    auto& d = Performers();
    const HWND sheet = WorkPerformerSheetWindow();
    // The notification codes are tested before the ids. A click on Browse takes the focus from the
    // edit first, so its id is already in lastEdit when the button command arrives.
    if (code == EN_KILLFOCUS) {
        d.lastEdit = id;
        return TRUE;
    }
    if (code == EN_CHANGE) {
        SendMessageA(sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == wpc::kList) {
        if (code == LBN_SELCHANGE) {
            // The key goes to the sheet instead of straight to LoadPerformer, because the
            // Operations page has to react to the selection as well as this page.
            SendMessageA(sheet, spm::PageSelect, static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, wpc::kList)), 0);
            SetFocus(GetDlgItem(page, wpc::kList));
        }
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case wpc::kBrowse: {
        // The buffer starts as the file pattern, so a result that is empty or still equal to the
        // pattern is not taken as a chosen file.
        char path[kPerformerTextChars + 2] = "*.exe";
        if (LibraryHost().RequestBrowseAttachmentFile(sheet, path, 0) != 0 && path[0] != 0 && std::string(path) != "*.exe") {
            // Any other last control falls back to the bitmap edit. After leaving the name field,
            // for example, a browsed path lands in Bitmap File.
            const bool textEdit = d.lastEdit == wpc::kBitmap || d.lastEdit == wpc::kLog || d.lastEdit == wpc::kScript;
            SetDlgItemTextA(page, textEdit ? d.lastEdit : wpc::kBitmap, path);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// W12: the chosen base class stays chosen after the classes changed.
void PerformerListsChanged(HWND page) {
    // The choice is remembered by text, since refilling the combo can move entries and resets the
    // selection to the predefined base.
    char chosen[128] = {};
    const LRESULT at = SendDlgItemMessageA(page, wpc::kDerived, CB_GETCURSEL, 0, 0);
    if (at >= 0) SendDlgItemMessageA(page, wpc::kDerived, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(chosen));
    FillDerivedCombo(page);
    // With no earlier choice the predefined base from the refill stays. If the chosen class has
    // disappeared, the lookup gives -1 and the combo ends up without a selection.
    if (at >= 0) {
        const int again = FindComboEntryTrimmed(page, wpc::kDerived, TrimmedText(chosen));
        SendDlgItemMessageA(page, wpc::kDerived, CB_SETCURSEL, static_cast<WPARAM>(again), 0);
    }
}

INT_PTR TabWorkPerfDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam points to a result for the page messages that answer with one. For others, such as
    // WM_COMMAND, it means something else, so the pointer must not be followed outside those
    // cases.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenPerformerGeneral(page);
    case WM_PAINT: PaintPerformerGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return PerformerGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    // Validation has to come before the save, because SaveWorkPerformerClass reads the buffers and
    // never the controls.
    case spm::PageValidate: *result = CheckPerformerGeneralPage(page); return TRUE;
    case spm::PageSave: *result = SaveWorkPerformerClass(); return TRUE;
    case spm::PageDelete: *result = DeletePerformerPage(page); return TRUE;
    case spm::PageClose: ClosePerformerGeneral(); return TRUE;
    case spm::PageSelect:
        LoadPerformer(page, static_cast<int32_t>(wParam));
        // The mode is set after the load, so it follows the change notifications that filling the
        // edits sends.
        TogglePerformerMode(page, 1);
        return TRUE;
    case spm::PageRefresh: RefreshPerformerGeneral(page); return TRUE;
    case spm::PageListsChanged: PerformerListsChanged(page); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

// ---- The Operations page ----

bool IsOfferedOperation(const uint8_t* record) {
    // Byte 40 of the application row decides. With host value 4 equal to 2, rows with a 9 are
    // offered; otherwise rows with a 3, unless IsLumbraneAppRec recognises them.
    if (LibraryHost().RequestGetHostValue(4) == 2) return record[40] == 9;
    return record[40] == 3 && IsLumbraneAppRec(record, LibraryHost().hostWindow()) == 0;
}

void FillAvailableOperations(HWND page) {
    ListDialogFrame apps;
    apps.dialog = page;
    apps.table = kPerformerAppTable;
    // The sheet holds no lock on the applications: the fill takes its own around the walk.
    const int32_t code = LibraryHost().RequestLockRepoTable(kPerformerAppTable, 0);
    FillListDialog(apps, 0, kPerformerAppRecordBytes, 4, kListNameBytes, IsOfferedOperation);
    // A code of -1 means the lock was not granted, so there is nothing to give back.
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kPerformerAppTable, 0);
}

void ToggleOperationsMode(HWND page, int32_t flag) {
    auto& d = Performers();
    d.operationsAddFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.operationsAddFlag, 0);
}

// O2.
void ShowPerformerOperations(HWND page) {
    // Rebuilds both lists from the operations buffer. Moves made between the lists are not in that
    // buffer until CollectPerformerOperations has run.
    SendDlgItemMessageA(page, wpc::kSelected, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(page, wpc::kClassName, PerformerName().c_str());
    FillAvailableOperations(page);
    for (int32_t key : Performers().operations) {
        char name[240] = {};
        LibraryHost().RequestGetRepoItemName(kPerformerAppTable, key, name, 0);
        const LRESULT at = SendDlgItemMessageA(page, wpc::kSelected, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The application key travels as item data, because the list is sorted and a position says
        // nothing about the key. CollectPerformerOperations reads it back from there.
        if (at >= 0) SendDlgItemMessageA(page, wpc::kSelected, LB_SETITEMDATA, static_cast<WPARAM>(at), key);
        // Starting at -1 searches the whole list. An operation already selected is taken out of
        // Available so it cannot be added twice; one that is not offered there is still shown as
        // selected.
        const LRESULT offered = SendDlgItemMessageA(page, wpc::kList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        if (offered >= 0) SendDlgItemMessageA(page, wpc::kList, LB_DELETESTRING, static_cast<WPARAM>(offered), 0);
    }
}

// O4.
void CollectPerformerOperations(HWND page) {
    // Takes the keys in the order of the sorted list, so the links are later written in order of
    // name, not in the order in which the operations were added.
    auto& d = Performers();
    d.operations.clear();
    const LRESULT n = SendDlgItemMessageA(page, wpc::kSelected, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        d.operations.push_back(static_cast<int32_t>(SendDlgItemMessageA(page, wpc::kSelected, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
}

// O5: the keys of deleted links are used again, the last first.
int32_t SaveWorkPerformerOperations() {
    auto& d = Performers();
    // For a new class this is the key SaveWorkPerformerClass has just assigned; read any earlier
    // it would be 0 and the links would point to no class.
    const int32_t key = PerformerKey();
    // Fetched before the old links are deleted, so it does not depend on the keys that the
    // deletions free.
    int32_t next = LibraryHost().RequestNextRepoKey(kPerformerLinkTable);
    std::vector<int32_t> freed;
    int32_t status = 0;
    FoundHostRecords stored = FindHostRecordsByKey(kPerformerLinkTable, 2, key);
    for (size_t i = 0; status == 0 && stored.status == 0 && i < stored.count(); ++i) {
        if (stored.record(i)[performer_link::kind] == 0) continue;
        // With stored links 5 and 6, a next key of 9 and three operations, the new links get the
        // keys 6, 5 and 9.
        freed.push_back(bytes::load_i32(stored.record(i), performer_link::key));
        status = LibraryHost().RequestWriteRepoRecord(kPerformerWriteDelete, kPerformerLinkTable, stored.record(i));
    }
    for (size_t i = 0; status == 0 && i < d.operations.size(); ++i) {
        uint8_t link[kPerformerLinkBytes] = {};
        int32_t linkKey = next;
        if (!freed.empty()) {
            linkKey = freed.back();
            freed.pop_back();
        } else {
            ++next;
        }
        bytes::store_i32(link, performer_link::key, linkKey);
        bytes::store_i32(link, performer_link::application, d.operations[i]);
        bytes::store_i32(link, performer_link::target, key);
        link[performer_link::kind] = kPerformerOperationLink;
        status = LibraryHost().RequestWriteRepoRecord(kPerformerWriteAdd, kPerformerLinkTable, link);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

INT_PTR PerformerOperationsCommand(HWND page, int id) {
    const HWND sheet = WorkPerformerSheetWindow();
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    // The two move commands change the list boxes alone; the operations buffer follows at the next
    // validation.
    case wpc::kAdd: MoveListSelection(page, wpc::kList, wpc::kSelected, kPerformerAppTable); return TRUE;
    case wpc::kRemove: MoveListSelection(page, wpc::kSelected, wpc::kList, kPerformerAppTable); return TRUE;
    case wpc::kOperations: RunApplicationSheet(sheet, 1); return TRUE;
    default: return FALSE;
    }
}

INT_PTR TabWorkPerfOperDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG:
        // Opened in mode 1, the sheet does not offer the button that starts the application sheet
        // from here.
        if (Performers().openingMode == 1) ShowWindow(GetDlgItem(page, wpc::kOperations), SW_HIDE);
        ToggleOperationsMode(page, 0);
        SendDlgItemMessageA(page, wpc::kSelected, LB_RESETCONTENT, 0, 0);
        FillAvailableOperations(page);
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return PerformerOperationsCommand(page, LOWORD(wParam));
    case spm::PageShown: ShowPerformerOperations(page); return TRUE;
    case spm::PageSelect:
        ToggleOperationsMode(page, 1);
        // Shows the keys that LoadPerformer stored, so the General page must have handled the same
        // selection before this page does.
        ShowPerformerOperations(page);
        return TRUE;
    // Collecting the keys cannot fail, and an empty selection is accepted, so the result is always
    // 0.
    case spm::PageValidate: CollectPerformerOperations(page); *result = 0; return TRUE;
    case spm::PageSave: *result = SaveWorkPerformerOperations(); return TRUE;
    case spm::PageRefresh:
        SendDlgItemMessageA(page, wpc::kSelected, LB_RESETCONTENT, 0, 0);
        ToggleOperationsMode(page, 0);
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageClose: *result = 0; return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

// H2.
void MakeWorkPerformerPages(HWND sheet, LPARAM init) {
    auto& d = Performers();
    // Stored before any page is created, since the pages send their messages to the window that
    // WorkPerformerSheetWindow() returns.
    d.sheet.sheet = sheet;
    const bool grid = PrepareParameterGrid();
    // The block must exist before the General page opens, because that page clears itself and
    // fills in the notes fields at once. Being moveable, it is reached through GlobalLock each
    // time.
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    // Without the block no page is created, and the handle is set to 0 so that later GlobalLock
    // calls give null.
    if (!block) {
        if (d.sheet.notes) GlobalFree(d.sheet.notes);
        d.sheet.notes = 0;
        return;
    }
    LibraryHost().RequestFreeObjectNotes(block);
    HostBlock(block, notes_block::size).set(notes_block::owner_kind, kPerformerSheetKind);
    GlobalUnlock(d.sheet.notes);
    CreatePropertySheetPage(d.sheet, 0, "TABWORKPERF", TabWorkPerfDlgProc, init);
    CreatePropertySheetPage(d.sheet, 1, "TABWORKPERFOPER", TabWorkPerfOperDlgProc, init);
    // If the grid could not be prepared, index 2 is left out, but Notes keeps index 3, so the tab
    // numbers used for the labels still hold.
    if (grid) CreatePropertySheetPage(d.sheet, 2, "TABWORKPERFFLD", TabWorkPerfFldDlgProc, init);
    CreatePropertySheetPage(d.sheet, 3, "TABWORKPERFNOTES", PlainNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
}

// H3.
void LabelWorkPerformerTabs(HWND sheet) {
    SetPropertySheetTabText(sheet, 1, "Operations");
    SetPropertySheetTabText(sheet, 2, "Fields");
    SetPropertySheetTabText(sheet, 3, "Notes");
}

INT_PTR WorkPerfSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Performers().sheet, sheet, message, wParam, lParam);
}

const DialogItem kPerformerSheetButtons[] = {
    {.id = wpc::kBrowse, .caption = "Bro&wse"},
    {.id = wpc::kOperations, .caption = "O&perations"},
    {.id = 1030, .caption = "&Fields"},
};

// The page count matches the indexes 0 to 3 used in MakeWorkPerformerPages. The record name is
// trimmed because the stored name is padded with blanks to a fixed width.
const PropertySheetDefinition kPerformerSheetDefinition = {
    .templateName = "WORKPERFSAMPLE",
    .caption = "Work Performer Classes",
    .kind = kPerformerSheetKind,
    .pageCount = 4,
    .extraButtons = kPerformerSheetButtons,
    .extraButtonCount = std::size(kPerformerSheetButtons),
    .startCheck = PerformerStartCheck,
    .makePages = MakeWorkPerformerPages,
    .labelTabs = LabelWorkPerformerTabs,
    .finish = PerformerFinish,
    .recordName = [] { return TrimmedText(PerformerName()); },
};

// The macros fix the size of buttons, labels and edits so that both pages line up; they are
// undefined again after the two templates.
#define WP_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define WP_LABEL(id_, text_, x_, y_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 60, .cy = 9}
#define WP_EDIT(id_, x_, y_, cx_) {.id = id_, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = x_, .y = y_, .cx = cx_, .cy = 12}
// The five buttons have the same ids on both pages, and both command handlers pass them on to the
// sheet window.
#define WP_PAGE_BUTTONS \
    WP_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), WP_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196), \
    WP_BUTTON(sheet_ctl::kNew, "&New", 113, 196), WP_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196), \
    WP_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196)
// The class list is sorted, so its rows must be identified by key. The adaptor combo has no sort
// style, which keeps its blank entry at index 0.
const DialogItem kPerformerGeneralItems[] = {
    {.id = wpc::kListLabel, .kind = "Static", .caption = "Work Performer Class Lis&t", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = wpc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 100, .cy = 150},
    WP_LABEL(101, "Name", 115, 9),
    WP_EDIT(wpc::kName, 180, 7, 137),
    WP_LABEL(419, "Derived Class", 115, 25),
    {.id = wpc::kDerived, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 180, .y = 23, .cx = 137, .cy = 100},
    WP_LABEL(102, "Adaptor Name", 115, 41),
    {.id = wpc::kAdaptor, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 180, .y = 39, .cx = 137, .cy = 100},
    WP_LABEL(820, "Bitmap File", 115, 57),
    WP_EDIT(wpc::kBitmap, 180, 55, 137),
    WP_LABEL(500, "Log Vector", 115, 73),
    WP_EDIT(wpc::kLog, 180, 71, 137),
    WP_LABEL(103, "Script Name", 115, 89),
    WP_EDIT(wpc::kScript, 180, 87, 137),
    {.id = wpc::kRecovery, .kind = "Button", .caption = "Automatic Recovery", .style = BS_AUTOCHECKBOX, .x = 115, .y = 107, .cx = 90, .cy = 10},
    WP_BUTTON(wpc::kBrowse, "Bro&wse", 267, 105),
    WP_PAGE_BUTTONS,
};
// The Available list shares its id with the class list of the General page. This works because
// controls are looked up through the handle of their own page.
const DialogItem kPerformerOperationItems[] = {
    WP_LABEL(IDC_STATIC, "Name", 7, 9),
    {.id = wpc::kClassName, .kind = "Static", .caption = "", .x = 50, .y = 7, .cx = 267, .cy = 12},
    WP_LABEL(IDC_STATIC, "Available", 7, 25),
    {.id = wpc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 36, .cx = 120, .cy = 140},
    WP_BUTTON(wpc::kAdd, " >>", 134, 70), WP_BUTTON(wpc::kRemove, " <<", 134, 90),
    WP_LABEL(IDC_STATIC, "Selected", 192, 25),
    {.id = wpc::kSelected, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 192, .y = 36, .cx = 120, .cy = 140},
    WP_BUTTON(wpc::kOperations, "O&perations", 134, 130),
    WP_PAGE_BUTTONS,
};
#undef WP_BUTTON
#undef WP_LABEL
#undef WP_EDIT
#undef WP_PAGE_BUTTONS

}  // namespace

HWND WorkPerformerSheetWindow() { return Performers().sheet.sheet; }
int32_t WorkPerformerClassKey() { return PerformerKey(); }
std::string WorkPerformerClassName() { return TrimmedText(PerformerName()); }
// Returns the live buffer, not a copy. Clearing the page or loading another class empties it, so
// references to its rows must not be kept across a selection.
std::vector<std::vector<uint8_t>>& WorkPerformerParameters() { return Performers().parameters; }

void RunWorkPerformerSheet(HWND owner, int32_t openingMode) {
    auto& d = Performers();
    // The reset must come before openingMode is stored, as it would otherwise wipe the mode.
    d = WorkPerformerSheetData{};
    d.openingMode = openingMode;
    // The templates are registered before the sheet runs, because its pages are created from them
    // by name.
    RegisterSheetPageTemplate("TABWORKPERF", kPerformerGeneralItems, std::size(kPerformerGeneralItems));
    RegisterSheetPageTemplate("TABWORKPERFOPER", kPerformerOperationItems, std::size(kPerformerOperationItems));
    RegisterWorkPerformerParameterTemplate();
    RegisterNotesPageTemplates();
    // The mode goes into the high word and the low word is 0, so mode 1 becomes 0x00010000.
    const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(openingMode)));
    RunPropertySheet(d.sheet, kPerformerSheetDefinition, owner, WorkPerfSheetDlgProc, init);
    // The pages use the grid and the buffers while the sheet is open, so this cleanup must stay
    // after RunPropertySheet has returned.
    FreeParameterGrid();
    d.operations.clear();
    d.parameters.clear();
}
