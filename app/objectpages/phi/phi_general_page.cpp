// The phi's general page ("PHI"): binds the shape to a phi use (table 16) of a phi (table 12)
// picked from the repository, from the uses in the diagram, or typed as a new phi; checks the
// reference number, copy, abbreviation, access and type; and on save shares, splits or merges the
// use records so that one record serves every shape of the same phi, reference number and copy.
//
// Actions of the prepared phi and type records: 0 none, 1 add, 2 update. They live from a check to
// the next save.
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/documents/long_texts.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/named_record_checks.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace phi_general_impl {
using namespace process_page_controls;

constexpr int32_t kUseTable = 16;
constexpr int32_t kPhiTable = 12;
constexpr int32_t kTypeTable = 11;
constexpr int32_t kPhiSize = 122;
constexpr int32_t kTypeSize = 65;
constexpr int32_t kUseSize = kPhiUseRecordSize;

// Phi use fields (126 bytes).
constexpr size_t kUseKey = 0;
constexpr size_t kUsePhi = 4;
constexpr size_t kUseName = 8;
// Two digits and a closing zero. Together with the phi key and the copy character it forms the
// identity of a use.
constexpr size_t kUseNumber = 44;
// A character, not a number: '0' for the phi itself, '1' to '9' for its copies.
constexpr size_t kUseCopy = 47;
constexpr size_t kUseAccess = 48;
constexpr size_t kUseAbbreviation = 49;
constexpr size_t kUseCopyColour = 62;
// How many shapes share this record. SaveUseRecords raises it when a shape joins, lowers it when
// one leaves, and deletes the record when its last shape moves to another use.
constexpr size_t kUseCount = 66;
constexpr size_t kUseType = 70;
// Uses with a value other than 0 here are left out of the Diagram list; a save sets it to 0.
constexpr size_t kUseListed = 78;
// Phi fields (122 bytes).
constexpr size_t kPhiName = 4;
constexpr size_t kPhiAbbreviation = 40;
constexpr size_t kPhiAccess = 49;
// The highest copy number the phi allows. The check raises it, after asking, when a higher copy is
// wanted.
constexpr size_t kPhiCopies = 50;
// Nine colours of four bytes, one for each of the copies '1' to '9', so they fill bytes 54 to 89.
constexpr size_t kPhiColours = 54;
constexpr size_t kPhiType = 94;
constexpr size_t kPhiAttachment = 98;
constexpr size_t kPhiNotes = 102;
// The class by which LoadPhiNameCombo filters. Saving writes 0, the class this page lists.
constexpr size_t kPhiClass = 106;
// Phi type fields (65 bytes).
constexpr size_t kTypeName = 4;
constexpr size_t kTypeCategory = 40;
constexpr size_t kTypeColour = 41;

constexpr size_t kNameWidth = 36;
constexpr int kNameChars = 35;
constexpr int kAbbreviationChars = 8;

enum : int {
    kPgDataRadio = 642, kPgDiagramRadio = 6421, kPgPhiCombo = 1013, kPgUseCombo = 285, kPgNumber = 1002,
    kPgCopyDigit = 1007, kPgMakeCopy = 1033, kPgCopyNumber = 1020, kPgCopyNumberLabel = 1030, kPgCopyColour = 791,
    kPgCopyColourLabel = 770, kPgAbbreviation = 451, kPgAccess = 704, kPgType = 705, kPgCategory = 701,
    kPgTypeColour = 107, kPgTypeBitmap = 108, kPgTypeButton = 710, kPgPoolButton = 10301, kPgImageButton = 990,
    kPgFieldsButton = 824,
};

// Page check answers besides catalogue numbers.
constexpr int32_t kIdentityUnchanged = 2000;
// These two mean that the user backed out of a question. They hold the page without a further
// message and make the rename question due again.
constexpr int32_t kDeclined = 400;
constexpr int32_t kCopiesDeclined = 1000;
// The shape would show a connection that is already there. It blocks the page like an error, but
// no catalogue text is shown for it here.
constexpr int32_t kAlreadyShown = -2;

// What the page remembers between its messages. The check fills the prepared phi and type records,
// the save writes them and then makes the saved use the new starting point. The edited use itself
// lives in the host's working data (Edited()), not here.
struct PhiGeneralState {
    uint8_t loaded[kUseSize] = {};  // the use as loaded (or as last saved)
    int32_t loadedKey = 0;          // 0 for a new shape
    uint8_t phi[kPhiSize] = {};
    int32_t phiAction = 0;
    bool phiRenamed = false;  // the phi takes a new name
    uint8_t type[kTypeSize] = {};
    int32_t typeAction = 0;
    int32_t lastSelected = 0;  // the repository phi selected before a name was typed
    int32_t question = -1;     // the answer to question 42, -1 not asked
    // The last check's answer, which SaveUseRecords and the refresh message read later to choose
    // their path.
    int32_t lastResult = 0;
    bool moveCopies = false;
    // While set, OnPhiCommand ignores notifications, so filling the controls from code isn't taken
    // for input by the user.
    bool filling = false;
    COLORREF typeColour = 0;
    bool hasTypeColour = false;
    COLORREF copyColour = 0;
    bool hasCopyColour = false;
    // The phi's notes (the Notes tab edits them) and their text as loaded.
    HGLOBAL notes = 0;
    std::string notesAtLoad;
    // The page's table locks, held from its creation to its closing.
    int32_t useLock = repo_lock::Failed;
    int32_t phiLock = repo_lock::Failed;
};
PhiGeneralState& General() {
    static PhiGeneralState state;
    return state;
}
// Kept apart from PhiGeneralState because InitPhiGeneralPage replaces that one as a whole; the
// count belongs to the list block that both pages use.
struct PhiFieldListState {
    int32_t count = 0;
};
PhiFieldListState& FieldListState() {
    static PhiFieldListState state;
    return state;
}
const win32::ResetRegistration kResetPhiGeneral([] {
    General() = PhiGeneralState{};
    FieldListState() = PhiFieldListState{};
});

uint8_t* Edited() { return ObjectDialogWorkingData().phiUse; }
HWND Host(HWND page) { return GetParent(page); }

std::string ResourceText(UINT id) {
    char text[64] = {};
    LoadStringA(GetModuleHandle(nullptr), id, text, static_cast<int>(sizeof text));
    return text;
}

// Reads a record by its key through index 0. Key 0, a failed read and a missing record all give an
// empty vector, so callers test empty() before they copy a fixed number of bytes.
std::vector<uint8_t> ReadRecord(int32_t table, int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(table, 0, key, found) || found.empty()) return {};
    return found.front();
}

// The access byte as a choice: stored as 0 and 1, or as the digits of a new phi.
int32_t AccessChoice(uint8_t stored) { return stored >= '0' ? stored - '0' : stored; }

// '1' reads the colour at byte 54 and '9' the one at byte 86. A use that is no copy ('0') has
// index -1 and gets 0.
COLORREF CopyColourOf(const uint8_t* phi, uint8_t copy) {
    const int32_t index = DigitCharToIndex(static_cast<char>(copy));
    if (index < 0 || index > 8) return 0;
    return static_cast<COLORREF>(bytes::load_u32(phi, kPhiColours + 4 * static_cast<size_t>(index)));
}

bool IsCopy(uint8_t copy) { return copy >= '1' && copy <= '9'; }

