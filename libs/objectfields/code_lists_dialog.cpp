// The code lists dialog over the list dialog frame. One dialog serves every kind of the code table;
// the kind chooses the template, the extra fields and the checks. Departures from the frame: the key
// at byte 1 of the record, the list filled by the host (or by category for classifications), the
// fixed classification names and the levels that cannot be deleted, the program paths kept in the
// attachment table, and the delete checks of the skill assignments and skills that name a code.
#include "libs/objectfields/code_lists_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kCodeNewTemplate = "CODENEW";
constexpr const char* kMediaTemplate = "MEDIA";

namespace codectl {
constexpr int kReadOnlyName = 1005;
constexpr int kExtraLabel = 219;
constexpr int kChoice = 97;
constexpr int kSkillType = 611;
constexpr int kSideButton = 610;
constexpr int kPath = 993;
constexpr int kLevel = 1014;
constexpr int kFinancial = 643;
constexpr int kDuration = 1008;
constexpr int kDurationUnit = 1009;
constexpr int kCausesTree = 1024;
}  // namespace codectl

namespace code_kind {
constexpr int32_t kDatabase = 1;
constexpr int32_t kClassification = 2;
constexpr int32_t kMedium = 3;
constexpr int32_t kVariable = 4;
constexpr int32_t kLevel = 7;
constexpr int32_t kSkillType = 9;
constexpr int32_t kSkill = 10;
constexpr int32_t kProgram = 11;
constexpr int32_t kGroup = 12;
constexpr int32_t kPartnerType = 14;
constexpr int32_t kExceptionCause = 18;
}  // namespace code_kind

// Byte layout of a code record (69 bytes) and of a program's attachment record (369 bytes).
namespace code_rec {
constexpr size_t kBytes = 69;
constexpr size_t kKind = 0;
constexpr size_t kKey = 1;
constexpr size_t kName = 5;
constexpr size_t kNameWidth = 36;
constexpr size_t kValue = 41;
constexpr size_t kDuration = 45;
constexpr size_t kDurationUnit = 49;
constexpr size_t kNote = 50;
constexpr size_t kLocation = 54;
constexpr size_t kSkillType = 55;
constexpr size_t kAttachment = 59;
constexpr size_t kAttachmentBytes = 369;
constexpr size_t kPathOffset = 4;
constexpr size_t kPathWidth = 256;
}  // namespace code_rec

constexpr int32_t kCodeTable = 6;
constexpr int32_t kAttachTable = 44;
constexpr int32_t kSkillAssignTable = 72;
constexpr int32_t kCodeKindIndex = 0;
constexpr int32_t kCodeKeyIndex = 1;
constexpr int32_t kCodeNameIndex = 2;
constexpr int32_t kCodeSkillTypeIndex = 8;
constexpr int32_t kCodeWriteAdd = 1;
constexpr int32_t kCodeWriteUpdate = 2;
constexpr int32_t kCodeWriteDelete = 3;
constexpr int32_t kCodeWriteTableBack = 4;

constexpr int32_t kPluralStrings = 980;
constexpr int32_t kSingularStrings = 2980;
constexpr int32_t kSkillsString = 990;
constexpr int32_t kFirstCategoryString = 960;
constexpr int32_t kCategoryCount = 6;
constexpr int32_t kLocationLabelString = 1100;
constexpr int32_t kFirstDbLocationString = 1101;
constexpr int32_t kFirstDurationUnitString = 539;
constexpr int32_t kFreeCategory = 4;

constexpr int32_t kCodeNameMissing = 2;
constexpr int32_t kCodeNameTaken = 4;
constexpr int32_t kCodeNothingSelected = 20;
constexpr int32_t kCodeChoiceMissing = 30;
constexpr int32_t kCodeFixed = 41;
constexpr int32_t kCodeInUse = 1070;
constexpr int32_t kCodeConfirmDelete = 173;
constexpr int32_t kCodeConfirmWrite = 1191;
constexpr int32_t kCodeScanCancelled = 9999;
constexpr int32_t kCodeUsedInProcess = 189;
constexpr int32_t kCodeBroadcastKind = 17;

constexpr const char* kCodeNameLimitBox = "Sorry,you can not enter more than 35 bytes";

