/*
 * Drives the two pages of the partner interaction dialog, general data and attributes, for one
 * shape's use of a phi. OpenPartnerInteractionDialog prepares the working use record and runs the
 * host, which sends both pages their messages. Filling loads the use, its phi and the notes
 * blocks; validation moves the controls into the records and decides whether phi and type are
 * added or updated; saving writes them. Both pages share one static state and the use record, so
 * validation has to come before saving, and the blocks live until the general page closes.
 */
#include "app/objectpages/task/partner_interaction_pages.h"

#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/documents/long_texts.h"
#include "app/documents/named_record_checks.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"
#include "app/tables/view_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/task/object_notes_pages.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace partner_pages_impl {

namespace opm = object_page_message;

constexpr int32_t kPartnerPhiTable = 12;
constexpr int32_t kPartnerUseTable = 16;
constexpr int32_t kPartnerTypeTable = 11;
// Records read from the type table are brought to this size before they are kept, so every type
// offset below can be read and written.
constexpr size_t kPartnerTypeBytes = 65;
// Phi type offsets.
constexpr size_t kTypeName = 4, kTypeCategory = 40, kTypeColour = 41;
constexpr size_t kPartnerPhiBytes = 122;
// The phi table also holds phis of other classes. This class byte is what the name list and the
// search by name go by.
constexpr uint8_t kPartnerClass = 18;
// Phi use offsets.
constexpr size_t kUsePhi = 4, kUseName = 8, kUseNumber = 44, kUseAccess = 48, kUseAbbreviation = 49, kUseCount = 66,
                 kUseType = 70, kUseKind = 78, kUseVolume = 79, kUseVolumePeriod = 83, kUseTimeOut = 84, kUseTimeOutUnit = 88,
                 kUseRetries = 89, kUseFlags = 93, kUseTexts = 97;
// Phi record offsets.
constexpr size_t kPhiName = 4, kPhiAbbreviation = 40, kPhiAccess = 49, kPhiCopies = 50, kPhiType = 94, kPhiNotes = 102,
                 kPhiClass = 106;
// A name takes 35 characters and a closing zero, 36 bytes in all. In the use record it fills bytes
// 8 to 43, directly before the number at 44.
constexpr size_t kPartnerNameWidth = 35;
// Controls of the general page.
constexpr int kPartnerName = 1013, kPartnerNumber = 1002, kPartnerAbbreviation = 451, kPartnerAccess = 704,
              kPartnerVolume = 452, kPartnerVolumePeriod = 702, kPartnerTimeOut = 453, kPartnerTimeOutUnit = 703,
              kPartnerRetries = 454, kPartnerPool = 10301, kPartnerType = 705, kPartnerCategory = 701,
              kPartnerTypeColour = 107, kPartnerTypeBitmap = 108, kPartnerTypeButton = 710;
// Controls of the attributes page.
constexpr int kAttrSections = 92, kAttrText = 702, kAttrName = 1005, kAttrNumber = 1014, kAttrAbbreviation = 1012;
// The order matters: box i belongs to the flag byte kUseFlags + i of the use record.
constexpr int kAttrFlags[4] = {1003, 1004, 1006, 1007};

// One static instance serves both pages, so it describes one open dialog at a time.
// FillPartnerGeneralPage clears the parts that belong to the former shape.
struct PartnerPagesState {
    // The phi that the use is bound to now, 0 for one still to be added. It may differ from
    // selectedPhi while another name is being typed.
    int32_t lastPhi = 0;
    int32_t selectedPhi = 0;  // the phi picked in 1013 (or loaded) before a name was typed
    // Kept between validations, so that the user is asked only once. A new pick, a refused
    // question or a successful save sets it back to -1.
    int32_t question = -1;    // the answer to question 42, -1 not asked
    // The phi record as SavePartnerInteraction will write it. phiAction tells whether and how,
    // with 0 for no write.
    std::vector<uint8_t> phi = std::vector<uint8_t>(kPartnerPhiBytes, 0);
    int32_t phiAction = 0;  // 1 add, 2 update
    std::vector<uint8_t> type = std::vector<uint8_t>(kPartnerTypeBytes, 0);
    int32_t typeAction = 0;  // 1 add, 2 update
    COLORREF typeColour = 0;
    bool hasTypeColour = false;
    // The phi's own notes. The same handle is published as the dialog's notesBlock, so both must
    // change together.
    HGLOBAL phiNotes = 0;
    // The texts of the use itself, edited in sections on the attributes page and saved by the
    // general page.
    HGLOBAL securityTexts = 0;
    // The sections of securityTexts, taken apart for editing. They count only while `split` is
    // true.
    NoteSlots slots{};
    bool split = false;
    int32_t shownSlot = 0;
    int32_t rememberedSection = 0;
};
PartnerPagesState& PartnerPages() {
    static PartnerPagesState state;
    return state;
}

// Points straight into the dialog's working data, so whatever a page stores here is at once
// visible to the other page.
uint8_t* Use() { return ObjectDialogWorkingData().phiUse; }

// Takes off blanks only, not tabs or line ends, and keeps inner blanks: "  A  B " becomes "A  B".
// A text of nothing but blanks becomes empty.
std::string PartnerTrimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A text longer than 299 characters is cut by the buffer.
std::string PartnerItemText(HWND page, int id) {
    char text[300] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// A stored field may be padded with blanks and fill its width without a closing zero, so the
// length is bounded by the width before the blanks are trimmed.
std::string PartnerField(const uint8_t* record, size_t offset, size_t width) {
    const char* at = reinterpret_cast<const char*>(record + offset);
    return PartnerTrimmed(std::string(at, strnlen(at, width)));
}

// Writes width + 1 bytes: the padded text and a closing zero. The phi's abbreviation at offset 40
// with width 8 fills bytes 40 to 47 and puts the zero into 48, just before the access byte at 49.
// A longer text is cut.
void PutPadded(uint8_t* record, size_t offset, size_t width, const std::string& text) {
    std::memset(record + offset, ' ', width);
    std::memcpy(record + offset, text.data(), std::min(text.size(), width));
    record[offset + width] = 0;
}

// Leaves `record` untouched when the key is 0 or not found. On success the record has exactly
// kPartnerPhiBytes bytes, so callers can use all phi offsets.
bool ReadPartnerPhi(int32_t key, std::vector<uint8_t>& record) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kPartnerPhiTable, 0, key, found) || found.empty()) return false;
    record = found.front();
    record.resize(kPartnerPhiBytes);
    return true;
}

