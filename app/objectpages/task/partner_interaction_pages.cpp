#include "app/objectpages/task/partner_interaction_pages.h"

#include "app/objectpages/phi/phi_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/tables/view_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/task/object_notes_pages.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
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
constexpr size_t kPartnerPhiBytes = 122;
constexpr uint8_t kPartnerClass = 18;
// Phi use offsets.
constexpr size_t kUsePhi = 4, kUseName = 8, kUseNumber = 44, kUseAccess = 48, kUseAbbreviation = 49, kUseCount = 66,
                 kUseKind = 78, kUseVolume = 79, kUseVolumePeriod = 83, kUseTimeOut = 84, kUseTimeOutUnit = 88,
                 kUseRetries = 89, kUseFlags = 93, kUseTexts = 97;
// Phi record offsets.
constexpr size_t kPhiName = 4, kPhiAbbreviation = 40, kPhiAccess = 49, kPhiCopies = 50, kPhiType = 94, kPhiNotes = 102,
                 kPhiClass = 106;
constexpr size_t kPartnerNameWidth = 35;
// Controls of the general page.
constexpr int kPartnerName = 1013, kPartnerNumber = 1002, kPartnerAbbreviation = 451, kPartnerAccess = 704,
              kPartnerVolume = 452, kPartnerVolumePeriod = 702, kPartnerTimeOut = 453, kPartnerTimeOutUnit = 703,
              kPartnerRetries = 454, kPartnerPool = 10301;
// Controls of the attributes page.
constexpr int kAttrSections = 92, kAttrText = 702, kAttrName = 1005, kAttrNumber = 1014, kAttrAbbreviation = 1012;
constexpr int kAttrFlags[4] = {1003, 1004, 1006, 1007};

struct PartnerPagesState {
    int32_t lastPhi = 0;
    std::vector<uint8_t> phi = std::vector<uint8_t>(kPartnerPhiBytes, 0);
    int32_t phiAction = 0;  // 1 add, 2 update
    HGLOBAL phiNotes = 0;
    HGLOBAL securityTexts = 0;
    NoteSlots slots{};
    bool split = false;
    int32_t shownSlot = 0;
    int32_t rememberedSection = 0;
};
PartnerPagesState& PartnerPages() {
    static PartnerPagesState state;
    return state;
}

uint8_t* Use() { return ObjectDialogWorkingData().phiUse; }

std::string PartnerTrimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string PartnerItemText(HWND page, int id) {
    char text[300] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

std::string PartnerField(const uint8_t* record, size_t offset, size_t width) {
    const char* at = reinterpret_cast<const char*>(record + offset);
    return PartnerTrimmed(std::string(at, strnlen(at, width)));
}

void PutPadded(uint8_t* record, size_t offset, size_t width, const std::string& text) {
    std::memset(record + offset, ' ', width);
    std::memcpy(record + offset, text.data(), std::min(text.size(), width));
    record[offset + width] = 0;
}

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
        if (key == 0 && r[kPhiClass] == kPartnerClass && PartnerField(r, kPhiName, kPartnerNameWidth) == name)
            key = bytes::load_i32(r, 0);
    });
    return key;
}

// A notes block (293 bytes) of the text key, owned by the phi.
HGLOBAL PartnerNotesBlock(HGLOBAL block, int32_t textKey, int32_t phi, bool secondary) {
    if (block) {
        if (auto* b = static_cast<uint8_t*>(GlobalLock(block))) {
            FreeObjectNotes(b);
            GlobalUnlock(block);
        }
        GlobalFree(block);
    }
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    if (auto* b = static_cast<uint8_t*>(GlobalLock(block))) {
        bytes::store_i32(b, object_notes::kTextKey, textKey);
        bytes::store_i32(b, object_notes::kOwnerKind, kPartnerClass);
        bytes::store_i32(b, object_notes::kOwnerKey, phi);
        if (secondary) LoadSecondaryNotes(b);
        else LoadObjectNotes(b);
        GlobalUnlock(block);
    }
    return block;
}

void ReloadPhiNotes() {
    auto& s = PartnerPages();
    s.phiNotes = PartnerNotesBlock(s.phiNotes, bytes::load_i32(s.phi.data(), kPhiNotes), bytes::load_i32(s.phi.data(), 0), false);
    ObjectDialogWorkingData().notesBlock = s.phiNotes;
}