const int32_t kCodeFrames[] = {401, 450, 1005, 97, 1008, 1009, 1014, 611, 993};

constexpr DWORD kCodeEdit = ES_AUTOHSCROLL;
const DialogItem kCodeNewItems[] = {
    {.id = 286, .kind = "Static", .caption = "lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 150},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 50, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kCodeEdit, .x = 190, .y = 7, .cx = 145, .cy = 12},
    {.id = 1005, .kind = "Static", .x = 190, .y = 9, .cx = 145, .cy = 8},
    {.id = 219, .kind = "Static", .x = 135, .y = 27, .cx = 50, .cy = 8},
    {.id = 97, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 190, .y = 25, .cx = 145, .cy = 100},
    {.id = 611, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | CBS_SORT, .x = 190, .y = 25, .cx = 145, .cy = 100},
    {.id = 993, .kind = "Edit", .style = kCodeEdit, .x = 190, .y = 25, .cx = 145, .cy = 12},
    {.id = 1014, .kind = "Edit", .style = ES_READONLY, .x = 190, .y = 25, .cx = 40, .cy = 12},
    {.id = 643, .kind = "Button", .caption = "Financial", .style = BS_AUTOCHECKBOX, .x = 135, .y = 43, .cx = 60, .cy = 10},
    {.id = 610, .kind = "Button", .style = BS_PUSHBUTTON, .x = 273, .y = 43, .cx = 62, .cy = 14},
    {.id = 1024, .kind = "Button", .caption = "Causes Tree", .style = BS_PUSHBUTTON, .x = 273, .y = 61, .cx = 62, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 135, .y = 167, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 149, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 149, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 149, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 167, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 167, .cx = 62, .cy = 14},
};
const DialogItem kMediaItems[] = {
    {.id = 286, .kind = "Static", .caption = "Medium lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 150},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 50, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kCodeEdit, .x = 190, .y = 7, .cx = 145, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Transfer Duration", .x = 135, .y = 27, .cx = 60, .cy = 8},
    {.id = 1008, .kind = "Edit", .style = kCodeEdit, .x = 200, .y = 25, .cx = 50, .cy = 12},
    {.id = 1009, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 255, .y = 25, .cx = 80, .cy = 80},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 149, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 149, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 149, .cx = 62, .cy = 14},
    {.id = 1111, .kind = "Button", .caption = "&Broadcast", .style = BS_PUSHBUTTON, .x = 135, .y = 167, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 167, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 167, .cx = 62, .cy = 14},
};

struct CodeListsState {
    ListDialogFrame frame;
    int32_t kind = 0;
    bool notesOff = false;
    bool causesTreeOff = false;
    bool firstEdit = false;
    bool savedSinceTree = false;
    std::vector<uint8_t> attachment;
};

CodeListsState& CodeLists() {
    static CodeListsState state;
    return state;
}

uint8_t* CodeBytes() { return CodeLists().frame.record.data(); }
int32_t CodeKey() { return bytes::load_i32(CodeBytes(), code_rec::kKey); }
bool CodeHasNotes(int32_t kind) {
    switch (kind) {
    case 1: case 7: case 9: case 10: case 12: case 14: case 15: case 18: return true;
    default: return false;
    }
}

void CodeShow(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

std::string HostShortString(int32_t id) {
    char text[128] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

std::string CodeItemText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    const UINT n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    text.resize(n);
    return text;
}

void AddComboStrings(HWND dialog, int combo, int32_t firstString, int32_t count) {
    SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < count; ++i)
        SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(HostShortString(firstString + i).c_str()));
}

// The code records of one kind in key order, through `visit`.
void WalkCodesOfKind(int32_t kind, const std::function<void(const uint8_t*)>& visit) {
    WalkHostTable(kCodeTable, kCodeKeyIndex, static_cast<int32_t>(code_rec::kBytes), [&](const uint8_t* r) {
        if (bytes::load_u8(r, code_rec::kKind) == kind) visit(r);
    });
}