// The phi of class 18 named `name`, 0 when none.
int32_t FindPartnerPhiByName(const std::string& name) {
    int32_t key = 0;
    WalkTableInIndexOrder(kPartnerPhiTable, 0, [&](const uint8_t* r) {
        // The walk goes on after a match, so the test for key 0 keeps the first one in index
        // order. Names are compared with case.
        if (key == 0 && r[kPhiClass] == kPartnerClass && PartnerField(r, kPhiName, kPartnerNameWidth) == name)
            key = bytes::load_i32(r, 0);
    });
    return key;
}

// A notes block (293 bytes) of the text key, owned by the phi.
HGLOBAL PartnerNotesBlock(HGLOBAL block, int32_t textKey, int32_t phi, bool secondary) {
    // A former block is emptied while it is locked, because the texts it refers to have to be
    // released before the block itself goes. The caller must replace its handle with the returned
    // one.
    if (block) {
        if (auto* b = static_cast<uint8_t*>(GlobalLock(block))) {
            FreeObjectNotes(b);
            GlobalUnlock(block);
        }
        GlobalFree(block);
    }
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    if (auto* b = static_cast<uint8_t*>(GlobalLock(block))) {
        // The key and the owner have to be in the block before the load, as the loader is given
        // nothing but the block.
        bytes::store_i32(b, object_notes::kTextKey, textKey);
        bytes::store_i32(b, object_notes::kOwnerKind, kPartnerClass);
        bytes::store_i32(b, object_notes::kOwnerKey, phi);
        if (secondary) LoadSecondaryNotes(b);
        else LoadObjectNotes(b);
        GlobalUnlock(block);
    }
    return block;
}

// The phi the notes block was loaded for; -1 without a block.
int32_t PartnerNotesOwner() {
    // The answer -1 equals no phi key, so a missing block makes ValidatePartnerInteraction load
    // one. A block loaded for a new phi has the owner 0.
    auto& s = PartnerPages();
    auto* b = s.phiNotes ? static_cast<uint8_t*>(GlobalLock(s.phiNotes)) : nullptr;
    if (!b) return -1;
    const int32_t owner = bytes::load_i32(b, object_notes::kOwnerKey);
    GlobalUnlock(s.phiNotes);
    return owner;
}

// Takes the text key and the owner from s.phi, so the phi record must be in place first. The block
// gets a new handle each time, hence notesBlock is set again.
void ReloadPhiNotes() {
    auto& s = PartnerPages();
    s.phiNotes = PartnerNotesBlock(s.phiNotes, bytes::load_i32(s.phi.data(), kPhiNotes), bytes::load_i32(s.phi.data(), 0), false);
    ObjectDialogWorkingData().notesBlock = s.phiNotes;
}

void FreePartnerBlocks() {
    auto& s = PartnerPages();
    for (HGLOBAL* block : {&s.phiNotes, &s.securityTexts}) {
        if (!*block) continue;
        // The working data must not keep a handle that is freed below. It is cleared only if it is
        // this very block.
        if (ObjectDialogWorkingData().notesBlock == *block) ObjectDialogWorkingData().notesBlock = 0;
        if (auto* b = static_cast<uint8_t*>(GlobalLock(*block))) {
            FreeObjectNotes(b);
            GlobalUnlock(*block);
        }
        GlobalFree(*block);
        *block = 0;
    }
    FreeNoteSlots(s.slots);
    s.split = false;
}