// The text of the chosen list entry, which may differ from the combo's edit text once the user has
// typed over it. ValidatePhiGeneralPage compares the two to recognise a typed name.
std::string ComboSelectedText(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    char text[300] = {};
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}
// Gives 0 both when nothing is selected and for the blank type entry, which is keyed 0;
// ResolveType then looks at the typed text to tell them apart.
int32_t ComboSelectedData(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
void SelectComboData(HWND page, int id, int32_t data) {
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // A key that isn't in the list clears the selection, so an earlier choice does not remain and
    // pass for the wanted one.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}
// Selects the entry of that exact text; false when there is none.
bool SelectComboText(HWND page, int id, const std::string& text) {
    // Starting at -1 searches the whole list from its top. Windows ignores case in this search, so
    // "order" also selects "Order".
    const LRESULT at = SendDlgItemMessageA(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0) return false;
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    return true;
}

// Anything but a checked Diagram button counts as Data.
bool DataMode(HWND page) { return !IsChecked(page, kPgDiagramRadio); }

void ShowCopyControls(HWND page, bool show) {
    for (int id : {kPgCopyNumber, kPgCopyNumberLabel, kPgCopyColour, kPgCopyColourLabel}) ShowItem(page, id, show);
}

void RepaintSamples(HWND page) { InvalidateRect(page, nullptr, TRUE); }

// ---- Lists ----

void FillTypeCombo(HWND page) {
    SendDlgItemMessageA(page, kPgType, CB_RESETCONTENT, 0, 0);
    // The blank entry with key 0 lets the user take the type away again.
    AddKeyed(page, kPgType, " ", 0);
    WalkTableInIndexOrder(kTypeTable, 0, [&](const uint8_t* r) {
        AddKeyed(page, kPgType, bytes::load_trimmed(r, kTypeName, kNameWidth), bytes::load_i32(r, 0));
    });
}

void FillUseCombo(HWND page) {
    SendDlgItemMessageA(page, kPgUseCombo, CB_RESETCONTENT, 0, 0);
    // Each entry shows name, reference number and copy, and carries the use's key as its data,
    // since several uses may share one phi name.
    WalkTableInIndexOrder(kUseTable, 2, [&](const uint8_t* r) {
        if (r[kUseListed] != 0) return;
        AddKeyed(page, kPgUseCombo, FormatPhiUseName(r), bytes::load_i32(r, kUseKey));
    });
}

// Fills the list of the checked radio button and shows only its combo; the text selected in the
// other combo is selected in the filled one.
void FillCheckedList(HWND page) {
    const bool data = DataMode(page);
    const int filled = data ? kPgPhiCombo : kPgUseCombo;
    const int other = data ? kPgUseCombo : kPgPhiCombo;
    // Both texts are read before the list is filled, because resetting a combo empties its edit as
    // well.
    const std::string carried = TrimmedText(ItemText(page, other, 300));
    const std::string typed = TrimmedText(ItemText(page, kPgPhiCombo, 300));
    if (data) LoadPhiNameCombo(page, 0);
    else FillUseCombo(page);
    ShowItem(page, filled, true);
    ShowItem(page, other, false);
    // Coming back to Data, the text carried over may include a number, such as "Order 03", and
    // match no phi name. What the phi combo held before is then put back.
    if (!carried.empty() && !SelectComboText(page, filled, carried) && data) SetItemText(page, kPgPhiCombo, typed);
}

// ---- Showing a use, a phi or a type ----

void ShowType(HWND page, int32_t typeKey) {
    auto& s = General();
    s.hasTypeColour = false;
    SelectComboData(page, kPgType, typeKey);
    SendDlgItemMessageA(page, kPgCategory, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const std::vector<uint8_t> type = ReadRecord(kTypeTable, typeKey);
    if (!type.empty()) {
        // The category may be stored as a number or as a digit character: '2' and 2 both select
        // the third entry. Larger values leave the list unselected.
        const uint8_t category = type[kTypeCategory] >= '0' ? type[kTypeCategory] - '0' : type[kTypeCategory];
        if (category <= 2) SendDlgItemMessageA(page, kPgCategory, CB_SETCURSEL, category, 0);
        s.typeColour = static_cast<COLORREF>(bytes::load_u32(type.data(), kTypeColour));
        s.hasTypeColour = true;
    }
    RepaintSamples(page);
}

// Also decides how the next check sees the shape: ValidatePhiGeneralPage takes a hidden copy digit
// as "not a copy" and sets the use back to '0'. Hiding the control therefore changes what gets
// saved.
void ShowCopy(HWND page, uint8_t copy, COLORREF colour) {
    auto& s = General();
    const bool isCopy = IsCopy(copy);
    SetItemText(page, kPgCopyDigit, isCopy ? std::string("Cop ") + static_cast<char>(copy) : "");
    ShowItem(page, kPgCopyDigit, isCopy);
    s.hasCopyColour = isCopy;
    s.copyColour = isCopy ? colour : 0;
    RepaintSamples(page);
}

// The page's fields from a use image (the loaded use, or one chosen in the Diagram list).
void ShowUseValues(HWND page, const uint8_t* use) {
    SetItemText(page, kPgNumber, bytes::load_text(use, kUseNumber, 3));
    SetItemText(page, kPgAbbreviation, bytes::load_trimmed(use, kUseAbbreviation, 9));
    SendDlgItemMessageA(page, kPgAccess, CB_SETCURSEL, static_cast<WPARAM>(AccessChoice(use[kUseAccess])), 0);
    ShowCopy(page, use[kUseCopy], static_cast<COLORREF>(bytes::load_u32(use, kUseCopyColour)));
    ShowType(page, bytes::load_i32(use, kUseType));
}

// The field list of a chosen phi: that of the use with the same phi, reference number and copy,
// else the phi's default fields.
void LoadFieldsForIdentity(const uint8_t* use) {
    uint8_t* list = PhiFieldList();
    if (!list) return;
    uint8_t existing[kUseSize] = {};
    // Finds the fields already agreed for that identity, so a second shape of the same phi, number
    // and copy starts with the same list.
    if (FindPhiUseByReference(existing, use) == 1) {
        PhiFieldCount() = LoadPhiUseFields(bytes::load_i32(existing, kUseKey), list);
    } else {
        PhiFieldCount() = LoadPhiDefaultFields(bytes::load_i32(use, kUsePhi), list);
    }
}

// ---- The phi's notes ----

std::string PhiNotesText(HGLOBAL handle) {
    std::string text;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(handle))) {
        text = ObjectNotesText(block);
        GlobalUnlock(handle);
    }
    return text;
}

void FreePhiNotes() { FreeDialogNotesBlock(General().notes); }

// The notes block of the phi (label "Phi ", owner kind 6), loaded from the phi's notes key and
// handed to the Notes tab.
void PreparePhiNotes(int32_t phiKey) {
    auto& s = General();
    FreePhiNotes();
    s.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(s.notes));
    if (!block) return;
    bytes::store_padded(block, 4, kNameWidth, ResourceText(820));
    bytes::store_i32(block, object_notes::kTextKey, GetPhiTextKey(phiKey, 0));
    block[object_notes::kOwnerKind] = 6;
    bytes::store_i32(block, object_notes::kOwnerKey, phiKey);
    LoadObjectNotes(block);
    GlobalUnlock(s.notes);
    s.notesAtLoad = PhiNotesText(s.notes);
    ObjectDialogWorkingData().notesBlock = s.notes;
}

// The phi the notes block was prepared for; -1 when there is no block.
int32_t PhiNotesOwner() {
    auto& s = General();
    auto* block = s.notes ? static_cast<uint8_t*>(GlobalLock(s.notes)) : nullptr;
    if (!block) return -1;
    const int32_t owner = bytes::load_i32(block, object_notes::kOwnerKey);
    GlobalUnlock(s.notes);
    return owner;
}