void FillSkillTypeCombo(HWND dialog) {
    HWND box = GetDlgItem(dialog, codectl::kSkillType);
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    WalkCodesOfKind(code_kind::kSkillType, [&](const uint8_t* r) {
        const std::string name = bytes::load_text(r, code_rec::kName, code_rec::kNameWidth);
        const LRESULT at = SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0)
            SendMessage(box, CB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(r, code_rec::kKey))));
    });
    SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void SelectCodeComboByName(HWND dialog, int combo, int32_t key) {
    char name[240] = {};
    if (key > 0) LibraryHost().RequestGetRepoItemName(kCodeTable, key, name, 0);
    SendDlgItemMessageA(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    if (key <= 0 || name[0] == 0) SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Levels are added with OK only: in Add mode their Next/Add button is hidden.
void UpdateLevelNextButton(HWND dialog) {
    const CodeListsState& s = CodeLists();
    if (s.kind == code_kind::kLevel) CodeShow(dialog, list_ctl::kNext, s.frame.addFlag == 0);
}

void EnterCodeAddMode(HWND dialog) {
    EnterListAddMode(CodeLists().frame);
    UpdateLevelNextButton(dialog);
}

void ClearCodeDetail(HWND dialog) {
    CodeListsState& s = CodeLists();
    std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
    std::fill(s.attachment.begin(), s.attachment.end(), uint8_t{0});
    bytes::store_u8(CodeBytes(), code_rec::kKind, static_cast<uint8_t>(s.kind));
    ClearListNotes(s.frame);
    for (int id : {list_ctl::kName, codectl::kPath, codectl::kReadOnlyName, codectl::kLevel}) SetDlgItemTextA(dialog, id, "");
    SendDlgItemMessageA(dialog, codectl::kSkillType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EnableWindow(GetDlgItem(dialog, codectl::kFinancial), TRUE);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

int32_t SelectedCategory(HWND dialog) {
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, codectl::kChoice, CB_GETCURSEL, 0, 0));
}

void FillCodeList(HWND dialog) {
    CodeListsState& s = CodeLists();
    HWND list = GetDlgItem(dialog, list_ctl::kList);
    const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    const bool update = s.frame.addFlag == 0;
    CodeShow(dialog, list_ctl::kName, true);
    CodeShow(dialog, codectl::kReadOnlyName, false);
    const int32_t category = s.kind == code_kind::kClassification ? SelectedCategory(dialog) : 0;
    if (category > 0) {
        const bool fixed = category < kFreeCategory;
        if (fixed) {
            CodeShow(dialog, list_ctl::kName, false);
            CodeShow(dialog, codectl::kReadOnlyName, true);
        }
        SetDlgItemTextA(dialog, list_ctl::kName, "");
        bytes::store_i32(CodeBytes(), code_rec::kKey, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        WalkCodesOfKind(code_kind::kClassification, [&](const uint8_t* r) {
            if (bytes::load_i32(r, code_rec::kValue) != category) return;
            const std::string name = bytes::load_text(r, code_rec::kName, code_rec::kNameWidth);
            const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (at >= 0)
                SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                            static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(r, code_rec::kKey))));
        });
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        if (update) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        if (fixed) {
            ClearCodeDetail(dialog);
            EnterCodeAddMode(dialog);
        }
        return;
    }
    LibraryHost().RequestLoadTable6List(dialog, s.kind);
    if (update) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

BOOL OpenCodeLists(HWND dialog) {
    CodeListsState& s = CodeLists();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks = {{kCodeTable, 0}, {kCodeTable, 1}, {kCodeTable, 2}};
    if (s.kind != code_kind::kSkill) s.frame.locks.push_back({kAttachTable, 0});
    if (int32_t failure = AcquireListDialog(s.frame, false)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    for (int id : {codectl::kExtraLabel, codectl::kChoice, codectl::kSkillType, codectl::kFinancial, codectl::kLevel,
                   codectl::kPath, codectl::kSideButton, codectl::kCausesTree, list_ctl::kNotes})
        CodeShow(dialog, id, false);
    CodeShow(dialog, codectl::kReadOnlyName, false);
    const auto label = [&](const std::string& text) {
        SetDlgItemTextA(dialog, codectl::kExtraLabel, text.c_str());
        CodeShow(dialog, codectl::kExtraLabel, true);
    };
    switch (s.kind) {
    case code_kind::kDatabase:
        label(HostShortString(kLocationLabelString));
        AddComboStrings(dialog, codectl::kChoice, kFirstDbLocationString, 3);
        CodeShow(dialog, codectl::kChoice, true);
        break;
    case code_kind::kClassification:
        label(HostShortString(kPluralStrings));
        AddComboStrings(dialog, codectl::kChoice, kFirstCategoryString, kCategoryCount);
        CodeShow(dialog, codectl::kChoice, true);
        break;
    case code_kind::kMedium: AddComboStrings(dialog, codectl::kDurationUnit, kFirstDurationUnitString, 5); break;
    case code_kind::kVariable: CodeShow(dialog, codectl::kFinancial, true); break;
    case code_kind::kLevel:
        label("Level");
        CodeShow(dialog, codectl::kLevel, true);
        CodeShow(dialog, list_ctl::kDelete, false);
        break;
    case code_kind::kSkill:
        label(HostShortString(kSingularStrings + code_kind::kSkillType));
        FillSkillTypeCombo(dialog);
        CodeShow(dialog, codectl::kSkillType, true);
        SetDlgItemTextA(dialog, codectl::kSideButton, "&Skill Type");
        CodeShow(dialog, codectl::kSideButton, true);
        break;
    case code_kind::kProgram:
        label("Path");
        CodeShow(dialog, codectl::kPath, true);
        SetDlgItemTextA(dialog, codectl::kSideButton, "&Browse");
        CodeShow(dialog, codectl::kSideButton, true);
        break;
    case code_kind::kPartnerType:
        SetDlgItemTextA(dialog, codectl::kExtraLabel, HostShortString(kSingularStrings + code_kind::kPartnerType).c_str());
        break;
    case code_kind::kExceptionCause: CodeShow(dialog, codectl::kCausesTree, !s.causesTreeOff); break;
    default: break;
    }
    if (CodeHasNotes(s.kind) && !s.notesOff) CodeShow(dialog, list_ctl::kNotes, true);
    CheckDlgButton(dialog, codectl::kFinancial, BST_CHECKED);
    SendDlgItemMessageA(dialog, codectl::kChoice, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, codectl::kSkillType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    s.frame.objectName = HostShortString(s.kind == code_kind::kSkill ? kSkillsString : kPluralStrings + s.kind);
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (HostShortString(kSingularStrings + s.kind) + " lis&t").c_str());
    EnterCodeAddMode(dialog);
    FillCodeList(dialog);
    ClearCodeDetail(dialog);
    EnterCodeAddMode(dialog);
    // Set after the clear: emptying the name is no keystroke of the user's.
    s.firstEdit = s.kind == code_kind::kClassification;
    s.savedSinceTree = false;
    return TRUE;
}

void ShowWholeCode(HWND dialog, int id, int32_t value) {
    char text[64] = {};
    LibraryHost().RequestFormatTypedValue(1, &value, text, 0);
    SetDlgItemTextA(dialog, id, text);
}

void LoadCode(HWND dialog) {
    CodeListsState& s = CodeLists();
    if (!SelectListRecord(s.frame, kCodeKeyIndex)) return;
    UpdateLevelNextButton(dialog);
    uint8_t* r = CodeBytes();
    if (bytes::load_u8(r, code_rec::kKind) != s.kind) {
        // Keys are unique across the kinds; a record of another kind is never shown as this one.
        std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
        return;
    }
    const std::string name = bytes::load_text(r, code_rec::kName, code_rec::kNameWidth);
    SetDlgItemTextA(dialog, list_ctl::kName, name.c_str());
    SetDlgItemTextA(dialog, codectl::kReadOnlyName, name.c_str());
    s.frame.noteTextId = bytes::load_i32(r, code_rec::kNote);
    const int32_t value = bytes::load_i32(r, code_rec::kValue);
    switch (s.kind) {
    case code_kind::kClassification: {
        SendDlgItemMessageA(dialog, codectl::kChoice, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        const bool fixed = value < kFreeCategory;
        CodeShow(dialog, list_ctl::kName, !fixed);
        CodeShow(dialog, codectl::kReadOnlyName, fixed);
        break;
    }
    case code_kind::kDatabase:
        SendDlgItemMessageA(dialog, codectl::kChoice, CB_SETCURSEL, bytes::load_u8(r, code_rec::kLocation), 0);
        break;
    case code_kind::kSkill:
        SelectCodeComboByName(dialog, codectl::kSkillType, bytes::load_i32(r, code_rec::kSkillType));
        break;
    case code_kind::kLevel: ShowWholeCode(dialog, codectl::kLevel, value); break;
    case code_kind::kProgram: {
        const FoundHostRecords found =
            FindHostRecordsByKey(kAttachTable, 0, bytes::load_i32(r, code_rec::kAttachment));
        std::fill(s.attachment.begin(), s.attachment.end(), uint8_t{0});
        if (found.status == 0 && found.count() > 0)
            std::memcpy(s.attachment.data(), found.record(0), std::min(found.recordSize, s.attachment.size()));
        SetDlgItemTextA(dialog, codectl::kPath,
                        TrimmedText(bytes::load_text(s.attachment.data(), code_rec::kPathOffset, code_rec::kPathWidth)).c_str());
        break;
    }
    case code_kind::kVariable:
        CheckDlgButton(dialog, codectl::kFinancial, value == 0 ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, codectl::kFinancial), FALSE);
        break;
    case code_kind::kMedium: {
        float duration = bytes::load_f32(r, code_rec::kDuration);
        char text[64] = {};
        LibraryHost().RequestFormatTypedValue(2, &duration, text, 0);
        SetDlgItemTextA(dialog, codectl::kDuration, text);
        SendDlgItemMessageA(dialog, codectl::kDurationUnit, CB_SETCURSEL, bytes::load_u8(r, code_rec::kDurationUnit), 0);
        break;
    }
    default: break;
    }
}

// Checks the detail into a copy of the record (and of the attachment), committed only when it passes.
int32_t ValidateCode(HWND dialog, int* focus) {
    CodeListsState& s = CodeLists();
    std::vector<uint8_t> r = s.frame.record;
    std::vector<uint8_t> attachment = s.attachment;
    *focus = list_ctl::kName;
    const int32_t key = bytes::load_i32(r.data(), code_rec::kKey);
    if (s.frame.addFlag == 0 && key == 0) return kCodeNothingSelected;
    const std::string name = TrimmedText(CodeItemText(dialog, list_ctl::kName, 70));
    if (name.empty()) return kCodeNameMissing;
    const size_t limit = s.kind == code_kind::kLevel ? 32 : 35;
    if (name.size() > limit) {
        MessageBoxA(dialog, kCodeNameLimitBox, "Error", MB_OK | MB_ICONERROR);
        return kAlreadyReported;
    }
    bytes::store_padded(r.data(), code_rec::kName, code_rec::kNameWidth, name);
    const FoundHostRecords same = FindHostRecords(kCodeTable, kCodeNameIndex, r.data() + code_rec::kName, code_rec::kNameWidth);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (bytes::load_i32(same.record(i), code_rec::kKey) != key && bytes::load_u8(same.record(i), code_rec::kKind) == s.kind)
            return kCodeNameTaken;
    switch (s.kind) {
    case code_kind::kProgram: {
        *focus = codectl::kPath;
        const std::string path = TrimmedText(CodeItemText(dialog, codectl::kPath, 268));
        if (path.empty() || path.size() > 255) return kCodeNameMissing;
        bytes::store_padded(attachment.data(), code_rec::kPathOffset, code_rec::kPathWidth, path);
        break;
    }
    case code_kind::kClassification: {
        const int32_t category = SelectedCategory(dialog);
        *focus = codectl::kChoice;
        if (category <= 0) return kCodeChoiceMissing;
        bytes::store_i32(r.data(), code_rec::kValue, category);
        break;
    }
    case code_kind::kDatabase:
        bytes::store_u8(r.data(), code_rec::kLocation, static_cast<uint8_t>(std::max(0, SelectedCategory(dialog))));
        break;
    case code_kind::kSkill: {
        const int32_t type = LibraryHost().RequestGetComboSelKey(dialog, codectl::kSkillType);
        *focus = codectl::kSkillType;
        if (type <= 0) return kCodeChoiceMissing;
        bytes::store_i32(r.data(), code_rec::kSkillType, type);
        break;
    }
    case code_kind::kVariable:
        bytes::store_i32(r.data(), code_rec::kValue, IsDlgButtonChecked(dialog, codectl::kFinancial) == BST_CHECKED ? 0 : 1);
        break;
    case code_kind::kMedium: {
        uint8_t duration[8] = {};
        *focus = codectl::kDuration;
        if (int32_t error = LibraryHost().RequestReadDurationControls(dialog, codectl::kDuration, codectl::kDurationUnit, duration))
            return error;
        bytes::store_f32(r.data(), code_rec::kDuration, bytes::load_f32(duration, 0));
        bytes::store_u8(r.data(), code_rec::kDurationUnit, bytes::load_u8(duration, 4));
        break;
    }
    default: break;
    }
    s.frame.record = r;
    s.attachment = attachment;
    return 0;
}

int32_t SaveCode() {
    CodeListsState& s = CodeLists();
    uint8_t* r = CodeBytes();
    const bool program = s.kind == code_kind::kProgram;
    const int32_t lock = program ? LibraryHost().RequestLockRepoTable(kAttachTable, 0) : -1;
    const int32_t textIdBefore = bytes::load_i32(r, code_rec::kNote);
    int32_t textId = textIdBefore;
    int32_t status = SaveListNotes(s.frame, &textId);
    bool codeWritten = false;
    if (status == 0) {
        bytes::store_i32(r, code_rec::kNote, textId);
        if (s.frame.addFlag != 0) {
            if (program) {
                bytes::store_i32(s.attachment.data(), 0, LibraryHost().RequestNextRepoKey(kAttachTable));
                status = LibraryHost().RequestWriteRepoRecord(kCodeWriteAdd, kAttachTable, s.attachment.data());
                bytes::store_i32(r, code_rec::kAttachment, bytes::load_i32(s.attachment.data(), 0));
            }
            if (status == 0) {
                bytes::store_i32(r, code_rec::kKey, LibraryHost().RequestNextRepoKey(kCodeTable));
                status = LibraryHost().RequestWriteRepoRecord(kCodeWriteAdd, kCodeTable, r);
                codeWritten = status == 0;
                // A path record whose code was not added would be named by nothing: take it back.
                if (status != 0 && program) {
                    LibraryHost().RequestWriteRepoRecord(kCodeWriteDelete, kAttachTable, s.attachment.data());
                    bytes::store_i32(s.attachment.data(), 0, 0);
                    bytes::store_i32(r, code_rec::kAttachment, 0);
                }
            }
        } else {
            status = LibraryHost().RequestWriteRepoRecord(kCodeWriteUpdate, kCodeTable, r);
            codeWritten = status == 0;
            if (status == 0 && program)
                status = LibraryHost().RequestWriteRepoRecord(kCodeWriteUpdate, kAttachTable, s.attachment.data());
        }
        if (!codeWritten) bytes::store_i32(r, code_rec::kNote, TakeBackListNotes(s.frame, textIdBefore));
    }
    if (program) {
        if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kCodeWriteTableBack, kAttachTable, s.attachment.data());
        if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kAttachTable, 0);
    }
    return status;
}