void AddComboEntry(HWND page, int id, const char* text, LPARAM data) {
    // The key belongs to the index that CB_ADDSTRING returns, which need not be the last one in a
    // sorted combo box.
    const LRESULT at = SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// Selects the first entry with this key. When there is none the selection stays as it was, so a
// caller that wants it empty has to clear it before.
void SelectComboData(HWND page, int id, LPARAM data) {
    const LRESULT n = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// `none` is the caller's answer for an empty selection, which lets it tell "nothing chosen" from
// an entry whose data is 0.
LPARAM SelectedComboData(HWND page, int id, LPARAM none) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? none : SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

void ShowPartnerNumber(HWND page, int id, int32_t value) {
    char text[16] = {};
    // Zero stands for "not given" and leaves the field empty.
    if (value != 0) std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemTextA(page, id, text);
}

void FillPartnerTypes(HWND page) {
    SendDlgItemMessageA(page, kPartnerType, CB_RESETCONTENT, 0, 0);
    // The blank entry with key 0 lets the user take the type away again.
    AddComboEntry(page, kPartnerType, " ", 0);
    WalkTableInIndexOrder(kPartnerTypeTable, 0, [&](const uint8_t* r) {
        AddComboEntry(page, kPartnerType, PartnerField(r, kTypeName, kPartnerNameWidth).c_str(), bytes::load_i32(r, 0));
    });
}

void FillPartnerNames(HWND page) {
    SendDlgItemMessageA(page, kPartnerName, CB_RESETCONTENT, 0, 0);
    WalkTableInIndexOrder(kPartnerPhiTable, 0, [&](const uint8_t* r) {
        if (r[kPhiClass] != kPartnerClass) return;
        AddComboEntry(page, kPartnerName, PartnerField(r, kPhiName, kPartnerNameWidth).c_str(), bytes::load_i32(r, 0));
    });
}

// The type of the key in 705 with its category and colour (none for 0 or a missing type).
void ShowPartnerType(HWND page, int32_t key) {
    auto& s = PartnerPages();
    s.hasTypeColour = false;
    SelectComboData(page, kPartnerType, key);
    SendDlgItemMessageA(page, kPartnerCategory, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    std::vector<std::vector<uint8_t>> found;
    if (key != 0 && FindRecordsLocked(kPartnerTypeTable, 0, key, found) && !found.empty() &&
        found.front().size() >= kPartnerTypeBytes) {
        // The size was checked above, so the category and the four colour bytes at 41 to 44 lie
        // inside the record.
        const uint8_t* t = found.front().data();
        // The category is stored either as a digit or as a plain number: '2' and 2 both select the
        // third entry. Other values above 2 leave the combo box without a selection.
        const uint8_t category = t[kTypeCategory] >= '0' ? t[kTypeCategory] - '0' : t[kTypeCategory];
        if (category <= 2) SendDlgItemMessageA(page, kPartnerCategory, CB_SETCURSEL, category, 0);
        s.typeColour = static_cast<COLORREF>(bytes::load_u32(t, kTypeColour));
        s.hasTypeColour = true;
    }
    // The colour and bitmap controls are repainted for a missing type too, as hasTypeColour has
    // just changed.
    for (int id : {kPartnerTypeColour, kPartnerTypeBitmap}) {
        if (HWND control = GetDlgItem(page, id)) InvalidateRect(control, nullptr, TRUE);
    }
    InvalidateRect(page, nullptr, TRUE);
}

// After the phi type or partner interface sheet: the lists again, keeping what was typed or picked.
void ReloadPartnerLists(HWND page) {
    // Texts and keys are read before the lists are refilled, because CB_RESETCONTENT empties the
    // selection and the edit field. An entry that was picked is found again by its key, so a name
    // changed in the sheet shows up in its new form.
    const std::string name = PartnerItemText(page, kPartnerName);
    const LPARAM picked = SelectedComboData(page, kPartnerName, 0);
    const std::string typeText = PartnerItemText(page, kPartnerType);
    const LPARAM typeKey = SelectedComboData(page, kPartnerType, 0);
    FillPartnerNames(page);
    if (picked != 0) SelectComboData(page, kPartnerName, picked);
    else SetDlgItemTextA(page, kPartnerName, name.c_str());
    FillPartnerTypes(page);
    if (typeKey != 0) SelectComboData(page, kPartnerType, typeKey);
    else SetDlgItemTextA(page, kPartnerType, typeText.c_str());
}

void ClearPartnerFields(HWND page) {
    SendDlgItemMessageA(page, kPartnerAccess, CB_SETCURSEL, 0, 0);
    SetDlgItemTextA(page, kPartnerAbbreviation, "");
    SetDlgItemTextA(page, kPartnerNumber, "");
}

// The name, abbreviation and access of the chosen phi; its notes reloaded.
void FillFromPartnerPhi(HWND page, int32_t key) {
    // Called when the user picks or types the name of an existing partner interaction. The record
    // is read first, since the type and the notes are then taken from s.phi.
    auto& s = PartnerPages();
    s.lastPhi = key;
    if (!ReadPartnerPhi(key, s.phi)) return;
    SetDlgItemTextA(page, kPartnerAbbreviation, PartnerField(s.phi.data(), kPhiAbbreviation, 8).c_str());
    // The access byte occurs both as the number 1 and as the character '1'.
    SendDlgItemMessageA(page, kPartnerAccess, CB_SETCURSEL, s.phi[kPhiAccess] == 1 || s.phi[kPhiAccess] == '1' ? 1 : 0, 0);
    SetDlgItemTextA(page, kPartnerNumber, "");
    ShowPartnerType(page, bytes::load_i32(s.phi.data(), kPhiType));
    // A list that is not null leaves the dialog's block 0 locked, so each use of it ends with
    // GlobalUnlock.
    if (uint8_t* list = PhiFieldList()) {
        PhiFieldCount() = LoadPhiDefaultFields(key, list);
        GlobalUnlock(ObjectDialogBlock(0));
    }
    ReloadPhiNotes();
}

void FillPartnerGeneralPage(HWND page) {
    auto& s = PartnerPages();
    // What the dialog before picked or prepared is not this shape's: a name typed on a new shape
    // must not rename the partner interaction another shape was bound to.
    s.lastPhi = s.selectedPhi = 0;
    s.phi.assign(kPartnerPhiBytes, 0);
    s.phiAction = 0;
    s.type.assign(kPartnerTypeBytes, 0);
    s.typeAction = 0;
    s.hasTypeColour = false;
    // The type controls are hidden but still filled, because ValidatePartnerInteraction reads the
    // type and its category from them.
    for (int id : {705, 701, 107, 108, 710}) {
        if (HWND control = GetDlgItem(page, id)) ShowWindow(control, SW_HIDE);
    }
    static const int32_t kPeriodCodes[] = {5, 6, 7, 0, 1, 2};
    for (int combo : {kPartnerVolumePeriod, kPartnerTimeOutUnit}) {
        SendDlgItemMessageA(page, combo, CB_RESETCONTENT, 0, 0);
        // The text of a unit is the string 570 + code, so code 5 shows string 575. The code itself
        // is the item data and is what the use record stores. The first entry, code 5, is the
        // default.
        for (int32_t code : kPeriodCodes) {
            char text[32] = {};
            LoadStringA(GetModuleHandle(nullptr), static_cast<UINT>(570 + code), text, sizeof text);
            AddComboEntry(page, combo, text, code);
        }
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, 0, 0);
    }
    // The position in this list is the stored access value: string 544 is 0 and string 545 is 1.
    for (UINT id : {544u, 545u}) {
        char text[32] = {};
        LoadStringA(GetModuleHandle(nullptr), id, text, sizeof text);
        SendDlgItemMessageA(page, kPartnerAccess, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendDlgItemMessageA(page, kPartnerCategory, CB_RESETCONTENT, 0, 0);
    // The position in the list is the category, 0 to 2. The item data is not used for it.
    for (UINT id : {603u, 604u, 605u}) AddComboEntry(page, kPartnerCategory, MainString(id).c_str(), 0);
    ClearPartnerFields(page);
    FillPartnerTypes(page);
    FillPartnerNames(page);
    s.question = -1;
    uint8_t* use = Use();
    std::vector<std::vector<uint8_t>> found;
    const int32_t key = bytes::load_i32(use, 0);
    // A key of 0 means a new shape. The controls then stay at their defaults, and the use keeps
    // what OpenPartnerInteractionDialog put into it.
    if (key != 0 && FindRecordsLocked(kPartnerUseTable, 0, key, found) && !found.empty()) {
        // Copies no more than the working record can hold. A shorter stored record leaves the
        // remaining bytes as they were.
        std::memcpy(use, found.front().data(), std::min<size_t>(found.front().size(), kPhiUseRecordSize));
        s.lastPhi = s.selectedPhi = bytes::load_i32(use, kUsePhi);
        ReadPartnerPhi(s.lastPhi, s.phi);
        SelectComboData(page, kPartnerName, s.lastPhi);
        // The use's own type is shown, not that of the phi, since the two records each hold a
        // type.
        if (bytes::load_i32(use, kUseType) != 0) ShowPartnerType(page, bytes::load_i32(use, kUseType));
        SetDlgItemTextA(page, kPartnerAbbreviation, PartnerField(use, kUseAbbreviation, 8).c_str());
        SendDlgItemMessageA(page, kPartnerAccess, CB_SETCURSEL, use[kUseAccess] == 1 ? 1 : 0, 0);
        SetDlgItemTextA(page, kPartnerNumber, PartnerField(use, kUseNumber, 2).c_str());
        ShowPartnerNumber(page, kPartnerVolume, bytes::load_i32(use, kUseVolume));
        SelectComboData(page, kPartnerVolumePeriod, use[kUseVolumePeriod]);
        ShowPartnerNumber(page, kPartnerTimeOut, bytes::load_i32(use, kUseTimeOut));
        SelectComboData(page, kPartnerTimeOutUnit, use[kUseTimeOutUnit]);
        ShowPartnerNumber(page, kPartnerRetries, bytes::load_i32(use, kUseRetries));
    }
    // Comes after the use has been read, because its text key is in that record. For a new shape
    // the key is 0.
    s.securityTexts = PartnerNotesBlock(s.securityTexts, bytes::load_i32(use, kUseTexts), s.lastPhi, true);
    ReloadPhiNotes();
    // Here the fields of this use are loaded, whereas picking another phi loads that phi's default
    // fields. Without a list the count must be 0, so that no stale fields count.
    if (uint8_t* list = PhiFieldList()) {
        PhiFieldCount() = LoadPhiUseFields(key, list);
        GlobalUnlock(ObjectDialogBlock(0));
    } else {
        PhiFieldCount() = 0;
    }
}

// Volume or time-out: a whole number up to 999,999 and its unit, into the int32 and the unit byte.
int32_t ReadPartnerQuantity(HWND page, int edit, int unit, size_t valueOffset, size_t unitOffset) {
    // The helper delivers the number as a float in the first four bytes. A float holds whole
    // numbers up to 999,999 exactly, so the cast loses nothing. On an error the use record keeps
    // its former value and unit.
    uint8_t duration[8] = {};
    const int32_t code = ReadIntegerDurationControls(page, edit, unit, duration);
    if (code != 0) return code;
    bytes::store_i32(Use(), valueOffset, static_cast<int32_t>(bytes::load_f32(duration, 0)));
    // Without a selection the unit falls back to code 5, which is also the entry selected at
    // first.
    Use()[unitOffset] = static_cast<uint8_t>(SelectedComboData(page, unit, 5));
    return 0;
}

// Shows the name, number and abbreviation from the use record, that is, as the general page's last
// validation stored them and not as they are being typed.
void ShowAttributeOwner(HWND page) {
    const uint8_t* use = Use();
    SetDlgItemTextA(page, kAttrName, PartnerField(use, kUseName, 36).c_str());
    SetDlgItemTextA(page, kAttrNumber, PartnerField(use, kUseNumber, 3).c_str());
    SetDlgItemTextA(page, kAttrAbbreviation, PartnerField(use, kUseAbbreviation, 9).c_str());
}

// Stores into shownSlot and not into the section the combo box shows. On CBN_SELCHANGE the combo
// box already stands on the new section, while the edit field still holds the old one's text.
void TakeAttributeSlot(HWND page) {
    auto& s = PartnerPages();
    const std::string text = PartnerTrimmed(PartnerItemText(page, kAttrText));
    SetNoteSlotText(s.slots, s.shownSlot, text);
}

// Moves shownSlot to the chosen section before its text is shown, so that the next
// TakeAttributeSlot writes back to the right one.
void ShowAttributeSlot(HWND page) {
    auto& s = PartnerPages();
    s.shownSlot = static_cast<int32_t>(SelectedComboData(page, kAttrSections, 0));
    SetDlgItemTextA(page, kAttrText, NoteSlotText(s.slots, s.shownSlot).c_str());
}

// These commands are meant for the dialog, so they are passed on to the page's parent with the
// parameter unchanged. True means that the page has nothing more to do.
bool ForwardPartnerCommand(HWND page, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case 1:
    case IDCANCEL:
    case 402:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return true;
    default: return false;
    }
}

// The name and type lists accept typed text, which validation must resolve to a key. The lists of
// the next style only offer a choice.
constexpr DWORD kPartnerCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kPartnerList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kPartnerEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The controls 705, 701, 107, 108 and 710 belong to the template although FillPartnerGeneralPage
// hides them, since validation still reads the type and category.
const DialogItem kPartnerGeneralItems[] = {
    {.id = -1, .kind = "Static", .caption = "Partner Interaction:", .x = 7, .y = 9, .cx = 70, .cy = 10},
    {.id = kPartnerName, .kind = "ComboBox", .style = kPartnerCombo, .x = 80, .y = 7, .cx = 180, .cy = 90},
    {.id = -1, .kind = "Static", .caption = "RN", .x = 268, .y = 9, .cx = 14, .cy = 10},
    {.id = kPartnerNumber, .kind = "Edit", .style = kPartnerEdit, .x = 284, .y = 7, .cx = 24, .cy = 12},
    {.id = -1, .kind = "Static", .caption = "Abbreviation:", .x = 7, .y = 29, .cx = 70, .cy = 10},
    {.id = kPartnerAbbreviation, .kind = "Edit", .style = kPartnerEdit, .x = 80, .y = 27, .cx = 60, .cy = 12},
    {.id = -1, .kind = "Static", .caption = "Access:", .x = 150, .y = 29, .cx = 30, .cy = 10},
    {.id = kPartnerAccess, .kind = "ComboBox", .style = kPartnerList, .x = 184, .y = 27, .cx = 76, .cy = 60},
    {.id = -1, .kind = "Static", .caption = "Volume", .x = 7, .y = 49, .cx = 70, .cy = 10},
    {.id = kPartnerVolume, .kind = "Edit", .style = kPartnerEdit, .x = 80, .y = 47, .cx = 60, .cy = 12},
    {.id = kPartnerVolumePeriod, .kind = "ComboBox", .style = kPartnerList, .x = 150, .y = 47, .cx = 76, .cy = 90},
    {.id = -1, .kind = "Static", .caption = "Time Out", .x = 7, .y = 69, .cx = 70, .cy = 10},
    {.id = kPartnerTimeOut, .kind = "Edit", .style = kPartnerEdit, .x = 80, .y = 67, .cx = 60, .cy = 12},
    {.id = kPartnerTimeOutUnit, .kind = "ComboBox", .style = kPartnerList, .x = 150, .y = 67, .cx = 76, .cy = 90},
    {.id = -1, .kind = "Static", .caption = "Times to retry", .x = 7, .y = 89, .cx = 70, .cy = 10},
    {.id = kPartnerRetries, .kind = "Edit", .style = kPartnerEdit, .x = 80, .y = 87, .cx = 60, .cy = 12},
    {.id = 705, .kind = "ComboBox", .style = kPartnerCombo, .x = 80, .y = 107, .cx = 100, .cy = 60},
    {.id = 701, .kind = "ComboBox", .style = kPartnerList, .x = 190, .y = 107, .cx = 80, .cy = 60},
    {.id = 107, .kind = "Static", .caption = "", .x = 280, .y = 107, .cx = 12, .cy = 12},
    {.id = 108, .kind = "Static", .caption = "", .x = 296, .y = 107, .cx = 12, .cy = 12},
    {.id = 710, .kind = "Button", .caption = "&Phi type", .style = BS_PUSHBUTTON, .x = 316, .y = 107, .cx = 50, .cy = 14},
    {.id = kPartnerPool, .kind = "Button", .caption = "P&I ", .style = BS_PUSHBUTTON | WS_TABSTOP, .x = 316, .y = 7,
     .cx = 50, .cy = 14},
};

const DialogItem kPartnerAttributeItems[] = {
    {.id = -1, .kind = "Static", .caption = "Name:", .x = 7, .y = 6, .cx = 30, .cy = 10},
    {.id = kAttrName, .kind = "Static", .caption = "", .x = 40, .y = 6, .cx = 180, .cy = 10},
    {.id = -1, .kind = "Static", .caption = "RN:", .x = 226, .y = 6, .cx = 16, .cy = 10},
    {.id = kAttrNumber, .kind = "Static", .caption = "", .x = 244, .y = 6, .cx = 20, .cy = 10},
    {.id = kAttrAbbreviation, .kind = "Static", .caption = "", .x = 270, .y = 6, .cx = 90, .cy = 10},
    {.id = kAttrFlags[0], .kind = "Button", .caption = "Encryption", .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 7,
     .y = 22, .cx = 120, .cy = 10},
    {.id = kAttrFlags[1], .kind = "Button", .caption = "Non-Repudiation", .style = BS_AUTOCHECKBOX | WS_TABSTOP,
     .x = 7, .y = 34, .cx = 120, .cy = 10},
    {.id = kAttrFlags[2], .kind = "Button", .caption = "Acknowledge message Receipt",
     .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 140, .y = 22, .cx = 160, .cy = 10},
    {.id = kAttrFlags[3], .kind = "Button", .caption = "Acknowledge message acceptance",
     .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = 140, .y = 34, .cx = 160, .cy = 10},
    {.id = kAttrSections, .kind = "ComboBox", .style = kPartnerList, .x = 7, .y = 50, .cx = 200, .cy = 90},
    {.id = kAttrText, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
     .x = 7, .y = 68, .cx = 366, .cy = 130},
};

}  // namespace partner_pages_impl

using namespace partner_pages_impl;

// Stores the number of retries, 0 for an empty or null text. The codes are 7 for a text that is no
// number and 5 for more than 1,000,000; exactly 1,000,000 is accepted.
int32_t ReadRetryCount(const char* text, uint8_t* phiUse) {
    std::string value = PartnerTrimmed(text ? text : "");
    // Set before any check, so that a refused text leaves 0 and not the former count.
    bytes::store_i32(phiUse, kUseRetries, 0);
    if (value.empty()) return 0;
    double retries = 0;
    if (ParseCurrencyAmount(value.data(), &retries) != 0) return 7;
    if (retries > 1000000.0) return 5;
    // The cast drops a fraction: a parsed 2.5 is stored as 2.
    bytes::store_i32(phiUse, kUseRetries, static_cast<int32_t>(retries));
    return 0;
}

// Returns 0 or the number of the catalogue message. It settles which phi the typed name means,
// fills the use record, and prepares the phi and type records with their actions;
// SavePartnerInteraction depends on all of this. The checks run in order and the first failure
// ends it, so later fields then keep their earlier values.
int32_t ValidatePartnerInteraction(HWND page) {
    auto& s = PartnerPages();
    uint8_t* use = Use();
    s.phiAction = 0;
    const std::string typed = PartnerTrimmed(PartnerItemText(page, kPartnerName));
    if (typed.empty()) {
        SetFocus(GetDlgItem(page, kPartnerName));
        return 91;
    }
    const LRESULT at = SendDlgItemMessageA(page, kPartnerName, CB_GETCURSEL, 0, 0);
    std::string selected;
    if (at >= 0) {
        char text[300] = {};
        SendDlgItemMessageA(page, kPartnerName, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        selected = PartnerTrimmed(text);
    }
    bool renamed = false;
    // Remembered because lastPhi changes below, and a new phi must know whether the fields in the
    // list came from an earlier one.
    const int32_t phiBefore = s.lastPhi;
    // The selection alone is not enough, as the text may have been edited after the pick. Only
    // when both agree does the entry's key count.
    if (at >= 0 && selected == typed) {
        if (selected.size() > kPartnerNameWidth) return 20;
        s.lastPhi = s.selectedPhi =
            static_cast<int32_t>(SendDlgItemMessageA(page, kPartnerName, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        ReadPartnerPhi(s.lastPhi, s.phi);
    } else {
        if (typed.size() > kPartnerNameWidth) {
            SetFocus(GetDlgItem(page, kPartnerName));
            return 91;
        }
        // A name typed over an earlier pick: rename that partner interaction, or add another.
        std::vector<uint8_t> earlier;
        // With "Order" picked and "Order 2" typed, the user is asked. Update keeps the key and
        // renames the record, while Add goes on to look for "Order 2". If the typed name equals
        // the earlier one, no question is needed.
        if (s.selectedPhi != 0 && ReadPartnerPhi(s.selectedPhi, earlier) &&
            PartnerField(earlier.data(), kPhiName, kPartnerNameWidth) != typed) {
            if (s.question == -1)
                s.question = ShowRenameQuestion(GetParent(page), "partner interaction",
                                                PartnerField(earlier.data(), kPhiName, kPartnerNameWidth), typed);
            // Any other button gives up the validation. The page procedure shows no message for
            // 400 and forgets the answer, so the next try asks again.
            if (s.question != mess_button::Update && s.question != mess_button::Add) return 400;
            renamed = s.question == mess_button::Update;
        }
        if (renamed) {
            s.lastPhi = s.selectedPhi;
            s.phi = earlier;
            s.phiAction = 2;
        } else {
            // A typed name: an existing partner interaction of that name, else a new one.
            const int32_t existing = FindPartnerPhiByName(typed);
            // This also holds after the answer Add: a name that already exists is bound to its
            // phi, so no second one of that name is made.
            if (existing != 0) {
                s.lastPhi = existing;
                ReadPartnerPhi(existing, s.phi);
            } else {
                s.lastPhi = 0;
                s.phi.assign(kPartnerPhiBytes, 0);
                s.phiAction = 1;
                // A new partner interaction starts with no fields but those the user gives it.
                if (phiBefore != 0) {
                    if (uint8_t* list = PhiFieldList()) {
                        PhiFieldCount() = LoadPhiDefaultFields(0, list);
                        GlobalUnlock(ObjectDialogBlock(0));
                    }
                }
            }
            // Another partner interaction's notes are not this one's.
            if (PartnerNotesOwner() != s.lastPhi) ReloadPhiNotes();
        }
    }
    PutPadded(use, kUseName, kPartnerNameWidth, at >= 0 && selected == typed ? selected : typed);
    // For a new phi this is still 0. SavePartnerInteraction puts the key in once it has one.
    bytes::store_i32(use, kUsePhi, s.lastPhi);

    if (ReadPhiReferenceNumber(page, use) != 0) {
        SetFocus(GetDlgItem(page, kPartnerNumber));
        return 90;
    }

    const std::string abbreviation = PartnerTrimmed(PartnerItemText(page, kPartnerAbbreviation));
    if (abbreviation.size() > 8) {
        SetFocus(GetDlgItem(page, kPartnerAbbreviation));
        return 102;
    }
    PutPadded(use, kUseAbbreviation, 8, abbreviation);
    // CB_GETCURSEL gives -1 without a selection, which is stored as 0.
    use[kUseAccess] = static_cast<uint8_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, kPartnerAccess, CB_GETCURSEL, 0, 0)));
    if (int32_t code = ReadPartnerQuantity(page, kPartnerVolume, kPartnerVolumePeriod, kUseVolume, kUseVolumePeriod)) return code;
    if (int32_t code = ReadPartnerQuantity(page, kPartnerTimeOut, kPartnerTimeOutUnit, kUseTimeOut, kUseTimeOutUnit)) return code;
    if (int32_t code = ReadRetryCount(PartnerItemText(page, kPartnerRetries).c_str(), use)) {
        SetFocus(GetDlgItem(page, kPartnerRetries));
        return code;
    }

    // The type, read unless the phi is new or renamed (its controls are hidden: as loaded).
    s.typeAction = 0;
    if (s.phiAction == 0) {
        // The default of -1 separates "nothing selected" from the blank entry with key 0, because
        // only the former may have a typed name to resolve.
        int32_t typeKey = static_cast<int32_t>(SelectedComboData(page, kPartnerType, -1));
        const std::string typeText = PartnerTrimmed(PartnerItemText(page, kPartnerType));
        if (typeKey < 0 && !typeText.empty()) {
            // A typed name is first looked up among the existing types. Only if that gives no key
            // is a new type record prepared in s.type, with action 1 when it has to be added.
            typeKey = LookUpTypedPhiTypeName(page);
            if (typeKey <= 0) {
                s.type.assign(kPartnerTypeBytes, 0);
                PutPadded(s.type.data(), kTypeName, kPartnerNameWidth, typeText);
                const int32_t check = AddNamedRecordTable11(s.type.data());
                typeKey = check == name_check::Prepared || check == name_check::Exists ? bytes::load_i32(s.type.data(), 0) : 0;
                if (check == name_check::Prepared) s.typeAction = 1;
            }
        } else if (typeKey < 0 || typeText.empty()) {
            typeKey = 0;
        }
        // For a new or renamed phi this block is skipped, and the use keeps the type it was loaded
        // with.
        bytes::store_i32(use, kUseType, typeKey);
        if (typeKey != 0 && s.typeAction == 0) {
            std::vector<std::vector<uint8_t>> found;
            // An existing type is read again in full, because saving writes the whole record and
            // only its category is changed here.
            if (FindRecordsLocked(kPartnerTypeTable, 0, typeKey, found) && !found.empty()) {
                s.type = found.front();
                s.type.resize(kPartnerTypeBytes);
                s.typeAction = 2;
            }
        }
        if (s.typeAction != 0) {
            const LRESULT category = SendDlgItemMessageA(page, kPartnerCategory, CB_GETCURSEL, 0, 0);
            // Stored as the plain number 0 to 2, a form that ShowPartnerType reads as well as the
            // digit. No selection counts as 0.
            s.type[kTypeCategory] = static_cast<uint8_t>(category < 0 ? 0 : category);
        }
    }

    // Still 0 here means that an existing phi was bound by pick or by name. Its record is written
    // too, with the abbreviation given here.
    if (s.phiAction == 0) s.phiAction = 2;
    if (s.phiAction == 1) {
        s.phi[kPhiAccess] = use[kUseAccess];
        bytes::store_i32(s.phi.data(), kPhiCopies, 0);
        bytes::store_i32(s.phi.data(), kPhiType, bytes::load_i32(use, kUseType));
    } else {
        // The stored phi taken afresh, with the use's name and abbreviation; after Update also its
        // access and type.
        std::vector<uint8_t> stored;
        if (ReadPartnerPhi(s.lastPhi, stored)) s.phi = stored;
        if (renamed || s.question == mess_button::Update) {
            s.phi[kPhiAccess] = use[kUseAccess];
            bytes::store_i32(s.phi.data(), kPhiType, bytes::load_i32(use, kUseType));
        }
    }
    // 36 bytes take over the padded name together with its closing zero.
    std::memcpy(s.phi.data() + kPhiName, use + kUseName, 36);
    PutPadded(s.phi.data(), kPhiAbbreviation, 8, abbreviation);
    return 0;
}

// The order follows the keys: notes go first because the phi record holds their key, the phi comes
// before the use that refers to it, and the use comes before its fields, which are stored under
// the use's key. The first failing write ends the save and its status is returned.
int32_t SavePartnerInteraction() {
    auto& s = PartnerPages();
    uint8_t* use = Use();
    int32_t status = 0;
    if (auto* b = static_cast<uint8_t*>(GlobalLock(s.phiNotes))) {
        status = SaveObjectNotes(b);
        if (status == 0) status = SaveOrgTextsTable();
        // Saving may give the notes a text key, so it is read from the block afterwards and
        // carried into the phi record, which is written further down.
        if (status == 0) bytes::store_i32(s.phi.data(), kPhiNotes, bytes::load_i32(b, object_notes::kTextKey));
        GlobalUnlock(s.phiNotes);
    }
    if (status != 0) return status;
    if (auto* b = static_cast<uint8_t*>(GlobalLock(s.securityTexts))) {
        status = SaveSecondaryNotes(b);
        // The texts of the attributes page hang on the use record, not on the phi.
        if (status == 0) bytes::store_i32(use, kUseTexts, bytes::load_i32(b, object_notes::kTextKey));
        GlobalUnlock(s.securityTexts);
    }
    if (status != 0) return status;
    if (s.phiAction != 0) {
        // The class comes from the kind that the dialog was opened with.
        s.phi[kPhiClass] = use[kUseKind];
        // Held from taking the next key until the record is written, so that the key stays unique.
        RepoTableLock hold(kPartnerPhiTable, 0);
        if (s.phiAction == 1) {
            const int32_t key = NextRepoKey(kPartnerPhiTable);
            if (key == 0) return repo_status::NotLoaded;
            bytes::store_i32(s.phi.data(), 0, key);
            s.lastPhi = key;
            // The use was validated with phi 0 and gets the new key here, before it is written
            // itself.
            bytes::store_i32(use, kUsePhi, key);
        }
        status = WriteRepoRecordAndTableBack(s.phiAction == 1 ? repo_write::Add : repo_write::Update, kPartnerPhiTable, s.phi.data());
        if (status != 0) return status;
        // A changed phi may appear in open processes, which have to follow. A new phi is used
        // nowhere yet, and its fields are stored as its defaults instead.
        if (s.phiAction == 2) {
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            PropagateOpenProcessChange(1, s.lastPhi);
            SetCursor(previous);
        } else if (uint8_t* list = PhiFieldList()) {
            status = StorePhiDefaultFields(s.lastPhi, list, PhiFieldCount());
            GlobalUnlock(ObjectDialogBlock(0));
            if (status != 0) return status;
        }
    }
    if (s.typeAction != 0) {
        status = WriteRepoRecordAndTableBack(s.typeAction == 1 ? repo_write::Add : repo_write::Update, kPartnerTypeTable, s.type.data());
        if (status != 0) return status;
        // Only an updated type is announced to the open processes, as nothing can refer to one
        // just added.
        if (s.typeAction == 2) PropagateOpenProcessChange(12, bytes::load_i32(s.type.data(), 0));
    }
    // Cleared as soon as both records are written, so that a save repeated after a failed use
    // write does not add them a second time.
    s.typeAction = 0;
    s.phiAction = 0;
    RepoTableLock hold(kPartnerUseTable, 0);
    const bool adding = bytes::load_i32(use, 0) == 0;
    if (adding) {
        const int32_t key = NextRepoKey(kPartnerUseTable);
        if (key == 0) return repo_status::NotLoaded;
        bytes::store_i32(use, 0, key);
    }
    status = WriteRepoRecord(adding ? repo_write::Add : repo_write::Update, kPartnerUseTable, use);
    if (status != 0) {
        // The key is taken back, since a use with a key counts as stored and the next try would
        // update a record that does not exist.
        if (adding) bytes::store_i32(use, 0, 0);
        return status;
    }
    // From now on the saved phi is the earlier pick, so another name typed over it raises the
    // question afresh.
    s.selectedPhi = s.lastPhi;
    s.question = -1;
    uint8_t* list = PhiFieldList();
    if (!list) return 0;
    status = StorePhiUseFields(bytes::load_i32(use, 0), list, PhiFieldCount());
    GlobalUnlock(ObjectDialogBlock(0));
    return status;
}

// Refusals and failures are answered to the host with 1, success with 0. The page procedure shows
// the messages, while the validating and saving routines only return codes.
INT_PTR PartnerInteractionGeneralDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PartnerPages();
    switch (message) {
    case WM_INITDIALOG: FillPartnerGeneralPage(page); return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidatePartnerInteraction(page);
        // After a refusal by one of these codes the former answer must not decide the next
        // validation. The codes left out below refuse without a message.
        if (code == 400 || code == 1000) s.question = -1;
        if (code != 0 && code != 400 && code != 1000 && code != 25885) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = SavePartnerInteraction();
        if (status != 0) {
            ShowCatalogError(GetParent(page), 0, status);
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        SetViewChangesPending(true);
        // Set after every successful save, also for a use that existed before.
        // OpenPartnerInteractionDialog takes it as the sign that the key in the use record is
        // good.
        ObjectDialogWorkingData().newObject = true;
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageClosing: FreePartnerBlocks(); return TRUE;
    case WM_PAINT: {
        static const int32_t frames[] = {kPartnerName, kPartnerNumber, kPartnerAbbreviation, kPartnerAccess,
                                         kPartnerVolume, kPartnerVolumePeriod, kPartnerTimeOut, kPartnerTimeOutUnit,
                                         kPartnerRetries};
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(page, &paint);
        DrawPageControlFrames(dc, page, frames, 0, static_cast<int32_t>(std::size(frames)) - 1, 0);
        EndPaint(page, &paint);
        return TRUE;
    }
    case WM_COMMAND:
        if (ForwardPartnerCommand(page, wParam)) return TRUE;
        // At CBN_SELCHANGE the edit field may still hold the old text, so the key is taken from
        // the selected entry. The fields are cleared first, so that nothing of the former pick
        // stays if the new one cannot be read.
        if (LOWORD(wParam) == kPartnerName && HIWORD(wParam) == CBN_SELCHANGE) {
            ClearPartnerFields(page);
            s.question = -1;
            s.selectedPhi = static_cast<int32_t>(SelectedComboData(page, kPartnerName, 0));
            FillFromPartnerPhi(page, s.selectedPhi);
            return TRUE;
        }
        if (LOWORD(wParam) == kPartnerType && HIWORD(wParam) == CBN_SELCHANGE) {
            ShowPartnerType(page, static_cast<int32_t>(SelectedComboData(page, kPartnerType, 0)));
            return TRUE;
        }
        // Resolves a typed type name when the field is left. A name that is not found stays as
        // typed, and validation prepares a new type from it.
        if (LOWORD(wParam) == kPartnerType && HIWORD(wParam) == CBN_KILLFOCUS) {
            if (SendDlgItemMessageA(page, kPartnerType, CB_GETCURSEL, 0, 0) < 0) {
                const int32_t key = LookUpTypedPhiTypeName(page);
                if (key > 0) ShowPartnerType(page, key);
            }
            return TRUE;
        }
        if ((LOWORD(wParam) == kPartnerTypeButton || LOWORD(wParam) == kPartnerPool) && HIWORD(wParam) == BN_CLICKED) {
            // The two sheets are supplied by other parts of the program and may be absent, in
            // which case a message is shown.
            const ProcessPageSheets& sheets = InstalledProcessPageSheets();
            if (LOWORD(wParam) == kPartnerTypeButton) {
                if (sheets.showPhiTypeDialog) sheets.showPhiTypeDialog(GetParent(page));
                else ShowNotAvailable(GetParent(page), "The phi type sheet");
            } else {
                if (sheets.showInterfacePoolDialog) sheets.showInterfacePoolDialog(GetParent(page), 0);
                else ShowNotAvailable(GetParent(page), "The partner interface pool");
            }
            // The sheets can change the names and types, so both lists are read again after either
            // button.
            ReloadPartnerLists(page);
            return TRUE;
        }
        if (LOWORD(wParam) == kPartnerName && HIWORD(wParam) == CBN_KILLFOCUS) {
            const int32_t key = FindPartnerPhiByName(PartnerTrimmed(PartnerItemText(page, kPartnerName)));
            // Filling is skipped when the name still means the bound phi, as it would overwrite
            // what the user has typed into the other fields. selectedPhi stays, so validation
            // still knows the earlier pick.
            if (key != 0 && key != s.lastPhi) FillFromPartnerPhi(page, key);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Edits the four flags and the sectioned texts of the use. It writes no table itself: validation
// puts everything into the use record and the securityTexts block, which the general page saves.
INT_PTR PartnerInteractionAttributesDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PartnerPages();
    uint8_t* use = Use();
    switch (message) {
    case WM_INITDIALOG:
        // The strings 2600 to 2604 name the sections 0 to 4, and the item data is the slot number:
        // string 2603 stands for slot 3.
        for (UINT id = 2600; id <= 2604; ++id) {
            char text[64] = {};
            LoadStringA(GetModuleHandle(nullptr), id, text, sizeof text);
            AddComboEntry(page, kAttrSections, text, static_cast<LPARAM>(id - 2600));
        }
        s.rememberedSection = 0;
        return TRUE;
    case opm::PageActivated:
        for (int i = 0; i < 4; ++i) CheckDlgButton(page, kAttrFlags[i], use[kUseFlags + i] == 1 ? BST_CHECKED : BST_UNCHECKED);
        SendDlgItemMessageA(page, kAttrSections, CB_SETCURSEL, static_cast<WPARAM>(s.rememberedSection), 0);
        // The block is taken apart only once, so that edits in the slots survive a change to
        // another page and back.
        if (!s.split) {
            if (auto* b = static_cast<uint8_t*>(GlobalLock(s.securityTexts))) {
                SplitNoteSlots(b, s.slots);
                GlobalUnlock(s.securityTexts);
            }
            s.split = true;
        }
        ShowAttributeSlot(page);
        ShowAttributeOwner(page);
        return TRUE;
    case opm::PageValidate:
        for (int i = 0; i < 4; ++i) use[kUseFlags + i] = IsDlgButtonChecked(page, kAttrFlags[i]) == BST_CHECKED ? 1 : 0;
        // The text in the edit field goes into its slot before the slots are joined below,
        // otherwise the section edited last would be missing from the block.
        TakeAttributeSlot(page);
        s.rememberedSection = static_cast<int32_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, kAttrSections, CB_GETCURSEL, 0, 0)));
        if (auto* b = static_cast<uint8_t*>(GlobalLock(s.securityTexts))) {
            JoinNoteSlots(s.slots, b);
            GlobalUnlock(s.securityTexts);
        }
        AnswerPageHost(lParam, 0);
        return TRUE;
    // The slots are dropped in all three cases. If the page is shown again, its activation splits
    // the block anew and so shows what is now in it.
    case opm::PageSave:
    case opm::PageClosing:
    case opm::PageBroadcast:
        FreeNoteSlots(s.slots);
        s.split = false;
        AnswerPageHost(lParam, 0);
        return TRUE;
    case WM_PAINT: {
        static const int32_t frames[] = {kAttrAbbreviation, 450, kAttrName, kAttrNumber};
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(page, &paint);
        DrawPageControlFrames(dc, page, frames, 0, static_cast<int32_t>(std::size(frames)) - 1, 0);
        EndPaint(page, &paint);
        ShowAttributeOwner(page);
        return TRUE;
    }
    case WM_COMMAND:
        if (ForwardPartnerCommand(page, wParam)) return TRUE;
        // The shown text is put away first, because showing the new section moves shownSlot and
        // overwrites the edit field.
        if (LOWORD(wParam) == kAttrSections && HIWORD(wParam) == CBN_SELCHANGE) {
            TakeAttributeSlot(page);
            ShowAttributeSlot(page);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Opens the dialog for the use with the given key, or for a new one if the key is 0 or the pointer
// null. The key is written back only after a save, and the return value is 0 even if the dialog
// cannot be opened.
int32_t OpenPartnerInteractionDialog(HWND owner, int32_t* objectKey, uint8_t kind) {
    ObjectDialogData& d = ObjectDialogWorkingData();
    std::memset(d.phiUse, 0, sizeof d.phiUse);
    bytes::store_i32(d.phiUse, 0, objectKey ? *objectKey : 0);
    // The kind becomes the class of the phi on saving. The name list shows class 18 only, so a phi
    // saved with another kind would not appear in it.
    d.phiUse[kUseKind] = kind;
    // Defaults for a new use. For an existing one FillPartnerGeneralPage copies the stored record
    // over them.
    bytes::store_i32(d.phiUse, kUseCount, 1);
    d.setCode = page_set_code::PartnerInteraction;
    // Cleared before the dialog runs, so that a flag left from an earlier dialog is not taken for
    // a save.
    d.newObject = false;
    if (RunObjectDialogHost(owner) == -1) {
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
        return 0;
    }
    if (d.newObject && objectKey) *objectKey = bytes::load_i32(d.phiUse, 0);
    return 0;
}

void RegisterPartnerInteractionTemplates(HINSTANCE instance) {
    RegisterObjectPageTemplate(instance, "BUNDLEGEN", kPartnerGeneralItems, std::size(kPartnerGeneralItems));
    RegisterObjectPageTemplate(instance, "BUNDLEATTR", kPartnerAttributeItems, std::size(kPartnerAttributeItems));
}

void ResetPartnerInteractionPagesForTest() {
    // The blocks are freed first, because resetting the state would lose their handles.
    FreePartnerBlocks();
    PartnerPages() = PartnerPagesState{};
}