// The notes, when changed, stored under the phi; the block loaded again from what was stored.
// 0 or the failed status.
int32_t SavePhiNotes(int32_t phiKey) {
    auto& s = General();
    // Unchanged notes cause no writing at all, and no new notes key.
    if (!s.notes || PhiNotesText(s.notes) == s.notesAtLoad) return 0;
    auto* block = static_cast<uint8_t*>(GlobalLock(s.notes));
    if (!block) return repo_status::NoMemory;
    // The notes may have been written before the phi got its key, so the owner is set to the phi
    // being saved.
    bytes::store_i32(block, object_notes::kOwnerKey, phiKey);
    int32_t status = SaveObjectNotes(block);
    if (status == 0) status = SaveOrgTextsTable();
    const int32_t key = bytes::load_i32(block, object_notes::kTextKey);
    LoadObjectNotes(block);
    GlobalUnlock(s.notes);
    // After a failure notesAtLoad stays as it was, so the notes can still count as changed at the
    // next save.
    if (status != 0) return status;
    s.notesAtLoad = PhiNotesText(s.notes);
    // Puts the key into the prepared phi record. SaveRepositoryRecords writes that record
    // afterwards and so carries the key along.
    bytes::store_i32(s.phi, kPhiNotes, key);
    return 0;
}