// Validate and save (Next, Broadcast and OK); true when the record was written.
bool ValidateAndSaveCode(HWND dialog) {
    if (!CheckAndSaveListRecord(dialog, ValidateCode, [](HWND) { return SaveCode(); })) return false;
    SetListChanged(1);
    return true;
}

void NextCode(HWND dialog, bool broadcast) {
    CodeListsState& s = CodeLists();
    if (!ValidateAndSaveCode(dialog)) return;
    FillCodeList(dialog);
    if (broadcast) LibraryHost().RequestPropagateObjectChangeToAllProcesses(dialog, kCodeBroadcastKind, CodeKey());
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    s.savedSinceTree = true;
}

// True when a skill assignment or a skill still names the code.
bool CodeInUse(int32_t key) {
    bool used = false;
    {
        const int32_t lock = LibraryHost().RequestLockRepoTable(kSkillAssignTable, 3);
        used = FindHostRecordsByKey(kSkillAssignTable, 3, key).count() > 0;
        if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kSkillAssignTable, 3);
    }
    if (!used) {
        const int32_t lock = LibraryHost().RequestLockRepoTable(kSkillAssignTable, 1);
        const FoundHostRecords owners = FindHostRecordsByKey(kSkillAssignTable, 1, key);
        for (size_t i = 0; i < owners.count(); ++i)
            if (bytes::load_u8(owners.record(i), 8) == 3) used = true;
        if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kSkillAssignTable, 1);
    }
    if (!used) {
        const int32_t lock = LibraryHost().RequestLockRepoTable(kCodeTable, kCodeSkillTypeIndex);
        const FoundHostRecords skills = FindHostRecordsByKey(kCodeTable, kCodeSkillTypeIndex, key);
        for (size_t i = 0; i < skills.count(); ++i)
            if (bytes::load_u8(skills.record(i), code_rec::kKind) == code_kind::kSkill) used = true;
        if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kCodeTable, kCodeSkillTypeIndex);
    }
    return used;
}