void FreePartnerBlocks() {
    auto& s = PartnerPages();
    for (HGLOBAL* block : {&s.phiNotes, &s.securityTexts}) {
        if (!*block) continue;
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
    const LRESULT at = SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

void SelectComboData(HWND page, int id, LPARAM data) {
    const LRESULT n = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

LPARAM SelectedComboData(HWND page, int id, LPARAM none) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? none : SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

void ShowPartnerNumber(HWND page, int id, int32_t value) {
    char text[16] = {};
    if (value != 0) std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemTextA(page, id, text);
}

void ClearPartnerFields(HWND page) {
    SendDlgItemMessageA(page, kPartnerAccess, CB_SETCURSEL, 0, 0);
    SetDlgItemTextA(page, kPartnerAbbreviation, "");
    SetDlgItemTextA(page, kPartnerNumber, "");
}

// The name, abbreviation and access of the chosen phi; its notes reloaded.
void FillFromPartnerPhi(HWND page, int32_t key) {
    auto& s = PartnerPages();
    s.lastPhi = key;
    if (!ReadPartnerPhi(key, s.phi)) return;
    SetDlgItemTextA(page, kPartnerAbbreviation, PartnerField(s.phi.data(), kPhiAbbreviation, 8).c_str());
    SendDlgItemMessageA(page, kPartnerAccess, CB_SETCURSEL, s.phi[kPhiAccess] == 1 || s.phi[kPhiAccess] == '1' ? 1 : 0, 0);
    SetDlgItemTextA(page, kPartnerNumber, "");
    ReloadPhiNotes();
}

void FillPartnerGeneralPage(HWND page) {
    auto& s = PartnerPages();
    for (int id : {705, 701, 107, 108, 710}) {
        if (HWND control = GetDlgItem(page, id)) ShowWindow(control, SW_HIDE);
    }
    static const int32_t kPeriodCodes[] = {5, 6, 7, 0, 1, 2};
    for (int combo : {kPartnerVolumePeriod, kPartnerTimeOutUnit}) {
        SendDlgItemMessageA(page, combo, CB_RESETCONTENT, 0, 0);
        for (int32_t code : kPeriodCodes) {
            char text[32] = {};
            LoadStringA(GetModuleHandle(nullptr), static_cast<UINT>(570 + code), text, sizeof text);
            AddComboEntry(page, combo, text, code);
        }
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, 0, 0);
    }
    for (UINT id : {544u, 545u}) {
        char text[32] = {};
        LoadStringA(GetModuleHandle(nullptr), id, text, sizeof text);
        SendDlgItemMessageA(page, kPartnerAccess, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    ClearPartnerFields(page);
    WalkTableInIndexOrder(kPartnerPhiTable, 0, [&](const uint8_t* r) {
        if (r[kPhiClass] != kPartnerClass) return;
        AddComboEntry(page, kPartnerName, PartnerField(r, kPhiName, kPartnerNameWidth).c_str(), bytes::load_i32(r, 0));
    });
    uint8_t* use = Use();
    std::vector<std::vector<uint8_t>> found;
    const int32_t key = bytes::load_i32(use, 0);
    if (key != 0 && FindRecordsLocked(kPartnerUseTable, 0, key, found) && !found.empty()) {
        std::memcpy(use, found.front().data(), std::min<size_t>(found.front().size(), kPhiUseRecordSize));
        s.lastPhi = bytes::load_i32(use, kUsePhi);
        ReadPartnerPhi(s.lastPhi, s.phi);
        SelectComboData(page, kPartnerName, s.lastPhi);
        SetDlgItemTextA(page, kPartnerAbbreviation, PartnerField(use, kUseAbbreviation, 8).c_str());
        SendDlgItemMessageA(page, kPartnerAccess, CB_SETCURSEL, use[kUseAccess] == 1 ? 1 : 0, 0);
        SetDlgItemTextA(page, kPartnerNumber, PartnerField(use, kUseNumber, 2).c_str());
        ShowPartnerNumber(page, kPartnerVolume, bytes::load_i32(use, kUseVolume));
        SelectComboData(page, kPartnerVolumePeriod, use[kUseVolumePeriod]);
        ShowPartnerNumber(page, kPartnerTimeOut, bytes::load_i32(use, kUseTimeOut));
        SelectComboData(page, kPartnerTimeOutUnit, use[kUseTimeOutUnit]);
        ShowPartnerNumber(page, kPartnerRetries, bytes::load_i32(use, kUseRetries));
    }
    s.securityTexts = PartnerNotesBlock(s.securityTexts, bytes::load_i32(use, kUseTexts), s.lastPhi, true);
    ReloadPhiNotes();
}

// Volume or time-out: a whole number up to 999,999 and its unit, into the int32 and the unit byte.
int32_t ReadPartnerQuantity(HWND page, int edit, int unit, size_t valueOffset, size_t unitOffset) {
    uint8_t duration[8] = {};
    const int32_t code = ReadIntegerDurationControls(page, edit, unit, duration);
    if (code != 0) return code;
    bytes::store_i32(Use(), valueOffset, static_cast<int32_t>(bytes::load_f32(duration, 0)));
    Use()[unitOffset] = static_cast<uint8_t>(SelectedComboData(page, unit, 5));
    return 0;
}

void ShowAttributeOwner(HWND page) {
    const uint8_t* use = Use();
    SetDlgItemTextA(page, kAttrName, PartnerField(use, kUseName, 36).c_str());
    SetDlgItemTextA(page, kAttrNumber, PartnerField(use, kUseNumber, 3).c_str());
    SetDlgItemTextA(page, kAttrAbbreviation, PartnerField(use, kUseAbbreviation, 9).c_str());
}

void TakeAttributeSlot(HWND page) {
    auto& s = PartnerPages();
    const std::string text = PartnerTrimmed(PartnerItemText(page, kAttrText));
    SetNoteSlotText(s.slots, s.shownSlot, text);
}

void ShowAttributeSlot(HWND page) {
    auto& s = PartnerPages();
    s.shownSlot = static_cast<int32_t>(SelectedComboData(page, kAttrSections, 0));
    SetDlgItemTextA(page, kAttrText, NoteSlotText(s.slots, s.shownSlot).c_str());
}

void AnswerPartnerPage(LPARAM lParam, int value) {
    if (lParam) *reinterpret_cast<int*>(lParam) = value;
}

bool ForwardPartnerCommand(HWND page, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case 1:
    case IDCANCEL:
    case 402:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return true;
    default: return false;
    }
}

constexpr DWORD kPartnerCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kPartnerList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kPartnerEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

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

int32_t ReadRetryCount(const char* text, uint8_t* phiUse) {
    std::string value = PartnerTrimmed(text ? text : "");
    bytes::store_i32(phiUse, kUseRetries, 0);
    if (value.empty()) return 0;
    double retries = 0;
    if (ParseCurrencyAmount(value.data(), &retries) != 0) return 7;
    if (retries > 1000000.0) return 5;
    bytes::store_i32(phiUse, kUseRetries, static_cast<int32_t>(retries));
    return 0;
}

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
    if (at >= 0 && selected == typed) {
        if (selected.size() > kPartnerNameWidth) return 20;
        s.lastPhi = static_cast<int32_t>(SendDlgItemMessageA(page, kPartnerName, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        ReadPartnerPhi(s.lastPhi, s.phi);
    } else {
        // A typed name: an existing partner interaction of that name, else a new one.
        if (typed.size() > kPartnerNameWidth) {
            SetFocus(GetDlgItem(page, kPartnerName));
            return 91;
        }
        const int32_t existing = FindPartnerPhiByName(typed);
        if (existing != 0) {
            s.lastPhi = existing;
            ReadPartnerPhi(existing, s.phi);
        } else {
            s.lastPhi = 0;
            s.phi.assign(kPartnerPhiBytes, 0);
            s.phiAction = 1;
        }
        ReloadPhiNotes();
    }
    PutPadded(use, kUseName, kPartnerNameWidth, at >= 0 && selected == typed ? selected : typed);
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
    use[kUseAccess] = static_cast<uint8_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, kPartnerAccess, CB_GETCURSEL, 0, 0)));
    if (int32_t code = ReadPartnerQuantity(page, kPartnerVolume, kPartnerVolumePeriod, kUseVolume, kUseVolumePeriod)) return code;
    if (int32_t code = ReadPartnerQuantity(page, kPartnerTimeOut, kPartnerTimeOutUnit, kUseTimeOut, kUseTimeOutUnit)) return code;
    if (int32_t code = ReadRetryCount(PartnerItemText(page, kPartnerRetries).c_str(), use)) {
        SetFocus(GetDlgItem(page, kPartnerRetries));
        return code;
    }

    if (s.phiAction == 0) s.phiAction = 2;
    if (s.phiAction == 1) {
        s.phi[kPhiAccess] = use[kUseAccess];
        bytes::store_i32(s.phi.data(), kPhiCopies, 0);
        bytes::store_i32(s.phi.data(), kPhiType, bytes::load_i32(use, 70));
    }
    std::memcpy(s.phi.data() + kPhiName, use + kUseName, 36);
    PutPadded(s.phi.data(), kPhiAbbreviation, 8, abbreviation);
    return 0;
}

int32_t SavePartnerInteraction() {
    auto& s = PartnerPages();
    uint8_t* use = Use();
    int32_t status = 0;
    if (auto* b = static_cast<uint8_t*>(GlobalLock(s.phiNotes))) {
        status = SaveObjectNotes(b);
        if (status == 0) bytes::store_i32(s.phi.data(), kPhiNotes, bytes::load_i32(b, object_notes::kTextKey));
        GlobalUnlock(s.phiNotes);
    }
    if (status != 0) return status;
    if (auto* b = static_cast<uint8_t*>(GlobalLock(s.securityTexts))) {
        status = SaveSecondaryNotes(b);
        if (status == 0) bytes::store_i32(use, kUseTexts, bytes::load_i32(b, object_notes::kTextKey));
        GlobalUnlock(s.securityTexts);
    }
    if (status != 0) return status;
    if (s.phiAction != 0) {
        s.phi[kPhiClass] = use[kUseKind];
        RepoTableLock hold(kPartnerPhiTable, 0);
        if (s.phiAction == 1) {
            const int32_t key = NextRepoKey(kPartnerPhiTable);
            if (key == 0) return repo_status::NotLoaded;
            bytes::store_i32(s.phi.data(), 0, key);
            s.lastPhi = key;
            bytes::store_i32(use, kUsePhi, key);
        }
        status = WriteRepoRecord(s.phiAction == 1 ? repo_write::Add : repo_write::Update, kPartnerPhiTable, s.phi.data());
        if (status == 0) status = WriteRepoTableBack(kPartnerPhiTable);
        if (status != 0) return status;
    }
    s.phiAction = 0;
    RepoTableLock hold(kPartnerUseTable, 0);
    const bool adding = bytes::load_i32(use, 0) == 0;
    if (adding) {
        const int32_t key = NextRepoKey(kPartnerUseTable);
        if (key == 0) return repo_status::NotLoaded;
        bytes::store_i32(use, 0, key);
    }
    status = WriteRepoRecord(adding ? repo_write::Add : repo_write::Update, kPartnerUseTable, use);
    if (status != 0 && adding) bytes::store_i32(use, 0, 0);
    return status;
}

INT_PTR PartnerInteractionGeneralDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PartnerPages();
    switch (message) {
    case WM_INITDIALOG: FillPartnerGeneralPage(page); return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidatePartnerInteraction(page);
        if (code != 0 && code != 400 && code != 1000 && code != 25885) ShowCatalogError(GetParent(page), code, 0);
        AnswerPartnerPage(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = SavePartnerInteraction();
        if (status != 0) {
            ShowCatalogError(GetParent(page), 0, status);
            AnswerPartnerPage(lParam, 1);
            return TRUE;
        }
        SetViewChangesPending(true);
        ObjectDialogWorkingData().newObject = true;
        AnswerPartnerPage(lParam, 0);
        return TRUE;
    }
    case opm::PageClosing: FreePartnerBlocks(); return TRUE;
    case WM_COMMAND:
        if (ForwardPartnerCommand(page, wParam)) return TRUE;
        if (LOWORD(wParam) == kPartnerName && HIWORD(wParam) == CBN_SELCHANGE) {
            ClearPartnerFields(page);
            FillFromPartnerPhi(page, static_cast<int32_t>(SelectedComboData(page, kPartnerName, 0)));
            return TRUE;
        }
        if (LOWORD(wParam) == kPartnerName && HIWORD(wParam) == CBN_KILLFOCUS) {
            const int32_t key = FindPartnerPhiByName(PartnerTrimmed(PartnerItemText(page, kPartnerName)));
            if (key != 0 && key != s.lastPhi) FillFromPartnerPhi(page, key);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

INT_PTR PartnerInteractionAttributesDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = PartnerPages();
    uint8_t* use = Use();
    switch (message) {
    case WM_INITDIALOG:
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
        TakeAttributeSlot(page);
        s.rememberedSection = static_cast<int32_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, kAttrSections, CB_GETCURSEL, 0, 0)));
        if (auto* b = static_cast<uint8_t*>(GlobalLock(s.securityTexts))) {
            JoinNoteSlots(s.slots, b);
            GlobalUnlock(s.securityTexts);
        }
        AnswerPartnerPage(lParam, 0);
        return TRUE;
    case opm::PageSave:
    case opm::PageClosing:
    case opm::PageBroadcast:
        FreeNoteSlots(s.slots);
        s.split = false;
        AnswerPartnerPage(lParam, 0);
        return TRUE;
    case WM_COMMAND:
        if (ForwardPartnerCommand(page, wParam)) return TRUE;
        if (LOWORD(wParam) == kAttrSections && HIWORD(wParam) == CBN_SELCHANGE) {
            TakeAttributeSlot(page);
            ShowAttributeSlot(page);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int32_t OpenPartnerInteractionDialog(HWND owner, int32_t* objectKey, uint8_t kind) {
    ObjectDialogData& d = ObjectDialogWorkingData();
    std::memset(d.phiUse, 0, sizeof d.phiUse);
    bytes::store_i32(d.phiUse, 0, objectKey ? *objectKey : 0);
    d.phiUse[kUseKind] = kind;
    bytes::store_i32(d.phiUse, kUseCount, 1);
    d.setCode = page_set_code::PartnerInteraction;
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
    FreePartnerBlocks();
    PartnerPages() = PartnerPagesState{};
}