void ClearPageValues(HWND page) {
    for (int id : {kPgNumber, kPgAbbreviation, kPgCopyNumber}) SetItemText(page, id, "");
    SendDlgItemMessageA(page, kPgAccess, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowType(page, 0);
    ShowCopy(page, '0', 0);
}

// A phi chosen in the Data list (by selection or by its typed name).
void FillFromPhi(HWND page, int32_t phiKey) {
    auto& s = General();
    const std::vector<uint8_t> phi = ReadRecord(kPhiTable, phiKey);
    if (phi.empty()) return;
    s.lastSelected = phiKey;
    s.question = -1;
    const std::string number = ItemText(page, kPgNumber, 3);
    const std::string copyNumber = ItemText(page, kPgCopyNumber, 2);
    // Asked before ClearPageValues, which hides the copy digit.
    const bool copyShown = ShownControl(page, kPgCopyDigit);
    const uint8_t copy = Edited()[kUseCopy];
    ClearPageValues(page);
    SetItemText(page, kPgNumber, number);
    SetItemText(page, kPgCopyNumber, copyNumber);
    if (copyShown) ShowCopy(page, copy, CopyColourOf(phi.data(), copy));
    SetItemText(page, kPgAbbreviation, bytes::load_trimmed(phi.data(), kPhiAbbreviation, 9));
    SendDlgItemMessageA(page, kPgAccess, CB_SETCURSEL, static_cast<WPARAM>(AccessChoice(phi[kPhiAccess])), 0);
    ShowType(page, bytes::load_i32(phi.data(), kPhiType));
    // A trial use with the new phi and the number on the page serves to look up the field list. A
    // number that cannot be read counts as "00" here; the error is left to the check.
    uint8_t probe[kUseSize] = {};
    std::memcpy(probe, Edited(), kUseSize);
    bytes::store_i32(probe, kUsePhi, phiKey);
    if (ReadPhiReferenceNumber(page, probe) != 0) bytes::store_text(probe, kUseNumber, 3, "00");
    if (!copyShown) probe[kUseCopy] = '0';
    LoadFieldsForIdentity(probe);
    PreparePhiNotes(phiKey);
}

// A use chosen in the Diagram list.
void FillFromUse(HWND page, int32_t useKey) {
    auto& s = General();
    const std::vector<uint8_t> use = ReadRecord(kUseTable, useKey);
    if (use.empty()) return;
    s.question = -1;
    ClearPageValues(page);
    ShowUseValues(page, use.data());
    if (uint8_t* list = PhiFieldList()) PhiFieldCount() = LoadPhiUseFields(useKey, list);
    PreparePhiNotes(bytes::load_i32(use.data(), kUsePhi));
}

// ---- Filling the page ----

void InitPhiGeneralPage(HWND page) {
    auto& s = General();
    s = PhiGeneralState{};
    // Set for the whole filling and cleared at its end, since setting texts and the focus sends
    // notifications that would otherwise load a phi halfway.
    s.filling = true;
    uint8_t* e = Edited();
    const std::string caption = ResourceText(891) + "Phi Object";
    SetWindowTextA(Host(page), caption.c_str());
    SendDlgItemMessageA(page, kPgAccess, CB_RESETCONTENT, 0, 0);
    for (UINT id : {544u, 545u}) AddKeyed(page, kPgAccess, ResourceText(id), 0);
    SendDlgItemMessageA(page, kPgCategory, CB_RESETCONTENT, 0, 0);
    for (UINT id : {603u, 604u, 605u}) AddKeyed(page, kPgCategory, ResourceText(id), 0);
    SetCheck(page, kPgDataRadio, true);
    SetCheck(page, kPgDiagramRadio, false);
    SetCheck(page, kPgMakeCopy, false);
    ShowCopyControls(page, false);
    FillTypeCombo(page);
    ClearPageValues(page);
    s.loadedKey = bytes::load_i32(e, kUseKey);
    std::vector<uint8_t> use = ReadRecord(kUseTable, s.loadedKey);
    // A shape without a use, or whose use no longer exists, starts as a new one: number "00", no
    // copy, loadedKey 0. The save then adds or joins a use instead of updating one.
    if (use.empty()) {
        s.loadedKey = 0;
        std::memset(e, 0, kUseSize);
        bytes::store_text(e, kUseNumber, 3, "00");
        e[kUseCopy] = '0';
        bytes::store_padded(e, kUseName, kNameWidth, "");
    } else {
        std::memcpy(e, use.data(), kUseSize);
        ShowUseValues(page, e);
        s.lastSelected = bytes::load_i32(e, kUsePhi);
    }
    // Snapshot taken after both branches, so that the check compares against the real starting
    // state.
    std::memcpy(s.loaded, e, kUseSize);
    // An existing use that the page never checked is saved as it was loaded.
    s.lastResult = s.loadedKey != 0 ? kIdentityUnchanged : 0;
    LoadPhiNameCombo(page, 0);
    ShowItem(page, kPgPhiCombo, true);
    ShowItem(page, kPgUseCombo, false);
    if (s.loadedKey != 0) {
        // The list holds plain phi names, so "Order 03 C2" is usually not found and the bare name
        // "Order" is tried next. The full text comes first for a phi that is really named that
        // way.
        if (!SelectComboText(page, kPgPhiCombo, FormatPhiUseName(e)))
            SelectComboText(page, kPgPhiCombo, bytes::load_trimmed(e, kUseName, kNameWidth));
    } else {
        SetFocus(GetDlgItem(page, kPgPhiCombo));
    }
    if (uint8_t* list = PhiFieldList()) PhiFieldCount() = LoadPhiUseFields(s.loadedKey, list);
    PreparePhiNotes(bytes::load_i32(e, kUsePhi));
    s.filling = false;
}

// ---- The page check ----

// Prepares the phi record from a typed name (step 3). 0 or a code.
int32_t PrepareTypedPhi(HWND page, const std::string& typed) {
    auto& s = General();
    const std::vector<uint8_t> earlier = ReadRecord(kPhiTable, s.lastSelected);
    if (!earlier.empty()) {
        // Asked once; the answer stays until another phi or use is picked, the user declines or a
        // save succeeds. A later check failing on another field does not bring the question up
        // again.
        if (s.question == -1)
            s.question = ShowRenameQuestion(Host(page), "phi", bytes::load_trimmed(earlier.data(), kPhiName, kNameWidth), typed);
        if (s.question != mess_button::Update && s.question != mess_button::Add) return kDeclined;
    }
    uint8_t probe[kPhiSize] = {};
    bytes::store_padded(probe, kPhiName, kNameWidth, typed);
    const int32_t check = AddNamedRecordTable12(probe);
    if (check == name_check::Exists) {
        // For an existing name the probe holds that record's key, so the real record can be read
        // in place of the mostly empty probe.
        const std::vector<uint8_t> existing = ReadRecord(kPhiTable, bytes::load_i32(probe, 0));
        if (existing.empty()) return 91;
        std::memcpy(s.phi, existing.data(), kPhiSize);
        s.phiAction = 2;
    } else if (check != name_check::Prepared) {
        return 91;
    } else if (!earlier.empty() && s.question == mess_button::Update) {
        std::memcpy(s.phi, earlier.data(), kPhiSize);
        bytes::store_padded(s.phi, kPhiName, kNameWidth, typed);
        s.phiAction = 2;
        s.phiRenamed = true;
    } else {
        std::memcpy(s.phi, probe, kPhiSize);
        s.phiAction = 1;
    }
    bytes::store_i32(Edited(), kUsePhi, bytes::load_i32(s.phi, 0));
    bytes::store_padded(Edited(), kUseName, kNameWidth, typed);
    // Another phi's notes are not this one's: a phi named anew starts with its own.
    if (!s.phiRenamed && PhiNotesOwner() != bytes::load_i32(s.phi, 0)) PreparePhiNotes(bytes::load_i32(s.phi, 0));
    return 0;
}

// The type of the use (step 9): selected, typed and found, or typed and prepared for adding.
int32_t ResolveType(HWND page) {
    auto& s = General();
    s.typeAction = 0;
    int32_t key = ComboSelectedData(page, kPgType);
    const std::string typed = TrimmedText(ItemText(page, kPgType, 300));
    if (key == 0 && !typed.empty()) {
        const int32_t found = LookUpTypedPhiTypeName(page);
        if (found > 0) {
            key = found;
        } else {
            std::memset(s.type, 0, kTypeSize);
            bytes::store_padded(s.type, kTypeName, kNameWidth, typed);
            const int32_t check = AddNamedRecordTable11(s.type);
            if (check != name_check::Prepared && check != name_check::Exists) return 91;
            key = bytes::load_i32(s.type, 0);
            s.typeAction = check == name_check::Prepared ? 1 : 0;
        }
    }
    bytes::store_i32(Edited(), kUseType, key);
    // No type is allowed: the use keeps key 0 and no type record is written.
    if (key == 0) return 0;
    if (s.typeAction == 0) {
        const std::vector<uint8_t> type = ReadRecord(kTypeTable, key);
        if (type.empty()) return 0;
        std::memcpy(s.type, type.data(), kTypeSize);
        s.typeAction = 2;
    }
    const LRESULT category = SendDlgItemMessageA(page, kPgCategory, CB_GETCURSEL, 0, 0);
    // No selected category is stored as 0, the first entry.
    s.type[kTypeCategory] = static_cast<uint8_t>(category < 0 ? 0 : category);
    return 0;
}

// Uses of the phi with the reference number that are copies, other than the loaded one.
std::vector<std::vector<uint8_t>> CopiesOf(int32_t phiKey, const std::string& number, int32_t except) {
    std::vector<std::vector<uint8_t>> found, copies;
    if (phiKey == 0 || !FindRecordsLocked(kUseTable, 1, phiKey, found)) return copies;
    for (auto& r : found) {
        if (bytes::load_i32(r.data(), kUseKey) == except || !IsCopy(r[kUseCopy])) continue;
        if (bytes::load_text(r.data(), kUseNumber, 3) == number) copies.push_back(std::move(r));
    }
    return copies;
}

// Carries the page into the edited use and the prepared phi and type records, then compares the
// result with the loaded use. Nothing is written to the repository before the save. The order
// counts: the phi comes first because copy limit, colours and type handling read s.phi, and the
// identity is compared last, once number and copy are settled. Codes other than 0 and 2000 hold
// the page.
int32_t ValidatePhiGeneralPage(HWND page) {
    auto& s = General();
    uint8_t* e = Edited();
    // Cleared first so that nothing prepared by an earlier, failed check reaches the next save.
    s.phiAction = 0;
    s.typeAction = 0;
    s.phiRenamed = false;
    s.moveCopies = false;
    const bool data = DataMode(page);
    const int combo = data ? kPgPhiCombo : kPgUseCombo;
    const std::string text = TrimmedText(ItemText(page, combo, 300));
    if (text.empty()) return 91;
    if (data) {
        const std::string selected = TrimmedText(ComboSelectedText(page, kPgPhiCombo));
        // An empty selection or text that differs from the selected entry means that a name was
        // typed; matching text takes the selected phi by its key.
        if (selected.empty() || selected != text) {
            if (const int32_t code = PrepareTypedPhi(page, text)) return code;
        } else {
            const int32_t key = ComboSelectedData(page, kPgPhiCombo);
            const std::vector<uint8_t> phi = ReadRecord(kPhiTable, key);
            if (phi.empty()) return 20;
            std::memcpy(s.phi, phi.data(), kPhiSize);
            bytes::store_i32(e, kUsePhi, key);
            bytes::store_padded(e, kUseName, kNameWidth, text);
        }
    } else {
        const std::vector<uint8_t> use = SendDlgItemMessageA(page, kPgUseCombo, CB_GETCURSEL, 0, 0) < 0
                                             ? std::vector<uint8_t>{}
                                             : ReadRecord(kUseTable, ComboSelectedData(page, kPgUseCombo));
        if (use.empty()) return 91;
        const int32_t keepKey = bytes::load_i32(e, kUseKey);
        std::memcpy(e, use.data(), kUseSize);
        // The chosen use supplies the values, but the shape still belongs to its own record.
        // Whether it joins the other use is decided in SaveUseRecords.
        bytes::store_i32(e, kUseKey, keepKey);
        const std::vector<uint8_t> phi = ReadRecord(kPhiTable, bytes::load_i32(use.data(), kUsePhi));
        if (phi.empty()) return 91;
        std::memcpy(s.phi, phi.data(), kPhiSize);
    }
    if (ReadPhiReferenceNumber(page, e) != 0) return 90;
    if (IsChecked(page, kPgMakeCopy)) {
        // A copy cannot be copied again.
        if (ShownControl(page, kPgCopyDigit) && IsCopy(e[kUseCopy])) return 98;
        const std::string digits = TrimmedText(ItemText(page, kPgCopyNumber, 10));
        const int32_t number = digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9' ? digits[0] - '0' : 0;
        if (number == 0) return 94;
        // For a phi that allows 2 copies and a wanted copy 4, the user is asked first; on OK the
        // limit becomes 4 and is written with the phi.
        if (bytes::load_i32(s.phi, kPhiCopies) < number) {
            if (AskCatalogOkCancel(Host(page), 359, 0) != IDOK) return kDeclined;
            bytes::store_i32(s.phi, kPhiCopies, number);
        }
        e[kUseCopy] = static_cast<uint8_t>('0' + number);
    } else if (!ShownControl(page, kPgCopyDigit)) {
        e[kUseCopy] = '0';
    }
    const std::string abbreviation = TrimmedText(ItemText(page, kPgAbbreviation, 300));
    // Eight characters fit, the ninth byte holds the closing zero.
    if (abbreviation.size() > static_cast<size_t>(kAbbreviationChars)) return 102;
    std::memset(e + kUseAbbreviation, 0, 9);
    bytes::store_padded(e, kUseAbbreviation, kAbbreviationChars + 1, abbreviation);
    const LRESULT access = SendDlgItemMessageA(page, kPgAccess, CB_GETCURSEL, 0, 0);
    if (access < 0) return 103;
    e[kUseAccess] = static_cast<uint8_t>(access);
    if (const int32_t code = ResolveType(page)) return code;
    // The phi record as it will be written.
    if (s.phiAction == 1) {
        // A new phi takes abbreviation, access and type from its first use.
        std::memcpy(s.phi + kPhiAbbreviation, e + kUseAbbreviation, 9);
        s.phi[kPhiAccess] = e[kUseAccess];
        bytes::store_i32(s.phi, kPhiType, bytes::load_i32(e, kUseType));
    } else {
        // The record is read afresh so that the update doesn't put old values back. The limit
        // raised above is saved before that and merged with max at the end, and the name is kept
        // for a renamed or picked phi. Access and type reach an existing phi only after the answer
        // Update; its abbreviation stays, since the use has its own.
        const int32_t copies = bytes::load_i32(s.phi, kPhiCopies);
        const std::vector<uint8_t> stored = ReadRecord(kPhiTable, bytes::load_i32(s.phi, 0));
        if (!stored.empty()) {
            const std::string name = bytes::load_text(s.phi, kPhiName, kNameWidth);
            std::memcpy(s.phi, stored.data(), kPhiSize);
            if (s.phiRenamed || data) bytes::store_padded(s.phi, kPhiName, kNameWidth, TrimmedText(name));
        }
        if (s.question == mess_button::Update) {
            s.phi[kPhiAccess] = e[kUseAccess];
            bytes::store_i32(s.phi, kPhiType, bytes::load_i32(e, kUseType));
        }
        bytes::store_i32(s.phi, kPhiCopies, std::max(copies, bytes::load_i32(s.phi, kPhiCopies)));
        s.phiAction = 2;
    }
    bytes::store_u32(e, kUseCopyColour, IsCopy(e[kUseCopy]) ? CopyColourOf(s.phi, e[kUseCopy]) : 0);
    int32_t result = 0;
    if (s.loadedKey != 0) {
        const uint8_t* l = s.loaded;
        // Phi key, the two digits and the copy make up the identity. If all three match, the
        // record can be updated in place and no question about copies arises.
        const bool same = bytes::load_i32(l, kUsePhi) == bytes::load_i32(e, kUsePhi) &&
                          std::memcmp(l + kUseNumber, e + kUseNumber, 2) == 0 && l[kUseCopy] == e[kUseCopy];
        if (same) {
            result = kIdentityUnchanged;
        } else {
            // The shape leaves an identity that has copies of its own, so the user must decide
            // about them.
            const std::string formerNumber = bytes::load_text(l, kUseNumber, 3);
            const auto copies = CopiesOf(bytes::load_i32(l, kUsePhi), formerNumber, s.loadedKey);
            if (!copies.empty()) {
                const auto newCopies = CopiesOf(bytes::load_i32(e, kUsePhi), bytes::load_text(e, kUseNumber, 3), s.loadedKey);
                int32_t highest = 0;
                for (const auto& c : copies) highest = std::max(highest, c[kUseCopy] - '0');
                // The copies can follow only if the shape stays an original, the new identity has
                // no copies yet, and the new phi allows the highest number. With copies 1 and 3 it
                // must allow at least 3. Otherwise the user can only accept leaving them behind.
                const bool movable = !IsChecked(page, kPgMakeCopy) && !IsCopy(e[kUseCopy]) && newCopies.empty() &&
                                     bytes::load_i32(s.phi, kPhiCopies) >= highest;
                if (movable) {
                    const int answer = AskCatalogYesNoCancel(Host(page), 176, 0);
                    if (answer == IDCANCEL) return kCopiesDeclined;
                    s.moveCopies = answer == IDYES;
                } else if (AskCatalogOkCancel(Host(page), 175, 0) != IDOK) {
                    return kCopiesDeclined;
                }
            }
        }
    }
    if (IsDuplicatePhiConnection(Host(page), ObjectDialogWorkingData().elementIndex, e) != 0) return kAlreadyShown;
    return result;
}

// ---- Saving ----

int32_t WriteUse(int32_t kind, const uint8_t* use) { return WriteRepoRecordLocked(kind, kUseTable, use); }

// The other use with the edited identity (phi, reference number, copy), not `except`; empty when none.
std::vector<uint8_t> IdenticalUse(const uint8_t* use, int32_t except) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kUseTable, 1, bytes::load_i32(use, kUsePhi), found)) return {};
    for (auto& r : found) {
        if (bytes::load_i32(r.data(), kUseKey) == except) continue;
        if (std::memcmp(r.data() + kUseNumber, use + kUseNumber, 2) == 0 && r[kUseCopy] == use[kUseCopy]) return r;
    }
    return {};
}