int32_t CodeScanKind(int32_t kind) {
    switch (kind) {
    case code_kind::kVariable: return 7;
    case code_kind::kGroup: return 27;
    case code_kind::kMedium: return 26;
    case code_kind::kExceptionCause: return 29;
    default: return 0;
    }
}

// Deletes the stored record, its note text and, for a program, its path record.
int32_t DeleteStoredCode(int32_t key) {
    CodeListsState& s = CodeLists();
    FoundHostRecords stored = FindHostRecordsByKey(kCodeTable, kCodeKeyIndex, key);
    if (stored.status != 0) return stored.status;
    if (stored.count() == 0) return 23;
    const uint8_t* r = stored.record(0);
    const int32_t textId = bytes::load_i32(r, code_rec::kNote);
    const int32_t attachmentKey = bytes::load_i32(r, code_rec::kAttachment);
    if (int32_t status = LibraryHost().RequestWriteRepoRecord(kCodeWriteDelete, kCodeTable, r)) return status;
    if (textId != 0)
        if (int32_t status = DeleteListNotes(s.frame, textId)) return status;
    if (s.kind != code_kind::kProgram || attachmentKey == 0) return 0;
    FoundHostRecords path = FindHostRecordsByKey(kAttachTable, 0, attachmentKey);
    if (path.status != 0 || path.count() == 0) return path.status;
    if (int32_t status = LibraryHost().RequestWriteRepoRecord(kCodeWriteDelete, kAttachTable, path.record(0))) return status;
    return LibraryHost().RequestWriteRepoRecord(kCodeWriteTableBack, kAttachTable, path.record(0));
}

void DeleteCode(HWND dialog) {
    CodeListsState& s = CodeLists();
    const int32_t key = CodeKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kCodeNothingSelected, 0);
        return;
    }
    const int32_t value = bytes::load_i32(CodeBytes(), code_rec::kValue);
    if (s.kind == code_kind::kLevel || (s.kind == code_kind::kClassification && value >= 1 && value < kFreeCategory)) {
        LibraryHost().RequestShowCatalogError(dialog, kCodeFixed, 0);
        return;
    }
    if (CodeInUse(key)) {
        LibraryHost().RequestShowCatalogError(dialog, kCodeInUse, 0);
        return;
    }
    if (const int32_t scanKind = CodeScanKind(s.kind)) {
        const int32_t process = LibraryHost().RequestScanProcessesForObject(dialog, scanKind, key);
        if (process == kCodeScanCancelled) return;
        if (process != 0) {
            LibraryHost().RequestShowCatalogError(dialog, kCodeUsedInProcess, process);
            return;
        }
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kCodeConfirmDelete, 0) != IDOK) return;
    if (int32_t status = DeleteStoredCode(key)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    FillCodeList(dialog);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    s.savedSinceTree = true;
}

void BrowseProgram(HWND dialog) {
    char path[300] = "*.exe";
    if (LibraryHost().RequestBrowseAttachmentFile(dialog, path, 0) == 0 && path[0] != 0 && std::strcmp(path, "*.exe") != 0)
        SetDlgItemTextA(dialog, codectl::kPath, path);
}