// For a newly added use: the entries still name the field records they were loaded from, and with
// key 0 none of them points at a record of another use any more.
void ClearListKeys() {
    uint8_t* list = PhiFieldList();
    for (int32_t i = 0; list && i < PhiFieldCount(); ++i) bytes::store_i32(list + i * kPhiFieldRecordSize, 0, 0);
}
int32_t StoreFieldsOf(int32_t useKey) {
    uint8_t* list = PhiFieldList();
    return list ? StorePhiUseFields(useKey, list, PhiFieldCount()) : 0;
}

// Writes notes, phi and type before the use that refers to them, and stops at the first failed
// status.
int32_t SaveRepositoryRecords() {
    auto& s = General();
    // Has to be asked before SavePhiNotes, which takes the saved text as the new comparison text.
    const bool notesChanged = s.notes && PhiNotesText(s.notes) != s.notesAtLoad;
    const int32_t phiKey = s.phiAction != 0 ? bytes::load_i32(s.phi, 0) : bytes::load_i32(Edited(), kUsePhi);
    if (const int32_t status = SavePhiNotes(phiKey)) return status;
    // Notes changed on an OK from another tab: the phi, not checked this time, takes their key.
    if (s.phiAction == 0 && notesChanged) {
        // The lock lives to the end of this block and is released before the phi is written below.
        RepoTableLock phis(kPhiTable, 0);
        int32_t status = 0;
        if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
            status = StoreNotesReference(block);
            GlobalUnlock(s.notes);
        }
        if (status != 0) return status;
    }
    if (s.phiAction != 0) {
        s.phi[kPhiClass] = 0;
        if (const int32_t status = WriteRepoRecordAndTableBack(s.phiAction == 1 ? repo_write::Add : repo_write::Update, kPhiTable, s.phi))
            return status;
        // An existing phi may be used in open processes, so its change is passed on to them. A new
        // one has no uses yet and gets the current field list as its default instead.
        if (s.phiAction == 2) {
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            PropagateOpenProcessChange(1, bytes::load_i32(s.phi, 0));
            SetCursor(previous);
        } else if (uint8_t* list = PhiFieldList()) {
            if (const int32_t status = StorePhiDefaultFields(bytes::load_i32(s.phi, 0), list, PhiFieldCount())) return status;
        }
    }
    if (s.typeAction != 0) {
        if (const int32_t status = WriteRepoRecordAndTableBack(s.typeAction == 1 ? repo_write::Add : repo_write::Update, kTypeTable, s.type))
            return status;
        if (s.typeAction == 2) PropagateOpenProcessChange(12, bytes::load_i32(s.type, 0));
    }
    return 0;
}

// Keeps one record for each identity and its count right. An unchanged identity updates the loaded
// use. A use with a single shape is rewritten, or merged into an identical use and deleted. A new
// shape, or one of several sharing a use, joins an identical use or gets a new record, and the
// loaded use loses one. With counts 3 and 2 the shape's move gives 2 and 3.
int32_t SaveUseRecords() {
    auto& s = General();
    uint8_t* e = Edited();
    e[kUseListed] = 0;
    // The phi's update has just been carried into the process's uses: the loaded use is taken
    // afresh, so that its count and its deletion see the record as it is now.
    if (s.loadedKey != 0) {
        const std::vector<uint8_t> now = ReadRecord(kUseTable, s.loadedKey);
        if (!now.empty()) std::memcpy(s.loaded, now.data(), kUseSize);
    }
    if (s.lastResult == kIdentityUnchanged) {
        bytes::store_i32(e, kUseKey, s.loadedKey);
        // The count comes from the record just read, because the edited copy may hold an older
        // one, or that of a use chosen in the Diagram list.
        bytes::store_i32(e, kUseCount, bytes::load_i32(s.loaded, kUseCount));
        if (const int32_t status = WriteUse(repo_write::Update, e)) return status;
        return StoreFieldsOf(s.loadedKey);
    }
    const int32_t loadedCount = bytes::load_i32(s.loaded, kUseCount);
    std::vector<uint8_t> other = IdenticalUse(e, s.loadedKey);
    if (s.loadedKey != 0 && loadedCount <= 1) {
        if (!other.empty()) {
            // The last shape of the loaded use joins the other use, which keeps its own fields.
            bytes::store_i32(other.data(), kUseCount, bytes::load_i32(other.data(), kUseCount) + std::max(loadedCount, 1));
            if (s.phiRenamed) std::memcpy(other.data() + kUseName, e + kUseName, kNameWidth);
            // From here on the edited use is the other record with its key. The loaded one is
            // deleted only after that update succeeded, and its field records go last.
            std::memcpy(e, other.data(), kUseSize);
            if (const int32_t status = WriteUse(repo_write::Update, e)) return status;
            if (uint8_t* list = PhiFieldList()) PhiFieldCount() = LoadPhiUseFields(bytes::load_i32(e, kUseKey), list);
            if (const int32_t status = WriteUse(repo_write::Delete, s.loaded)) return status;
            return DeleteRemovedPhiFields(s.loadedKey, nullptr, 0);
        }
        bytes::store_i32(e, kUseKey, s.loadedKey);
        // A stored count of 0 is lifted to 1, as the shape being edited still uses the record.
        bytes::store_i32(e, kUseCount, std::max(loadedCount, 1));
        if (const int32_t status = WriteUse(repo_write::Update, e)) return status;
        return StoreFieldsOf(s.loadedKey);
    }
    if (!other.empty()) {
        bytes::store_i32(other.data(), kUseCount, bytes::load_i32(other.data(), kUseCount) + 1);
        if (s.phiRenamed) std::memcpy(other.data() + kUseName, e + kUseName, kNameWidth);
        // Here the joined use takes type and fields from the page, while access, abbreviation and
        // colour stay as the other use had them.
        bytes::store_i32(other.data(), kUseType, bytes::load_i32(e, kUseType));
        std::memcpy(e, other.data(), kUseSize);
        if (const int32_t status = WriteUse(repo_write::Update, e)) return status;
        if (const int32_t status = StoreFieldsOf(bytes::load_i32(e, kUseKey))) return status;
    } else {
        const int32_t key = NextRepoKey(kUseTable);
        if (key == 0) return repo_status::NoMemory;
        bytes::store_i32(e, kUseKey, key);
        bytes::store_i32(e, kUseCount, 1);
        if (const int32_t status = WriteUse(repo_write::Add, e)) return status;
        ClearListKeys();
        if (const int32_t status = StoreFieldsOf(key)) return status;
    }
    // Lowered last, so that a failure before this point leaves the old use's count untouched. A
    // new shape has no loaded use and skips it.
    if (s.loadedKey != 0) {
        bytes::store_i32(s.loaded, kUseCount, loadedCount - 1);
        if (const int32_t status = WriteUse(repo_write::Update, s.loaded)) return status;
    }
    return 0;
}

// The copies of the former phi use follow the shape to its new phi and reference number.
int32_t MoveCopies() {
    auto& s = General();
    const uint8_t* e = Edited();
    for (auto& c : CopiesOf(bytes::load_i32(s.loaded, kUsePhi), bytes::load_text(s.loaded, kUseNumber, 3), s.loadedKey)) {
        uint8_t* r = c.data();
        bytes::store_i32(r, kUsePhi, bytes::load_i32(e, kUsePhi));
        std::memcpy(r + kUseName, e + kUseName, kNameWidth);
        std::memcpy(r + kUseNumber, e + kUseNumber, 3);
        r[kUseAccess] = e[kUseAccess];
        std::memcpy(r + kUseAbbreviation, e + kUseAbbreviation, 9);
        bytes::store_i32(r, kUseType, bytes::load_i32(e, kUseType));
        bytes::store_u32(r, kUseCopyColour, CopyColourOf(s.phi, r[kUseCopy]));
        if (const int32_t status = WriteUse(repo_write::Update, r)) return status;
    }
    return 0;
}

int32_t SavePhiUse(HWND page) {
    auto& s = General();
    if (const int32_t status = SaveRepositoryRecords()) return status;
    if (const int32_t status = SaveUseRecords()) return status;
    if (s.moveCopies) {
        if (const int32_t status = MoveCopies()) return status;
    }
    // The saved state becomes the starting point: a further save without changes takes the short
    // path for an unchanged identity, and the rename question refers to the phi just saved.
    std::memcpy(s.loaded, Edited(), kUseSize);
    s.loadedKey = bytes::load_i32(Edited(), kUseKey);
    s.phiAction = s.typeAction = 0;
    s.phiRenamed = s.moveCopies = false;
    s.lastResult = kIdentityUnchanged;
    s.lastSelected = bytes::load_i32(Edited(), kUsePhi);
    s.question = -1;
    ObjectDialogWorkingData().newObject = true;
    s.filling = true;
    // Read before the list is refilled, which empties the edit; put back if neither form of the
    // name is in the list.
    const std::string typed = ItemText(page, kPgPhiCombo, 300);
    FillTypeCombo(page);
    ShowType(page, bytes::load_i32(Edited(), kUseType));
    LoadPhiNameCombo(page, 0);
    if (!SelectComboText(page, kPgPhiCombo, FormatPhiUseName(Edited())) &&
        !SelectComboText(page, kPgPhiCombo, bytes::load_trimmed(Edited(), kUseName, kNameWidth)))
        SetItemText(page, kPgPhiCombo, typed);
    ShowCopy(page, Edited()[kUseCopy], static_cast<COLORREF>(bytes::load_u32(Edited(), kUseCopyColour)));
    SetCheck(page, kPgMakeCopy, false);
    ShowCopyControls(page, false);
    s.filling = false;
    return 0;
}

// ---- Commands and painting ----