void RunSkillTypes(HWND dialog) {
    const int32_t before = LibraryHost().RequestGetComboSelKey(dialog, codectl::kSkillType);
    CodeListsState saved = CodeLists();
    RunCodeNewDialog(code_kind::kSkillType, dialog, 0);
    CodeLists() = saved;
    FillSkillTypeCombo(dialog);
    if (before > 0) SelectCodeComboByName(dialog, codectl::kSkillType, before);
}

void ShowCodeNotes() {
    CodeListsState& s = CodeLists();
    if (s.notesOff) return;
    const std::string label = HostShortString(kPluralStrings + s.kind);
    // Groups show their notes with the owner context.
    const bool group = s.kind == code_kind::kGroup;
    ShowListNotes(s.frame, label.c_str(), group ? 1 : 0, group);
}

void RunCausesTree(HWND dialog) {
    CodeListsState& s = CodeLists();
    if (s.causesTreeOff) return;
    if (s.savedSinceTree) {
        if (LibraryHost().RequestAskCatalogOkCancel(dialog, kCodeConfirmWrite, 0) != IDOK) return;
        int32_t status = LibraryHost().RequestWriteRepoTable(kCodeTable);
        if (status == 0) status = LibraryHost().RequestSaveOrgTextsTable();
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
        s.savedSinceTree = false;
    }
    CallCausesTree(FieldsModule().instance, dialog, LibraryHost().hostWindow(), 1);
}