void OnTypedNameLeft(HWND page) {
    if (!DataMode(page) || SendDlgItemMessageA(page, kPgPhiCombo, CB_GETCURSEL, 0, 0) >= 0) return;
    const std::string typed = TrimmedText(ItemText(page, kPgPhiCombo, 300));
    if (typed.empty()) return;
    const LRESULT at = SendDlgItemMessageA(page, kPgPhiCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(typed.c_str()));
    if (at < 0) return;
    FillFromPhi(page, static_cast<int32_t>(SendDlgItemMessageA(page, kPgPhiCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

void OnTypeTypedLeft(HWND page) {
    if (SendDlgItemMessageA(page, kPgType, CB_GETCURSEL, 0, 0) >= 0) return;
    const int32_t key = LookUpTypedPhiTypeName(page);
    // An unknown type name stays in the edit, and ResolveType prepares it as a new type.
    if (key > 0) ShowType(page, key);
}

// Shows the colour the copy would get, from the phi in the edited use. Anything but a single digit
// from 1 to 9 turns the sample white.
void OnCopyNumberChanged(HWND page) {
    auto& s = General();
    const std::string digits = TrimmedText(ItemText(page, kPgCopyNumber, 10));
    const std::vector<uint8_t> phi = ReadRecord(kPhiTable, bytes::load_i32(Edited(), kUsePhi));
    s.hasCopyColour = digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9' && !phi.empty();
    s.copyColour = s.hasCopyColour ? CopyColourOf(phi.data(), static_cast<uint8_t>(digits[0])) : 0;
    RepaintSamples(page);
}

// After the phi type or phi pool sheet the lists are reloaded, keeping what the user typed and chose.
void ReloadListsKeepingTexts(HWND page) {
    const std::string phiText = ItemText(page, kPgPhiCombo, 300);
    const std::string typeText = ItemText(page, kPgType, 300);
    const int32_t typeKey = ComboSelectedData(page, kPgType);
    FillTypeCombo(page);
    // A chosen type is found again by its key, which holds even if it was renamed in the sheet;
    // only a typed text is put back as text.
    if (typeKey != 0) SelectComboData(page, kPgType, typeKey);
    else SetItemText(page, kPgType, typeText);
    if (DataMode(page)) {
        LoadPhiNameCombo(page, 0);
        if (!SelectComboText(page, kPgPhiCombo, TrimmedText(phiText))) SetItemText(page, kPgPhiCombo, phiText);
    }
}

// The phi's image is the document its attachment (byte 98) names, opened as the notes pages open
// an object's document; a phi without one says so.
void ShowPhiImage(HWND page) {
    const int32_t phi = PhiNotesOwner();
    // Owner 0 (no phi yet) and -1 (no notes block) both end in the message that there is no image.
    const int32_t image = phi > 0 ? GetPhiTextKey(phi, 1) : 0;
    if (image == 0) ShowCatalogError(Host(page), 1120, 0);
    else AttachDocumentByType(page, 11, image);
}

bool OnPhiCommand(HWND page, int id, int code) {
    auto& s = General();
    // The page's own changes to its controls end here unhandled.
    if (s.filling) return false;
    switch (id) {
    case IDOK:
    // The buttons belong to the host, which drives check and save for all pages, so the page only
    // passes them on.
    case IDCANCEL:
    case 402:
    case 407: SendMessageA(Host(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return true;
    case kPgPhiCombo:
        if (code == CBN_SELCHANGE) FillFromPhi(page, ComboSelectedData(page, kPgPhiCombo));
        else if (code == CBN_KILLFOCUS) OnTypedNameLeft(page);
        return true;
    case kPgUseCombo:
        if (code == CBN_SELCHANGE) FillFromUse(page, ComboSelectedData(page, kPgUseCombo));
        return true;
    case kPgType:
        if (code == CBN_SELCHANGE) ShowType(page, ComboSelectedData(page, kPgType));
        else if (code == CBN_KILLFOCUS) OnTypeTypedLeft(page);
        return true;
    case kPgCopyNumber:
        if (code == EN_CHANGE) OnCopyNumberChanged(page);
        return true;
    case kPgMakeCopy:
        if (code == BN_CLICKED) ShowCopyControls(page, IsChecked(page, kPgMakeCopy));
        return true;
    case kPgDataRadio:
    case kPgDiagramRadio:
        if (code != BN_CLICKED) return true;
        SetCheck(page, kPgDataRadio, id == kPgDataRadio);
        SetCheck(page, kPgDiagramRadio, id == kPgDiagramRadio);
        // The radio buttons are set before this, since FillCheckedList reads them to know which
        // list to fill.
        FillCheckedList(page);
        return true;
    case kPgTypeButton:
    case kPgPoolButton:
        if (code != BN_CLICKED) return true;
        if (id == kPgTypeButton && InstalledProcessPageSheets().showPhiTypeDialog)
            InstalledProcessPageSheets().showPhiTypeDialog(Host(page));
        else if (id == kPgPoolButton && InstalledProcessPageSheets().showPhiPoolDialog)
            InstalledProcessPageSheets().showPhiPoolDialog(Host(page), 0);
        else
            ShowNotAvailable(Host(page), id == kPgTypeButton ? "The phi type sheet" : "The phi sheet");
        ReloadListsKeepingTexts(page);
        return true;
    case kPgImageButton:
        if (code == BN_CLICKED) ShowPhiImage(page);
        return true;
    case kPgFieldsButton:
        if (code != BN_CLICKED) return true;
        if (InstalledProcessPageSheets().showDataFieldsDialog) InstalledProcessPageSheets().showDataFieldsDialog(Host(page), 1, -1);
        else ShowNotAvailable(Host(page), "The data fields list");
        return true;
    default: return false;
    }
}

// Fills the inside of a framed sample. The control's screen rectangle is turned into page
// coordinates and drawn in by one pixel on each side, which keeps the black frame visible. Hidden
// samples are skipped, and without a colour the inside is white.
void PaintSample(HWND page, HDC dc, int id, bool has, COLORREF colour) {
    HWND control = GetDlgItem(page, id);
    if (!control || !ShownControl(page, id)) return;
    RECT r{};
    GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(page, &corners[0]);
    ScreenToClient(page, &corners[1]);
    const RECT inner{corners[0].x + 1, corners[0].y + 1, corners[1].x - 1, corners[1].y - 1};
    HBRUSH brush = CreateSolidBrush(has ? colour : RGB(255, 255, 255));
    FillRect(dc, &inner, brush);
    DeleteObject(brush);
}

void PaintPhiGeneral(HWND page) {
    auto& s = General();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(page, &ps);
    PaintSample(page, dc, kPgCopyColour, s.hasCopyColour, s.copyColour);
    PaintSample(page, dc, kPgTypeColour, s.hasTypeColour, s.typeColour);
    EndPaint(page, &ps);
}

}  // namespace phi_general_impl

// ---- Shared routines ----

void AppendCopySuffix(std::string& text, uint8_t copy) {
    // '3' appends " C3"; '0' or an unset byte adds nothing.
    if (copy >= '1' && copy <= '9') {
        text += " C";
        text += static_cast<char>(copy);
    }
}

// Name "Order", number "03" and copy '2' give "Order 03 C2"; number "00" and copy '0' give just
// "Order". The page also searches its combos for this text, so a change of format affects which
// entries are found.
std::string FormatPhiUseName(const uint8_t* use) {
    using namespace phi_general_impl;
    std::string text = bytes::load_trimmed(use, kUseName, kNameWidth);
    const std::string number = bytes::load_text(use, kUseNumber, 3);
    if (!number.empty() && number != "00") text += " " + number;
    AppendCopySuffix(text, use[kUseCopy]);
    return text;
}

// Finds the first use with the same phi, reference number and copy: 1 and the record in out, or 0
// with out untouched. The caller's own record may be the one found. Pass null for out to ask only
// whether there is one.
int32_t FindPhiUseByReference(uint8_t* out, const uint8_t* use) {
    using namespace phi_general_impl;
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kUseTable, 1, bytes::load_i32(use, kUsePhi), found)) return 0;
    for (const auto& r : found) {
        if (bytes::load_text(r.data(), kUseNumber, 3) == bytes::load_text(use, kUseNumber, 3) && r[kUseCopy] == use[kUseCopy]) {
            if (out) std::memcpy(out, r.data(), std::min<size_t>(r.size(), kUseSize));
            return 1;
        }
    }
    return 0;
}

// '1' gives 0 and '9' gives 8. The range isn't checked here: '0' gives -1, so callers test the
// index before using it.
int32_t DigitCharToIndex(char digit) { return digit - '0' - 1; }

// With which 1 it gives the attachment's key, otherwise that of the notes; a phi that doesn't
// exist gives 0, the same as one without a text.
int32_t GetPhiTextKey(int32_t phiKey, int32_t which) {
    using namespace phi_general_impl;
    const std::vector<uint8_t> phi = ReadRecord(kPhiTable, phiKey);
    if (phi.empty()) return 0;
    return bytes::load_i32(phi.data(), which == 1 ? kPhiAttachment : kPhiNotes);
}

// Brings the typed number into two digits: an empty edit gives "00", "7" gives "07". Longer texts
// or other characters give 90 and leave the use unchanged.
int32_t ReadPhiReferenceNumber(HWND dialog, uint8_t* use) {
    using namespace phi_general_impl;
    const std::string text = TrimmedText(ItemText(dialog, kPgNumber, 10));
    std::string digits;
    if (text.empty()) {
        digits = "00";
    } else {
        if (text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 90;
        digits = text.size() == 1 ? "0" + text : text;
    }
    bytes::store_text(use, kUseNumber, 3, digits);
    return 0;
}

void LoadPhiNameCombo(HWND dialog, uint8_t phiClass) {
    using namespace phi_general_impl;
    SendDlgItemMessageA(dialog, kPgPhiCombo, CB_RESETCONTENT, 0, 0);
    WalkTableInIndexOrder(kPhiTable, 0, [&](const uint8_t* r) {
        // The key travels as the entry's data, so a selection can be traced to its phi without
        // searching by name.
        if (r[kPhiClass] == phiClass) AddKeyed(dialog, kPgPhiCombo, bytes::load_trimmed(r, kPhiName, kNameWidth), bytes::load_i32(r, 0));
    });
}

// Answers -1 when an entry is selected, when nothing is typed or when no type has that name. The
// comparison respects case, and of several equal names the first in index order wins.
int32_t LookUpTypedPhiTypeName(HWND dialog) {
    using namespace phi_general_impl;
    if (SendDlgItemMessageA(dialog, kPgType, CB_GETCURSEL, 0, 0) >= 0) return -1;
    const std::string typed = TrimmedText(ItemText(dialog, kPgType, 300));
    if (typed.empty()) return -1;
    int32_t key = -1;
    WalkTableInIndexOrder(kTypeTable, 0, [&](const uint8_t* r) {
        if (key < 0 && bytes::load_trimmed(r, kTypeName, kNameWidth) == typed) key = bytes::load_i32(r, 0);
    });
    return key;
}

// Gives the shared list as a locked pointer, or null when the block is missing or too small for
// the full number of entries. Because of the size check, callers may write up to
// kPhiFieldListEntries records. The pointer is good only while the block stays locked.
uint8_t* PhiFieldList() {
    HGLOBAL block = ObjectDialogBlock(0);
    if (!block || GlobalSize(block) < static_cast<SIZE_T>(kPhiFieldListEntries) * kPhiFieldRecordSize) return nullptr;
    return static_cast<uint8_t*>(GlobalLock(block));
}
// Returned by reference because both pages also assign it. It says how many entries of the list
// are valid; the bytes beyond them may be left over from an earlier list.
int32_t& PhiFieldCount() { return phi_general_impl::FieldListState().count; }

INT_PTR PhiDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace phi_general_impl;
    namespace opm = object_page_message;
    auto& s = General();
    switch (message) {
    case WM_INITDIALOG: {
        // Both locks are taken before the page reads any record, but stored only after
        // InitPhiGeneralPage, which resets the whole state and would lose them.
        const int32_t useLock = LockRepoTable(kUseTable, 1);
        const int32_t phiLock = LockRepoTable(kPhiTable, 1);
        InitPhiGeneralPage(page);
        s.useLock = useLock;
        s.phiLock = phiLock;
        return TRUE;
    }
    case WM_PAINT: PaintPhiGeneral(page); return TRUE;
    case WM_COMMAND: return OnPhiCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case opm::PageValidate: {
        const int32_t result = ValidatePhiGeneralPage(page);
        s.lastResult = result;
        // After a refusal the rename question may be asked again. Error codes show their catalogue
        // text; the two outcomes excluded here need none.
        if (result == kDeclined || result == kCopiesDeclined) s.question = -1;
        else if (result != 0 && result != kIdentityUnchanged && result != kAlreadyShown) ShowCatalogError(Host(page), result, 0);
        AnswerPageHost(lParam, result != 0 && result != kIdentityUnchanged ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = SavePhiUse(page);
        if (status != 0) ShowCatalogError(Host(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageRefresh:
        // Passes only when the last check found the identity unchanged. An existing use starts
        // that way and a save restores it; a new shape starts with 0 and is refused with message
        // 358.
        if (s.lastResult != kIdentityUnchanged && lParam != 0) {
            ShowCatalogError(Host(page), 358, 0);
            AnswerPageHost(lParam, 1);
        } else {
            AnswerPageHost(lParam, 0);
        }
        return TRUE;
    case opm::PageClosing:
        FreePhiNotes();
        ReleaseRepoTable(s.phiLock, kPhiTable, 1);
        ReleaseRepoTable(s.useLock, kUseTable, 1);
        // Marked as not held, so that the state no longer names locks that have been given back.
        s.phiLock = s.useLock = repo_lock::Failed;
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

// ---- Template ----

namespace phi_general_impl {

// The edit part lets the user type a new phi or type name; the other style below allows listed
// entries only.
constexpr DWORD kTypedCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
constexpr DWORD kListCombo = CBS_DROPDOWNLIST | WS_VSCROLL;

// The phi and the use combo lie at the same place, and FillCheckedList shows one of them at a
// time. The tab order follows the order of the items.
const DialogItem kPhiItems[] = {
    {IDC_STATIC, "Static", "Select Phi From", 0, 7, 8, 60, 10},
    {kPgDataRadio, "Button", "Data", BS_AUTORADIOBUTTON, 70, 7, 40, 10},
    {kPgDiagramRadio, "Button", "Diagram", BS_AUTORADIOBUTTON, 115, 7, 50, 10},
    {IDC_STATIC, "Static", "Phi", 0, 7, 25, 40, 10},
    {kPgPhiCombo, "ComboBox", "", kTypedCombo, 55, 23, 190, 120},
    {kPgUseCombo, "ComboBox", "", kListCombo, 55, 23, 190, 120},
    {IDC_STATIC, "Static", "RN", 0, 252, 25, 14, 10},
    {kPgNumber, "Edit", "", ES_AUTOHSCROLL, 268, 23, 24, 12},
    {kPgCopyDigit, "Static", "", 0, 300, 25, 40, 10},
    {kPgMakeCopy, "Button", "Make Copy", BS_AUTOCHECKBOX, 7, 43, 60, 10},
    {kPgCopyNumberLabel, "Static", "Copy Number", 0, 75, 43, 48, 10},
    {kPgCopyNumber, "Edit", "", ES_AUTOHSCROLL, 125, 41, 20, 12},
    {kPgCopyColourLabel, "Static", "Copy Color", 0, 160, 43, 40, 10},
    {kPgCopyColour, "Static", "", SS_BLACKFRAME, 205, 41, 30, 12},
    {IDC_STATIC, "Static", "Abbreviation", 0, 7, 61, 46, 10},
    {kPgAbbreviation, "Edit", "", ES_AUTOHSCROLL, 55, 59, 60, 12},
    {IDC_STATIC, "Static", "Access", 0, 130, 61, 30, 10},
    {kPgAccess, "ComboBox", "", kListCombo, 165, 59, 80, 60},
    {IDC_STATIC, "Static", "Type", 0, 7, 79, 46, 10},
    {kPgType, "ComboBox", "", kTypedCombo, 55, 77, 150, 120},
    {kPgTypeColour, "Static", "", SS_BLACKFRAME, 212, 77, 20, 12},
    {kPgTypeBitmap, "Static", "", SS_BLACKFRAME, 238, 73, 20, 20},
    {IDC_STATIC, "Static", "Category", 0, 7, 97, 46, 10},
    {kPgCategory, "ComboBox", "", kListCombo, 55, 95, 120, 60},
    {kPgTypeButton, "Button", "&Phi type", BS_PUSHBUTTON, 7, 120, 52, 14},
    {kPgPoolButton, "Button", "P&hi ", BS_PUSHBUTTON, 63, 120, 52, 14},
    {kPgImageButton, "Button", "I&mage", BS_PUSHBUTTON, 119, 120, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace phi_general_impl

void RegisterPhiGeneralTemplate(HINSTANCE instance) {
    using namespace phi_general_impl;
    RegisterObjectPageTemplate(instance, "PHI", kPhiItems, std::size(kPhiItems));
}