void CloseCodeLists(HWND dialog) {
    CodeListsState& s = CodeLists();
    const int32_t tables[] = {kCodeTable};
    if (int32_t status = WriteBackListTables(tables, std::size(tables))) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    EndDialog(dialog, 1);
}

BOOL CodeListsCommand(HWND dialog, int id, int code) {
    CodeListsState& s = CodeLists();
    if (s.frame.notes == 0) return TRUE;
    if (code == EN_CHANGE) {
        if (s.firstEdit) {
            // The first keystroke of a new classification files it under the first free category.
            s.firstEdit = false;
            SendDlgItemMessageA(dialog, codectl::kChoice, CB_SETCURSEL, kFreeCategory, 0);
            FillCodeList(dialog);
        }
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadCode(dialog);
        return TRUE;
    case codectl::kChoice:
        if (code == CBN_SELCHANGE && s.kind == code_kind::kClassification) FillCodeList(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearCodeDetail(dialog);
        EnterCodeAddMode(dialog);
        return TRUE;
    case list_ctl::kNext: NextCode(dialog, false); return TRUE;
    case list_ctl::kBroadcast: NextCode(dialog, true); return TRUE;
    case list_ctl::kOk:
        if (!ValidateAndSaveCode(dialog)) return TRUE;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteCode(dialog); return TRUE;
    case list_ctl::kNotes: ShowCodeNotes(); return TRUE;
    case codectl::kSideButton:
        if (s.kind == code_kind::kProgram) BrowseProgram(dialog);
        if (s.kind == code_kind::kSkill) RunSkillTypes(dialog);
        return TRUE;
    case codectl::kCausesTree: RunCausesTree(dialog); return TRUE;
    case list_ctl::kCancel: CloseCodeLists(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CodeListsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenCodeLists(dialog);
    case WM_PAINT: {
        const int32_t count = CodeLists().kind == code_kind::kSkill ? 8 : 9;
        PaintListDialog(dialog, kCodeFrames, count);
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return CodeListsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunCodeNewDialog(int32_t listKind, HWND owner, int32_t notesOff, int32_t causesTreeOff) {
    CodeLists() = CodeListsState{};
    CodeListsState& s = CodeLists();
    s.kind = listKind;
    s.notesOff = notesOff != 0;
    s.causesTreeOff = causesTreeOff != 0;
    s.frame.table = kCodeTable;
    s.frame.record.assign(code_rec::kBytes, 0);
    s.attachment.assign(code_rec::kAttachmentBytes, 0);
    const bool media = listKind == code_kind::kMedium;
    const char* name = media ? kMediaTemplate : kCodeNewTemplate;
    DialogTemplate tpl{};
    tpl.caption = media ? "Media" : "Code List";
    tpl.cx = 342;
    tpl.cy = 188;
    tpl.items = media ? kMediaItems : kCodeNewItems;
    tpl.count = media ? std::size(kMediaItems) : std::size(kCodeNewItems);
    RegisterDialogTemplate(FieldsModule().instance, name, tpl);
    DialogBoxParamA(FieldsModule().instance, name, owner, CodeListsProc,
                    static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(listKind))));
    ReleaseListDialog(s.frame);
    return 1;
}
