// The "DECISION" dialog of a Decision shape and the entry that opens it or the choice dialog.
#include "app/objectpages/decision/decision_dialogs.h"
#include "app/objectpages/decision/decision_state.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_text.h"
#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_editor.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/element_numbers.h"
#include "app/documents/item_names.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/choice_services.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/task_pages.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace decision_dialog_impl {

using namespace process_page_controls;

constexpr int kDecisionNameCombo = 739;
constexpr int kPhiStateCombo = 1013;
constexpr int kDecisionNameLabel = 1017;
constexpr int kMultipleRadio = 642;
constexpr int kBinaryRadio = 643;
constexpr int kNumberEdit = 1002;
constexpr int kTrueEdit = 223;
constexpr int kFalseEdit = 224;
constexpr int kTrueLabel = 229;
constexpr int kFalseLabel = 230;
constexpr int kTrueName = 4444;
constexpr int kFalseName = 5555;
constexpr int kTrueButton = 1332;
constexpr int kFalseButton = 1030;
constexpr int kTrueText = 101;
constexpr int kFalseText = 102;
constexpr int kTypeCombo = 94;
constexpr int kCountEdit = 222;
constexpr int kStartCombo = 97;
constexpr int kFollowCheck = 1038;
constexpr int kFollowCombo = 92;
constexpr int kFollowLabel = 286;
constexpr int kExitCheck = 1031;
constexpr int kPercentFrame = 132;
constexpr int kTypeFrame = 134;
constexpr int kBasicFrame = 135;
constexpr int kExpressionEnd = 141;
constexpr int kTypeLabel = 110;
constexpr int kCountLabel = 111;
constexpr int kStartLabel = 112;
constexpr int32_t kElements = 15;
constexpr int32_t kDecisions = 39;
constexpr int32_t kNameWidth = 235;
constexpr int32_t kDecisionNameWidth = 35;
constexpr int32_t kComplex = 2;
// Name, decision key and decision element (byte 384).
constexpr int32_t kIndexFields[] = {records::element_record::name_index, records::element_record::definition_index,
                                    records::element_record::related_element_index};

constexpr DWORD kTyped = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogItem kDecisionItems[] = {
    {kDecisionNameLabel, "Static", "Decision", 0, 7, 9, 40, 8},
    {kDecisionNameCombo, "ComboBox", "", kTyped, 50, 7, 145, 100},
    {kPhiStateCombo, "ComboBox", "", kTyped, 50, 7, 145, 100, 0, true},
    {kMultipleRadio, "Button", "Multiple", BS_AUTORADIOBUTTON, 50, 26, 45, 10},
    {kBinaryRadio, "Button", "Binary", BS_AUTORADIOBUTTON, 100, 26, 40, 10},
    {-1, "Static", "RN", 0, 145, 26, 14, 8},
    {kNumberEdit, "Edit", "", kEdit, 162, 24, 33, 12},
    {kFollowCheck, "Button", "Follow", BS_AUTOCHECKBOX | WS_TABSTOP, 50, 43, 45, 10},
    {kExitCheck, "Button", "Exit Condition", BS_AUTOCHECKBOX | WS_TABSTOP, 100, 43, 70, 10},
    {kFollowLabel, "Static", "RN", 0, 176, 43, 14, 8, 0, true},
    {kFollowCombo, "ComboBox", "", kList, 192, 41, 30, 60, 0, true},
    {kPercentFrame, "Button", "Branches", BS_GROUPBOX, 7, 58, 246, 44},
    {kTrueLabel, "Static", "True %", 0, 14, 72, 35, 8},
    {kTrueEdit, "Edit", "", kEdit, 50, 70, 40, 12},
    {kTrueName, "Static", "", 0, 98, 72, 150, 8},
    {kFalseLabel, "Static", "False %", 0, 14, 86, 35, 8},
    {kFalseEdit, "Edit", "", kEdit, 50, 84, 40, 12},
    {kFalseName, "Static", "", 0, 98, 86, 150, 8},
    {kTypeFrame, "Button", "Type", BS_GROUPBOX, 7, 58, 246, 62},
    {kTypeLabel, "Static", "Type", 0, 14, 72, 50, 8},
    {kTypeCombo, "ComboBox", "", kList, 70, 70, 100, 60},
    {kCountLabel, "Static", "Number", 0, 14, 88, 50, 8},
    {kCountEdit, "Edit", "", kEdit, 70, 86, 40, 12},
    {kStartLabel, "Static", "Start Option", 0, 14, 104, 50, 8},
    {kStartCombo, "ComboBox", "", kList, 70, 102, 100, 60},
    {kTrueButton, "Button", "&True Expression", BS_PUSHBUTTON | WS_TABSTOP, 7, 108, 70, 14},
    {kTrueText, "Static", "", SS_LEFTNOWORDWRAP, 82, 111, 171, 8},
    {kFalseButton, "Button", "&False Expression", BS_PUSHBUTTON | WS_TABSTOP, 7, 126, 70, 14},
    {kFalseText, "Static", "", SS_LEFTNOWORDWRAP, 82, 129, 171, 8},
    {kExpressionEnd, "Static", "", 0, 7, 140, 10, 2, 0, true},
    // Last in the tab order, though placed at the top right.
    {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 7, 50, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 203, 24, 50, 14},
};

const int32_t kFramedControls[] = {kPhiStateCombo, kDecisionNameCombo, kNumberEdit, kFollowCombo, kTypeCombo, kStartCombo,
                                   kCountEdit, kTrueEdit, kFalseEdit, 1005, kTrueText, kFalseText};

int32_t Mode() { return OrgValues().editingMode; }
bool WorkflowMode() { return Mode() == 1 || Mode() == 5 || Mode() == 6; }
uint8_t* Element() { return DecisionDialog().element; }
size_t TrueOffset() { return Mode() == 2 ? 474 : 396; }
size_t FalseOffset() { return TrueOffset() + 4; }

int NameComboOf(int32_t style) { return style == 1 ? kPhiStateCombo : kDecisionNameCombo; }

int32_t FocusFail(HWND dialog, int id, int32_t code) {
    if (HWND control = GetDlgItem(dialog, id)) SetFocus(control);
    return code;
}

// The decision's Yes and No choice names beside the percentages.
void ShowBranchNames(HWND dialog) {
    int32_t yes = 0, no = 0;
    GetBinaryChoices(bytes::load_i32(Element(), 8), &yes, &no);
    char name[300] = {};
    GetRepoItemName(47, yes, name, 0);
    SetItemText(dialog, kTrueName, TrimmedText(name));
    name[0] = 0;
    GetRepoItemName(47, no, name, 0);
    SetItemText(dialog, kFalseName, TrimmedText(name));
}

void ShowPercents(HWND dialog, float yes, float no) {
    SetItemText(dialog, kTrueEdit, TypedNumberText(yes));
    SetItemText(dialog, kFalseEdit, TypedNumberText(no));
}

void ApplyVisibility(HWND dialog) {
    const DecisionDialogState& s = DecisionDialog();
    const bool follow = IsChecked(dialog, kFollowCheck);
    const bool branches = s.style == 2 && !follow;
    const bool basic = Mode() == 5;
    for (int id : {kTrueEdit, kFalseEdit, kTrueLabel, kFalseLabel, kTrueName, kFalseName}) ShowItem(dialog, id, branches);
    ShowItem(dialog, kPercentFrame, branches && !basic);
    ShowItem(dialog, kBasicFrame, branches && basic);
    const bool expressions = branches && !basic;
    for (int id : {kTrueButton, kFalseButton, kTrueText, kFalseText}) ShowItem(dialog, id, expressions);
    ShowItem(dialog, kExitCheck, !basic);
    ShowItem(dialog, kExpressionEnd, false);
    const bool type = s.style != 2 && !WorkflowMode();
    for (int id : {kTypeCombo, kTypeLabel, kTypeFrame}) ShowItem(dialog, id, type);
    const bool complex = type && SendDlgItemMessageA(dialog, kTypeCombo, CB_GETCURSEL, 0, 0) == kComplex;
    for (int id : {kStartCombo, kCountEdit, kCountLabel, kStartLabel}) ShowItem(dialog, id, complex);
    FitDialogHeight(dialog, 5, kTypeFrame, expressions ? kExpressionEnd : kTypeFrame);
}

// Number and Start Option only for Complex; choosing Complex with `reset` starts the Number at 2.
void ApplyTypeRule(HWND dialog, bool reset) {
    ApplyVisibility(dialog);
    if (reset && SendDlgItemMessageA(dialog, kTypeCombo, CB_GETCURSEL, 0, 0) == kComplex) {
        SendDlgItemMessageA(dialog, kCountEdit, EM_SETREADONLY, FALSE, 0);
        SetItemText(dialog, kCountEdit, "2");
    }
}

// The other decision elements of the same decision that follow nothing, by occurrence number.
void FillFollowList(HWND dialog) {
    SendDlgItemMessageA(dialog, kFollowCombo, CB_RESETCONTENT, 0, 0);
    const uint8_t* e = Element();
    char* end = nullptr;
    const std::string number = TrimmedText(ItemText(dialog, kNumberEdit, 10));
    const long own = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != 0 || own < 0 || own >= 100) return;
    char ownText[12] = {};
    FormatTwoDigits(static_cast<int32_t>(own), ownText);
    std::vector<std::vector<uint8_t>> same;
    if (!FindRecordsLocked(kElements, 2, bytes::load_i32(e, 8), same)) return;
    for (const auto& r : same) {
        if (r.size() < 667 || r[350] != 8 || r[353] != 0 || bytes::load_i32(r.data(), 4) == bytes::load_i32(e, 4)) continue;
        const std::string text(reinterpret_cast<const char*>(r.data() + 248), 2);
        if (text == std::string(ownText, 2)) continue;
        AddKeyed(dialog, kFollowCombo, text, bytes::load_i32(r.data(), 4));
    }
}

// The values of the decision element that the chosen one follows, in the end.
void ShowFollowedValues(HWND dialog, int32_t followed) {
    std::vector<std::vector<uint8_t>> found;
    const int32_t key = ResolveFollowedDecision(followed);
    if (key == 0 || !FindRecordsLocked(kElements, 1, key, found) || found.empty()) return;
    ShowPercents(dialog, bytes::load_f32(found[0].data(), 263), bytes::load_f32(found[0].data(), 360));
    int32_t yes = 0, no = 0;
    GetBinaryChoices(bytes::load_i32(found[0].data(), 8), &yes, &no);
    char text[1500] = {};
    SetItemText(dialog, kTrueText, GetObjectExpressionText(yes, text) ? text : "");
    text[0] = 0;
    SetItemText(dialog, kFalseText, GetObjectExpressionText(no, text) ? text : "");
}

void ApplyFollowRule(HWND dialog) {
    const bool follow = IsChecked(dialog, kFollowCheck);
    if (follow) FillFollowList(dialog);
    EnableItem(dialog, kTrueEdit, !follow);
    EnableItem(dialog, kFalseEdit, !follow);
    ShowItem(dialog, kFollowLabel, false);
    ShowItem(dialog, kFollowCombo, false);
    ApplyVisibility(dialog);
}

void ApplyStyle(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    ShowItem(dialog, kPhiStateCombo, s.style == 1);
    ShowItem(dialog, kDecisionNameCombo, s.style != 1);
    const int combo = NameComboOf(s.style);
    // The list changes with the style; a name the user typed (not one chosen from the old list) is
    // kept for the new style.
    const bool chosen = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0) != CB_ERR;
    const std::string typed = chosen ? std::string() : ItemText(dialog, combo, 299);
    SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
    s.filling = true;
    if (s.fillers.loadDecisionCombo) s.fillers.loadDecisionCombo(dialog, s.style == 1 ? 1 : 2, s.style);
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (!typed.empty()) SetDlgItemTextA(dialog, combo, typed.c_str());
    s.filling = false;
    SetCheck(dialog, kMultipleRadio, s.style == 0);
    SetCheck(dialog, kBinaryRadio, s.style == 2);
    ApplyTypeRule(dialog, true);
}

// A decision chosen in the name list: its values replace the element's.
void ChooseDecision(HWND dialog, int32_t key) {
    DecisionDialogState& s = DecisionDialog();
    uint8_t* e = Element();
    s.question = -1;
    const int32_t before = bytes::load_i32(e, 8);
    bytes::store_i32(e, 8, key);
    float yes = 0.0f, no = 0.0f;
    FindChoiceByOutcome(key, 1, &yes);
    FindChoiceByOutcome(key, 0, &no);
    bytes::store_f32(e, 263, yes);
    bytes::store_f32(e, 360, no);
    ShowPercents(dialog, yes, no);
    int32_t yesChoice = 0, noChoice = 0;
    GetBinaryChoices(key, &yesChoice, &noChoice);
    char text[1500] = {};
    SetItemText(dialog, kTrueText, "");
    SetItemText(dialog, kFalseText, "");
    if (GetObjectExpressionText(yesChoice, text)) SetItemText(dialog, kTrueText, text);
    text[0] = 0;
    if (GetObjectExpressionText(noChoice, text)) SetItemText(dialog, kFalseText, text);
    e[510] = static_cast<uint8_t>(GetDecisionType(key));
    SendDlgItemMessageA(dialog, kTypeCombo, CB_SETCURSEL, e[510], 0);
    ApplyTypeRule(dialog, true);
    ShowBranchNames(dialog);
    if (key != before) {
        char number[12] = {};
        NextElementNumber(8, key, bytes::load_i32(e, 4), number);
        SetItemText(dialog, kNumberEdit, number);
    }
    if (IsChecked(dialog, kFollowCheck)) FillFollowList(dialog);
    const int combo = NameComboOf(s.style);
    const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
        char selected[300] = {};
        SendDlgItemMessageA(dialog, combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(selected));
        if (TrimmedText(ItemText(dialog, combo, 300)) == TrimmedText(selected)) s.lastSelected = key;
    }
}

// Focus leaving the name list with typed text: an existing decision of the style is chosen.
void TakeTypedDecision(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    const int combo = NameComboOf(s.style);
    const int32_t key = FindTypedComboEntry(dialog, 8, combo, s.style);
    if (key <= 0) return;
    SelectDecisionComboKey(dialog, combo, key);
    ChooseDecision(dialog, key);
}

// The other percentage becomes what is left of 100.
void BalancePercent(HWND dialog, int id) {
    float value = 0.0f;
    if (ReadPercentControl(dialog, id, &value) != 0) return;
    SetItemText(dialog, id, TypedNumberText(value));
    SetItemText(dialog, id == kTrueEdit ? kFalseEdit : kTrueEdit, TypedNumberText(100.0f - value));
}

bool InitDecisionDialog(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    uint8_t* e = Element();
    for (int32_t field : kIndexFields) {
        const int32_t status = RunRepoTableOp(7, kElements, field, 0);
        if (status != 0) {
            ShowCatalogError(dialog, 0, status);
            EndDialog(dialog, IDCANCEL);
            return false;
        }
    }
    for (UINT id = 1160; id <= 1162; ++id)
        SendDlgItemMessageA(dialog, kTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MainString(id).c_str()));
    for (UINT id = 1180; id <= 1181; ++id)
        SendDlgItemMessageA(dialog, kStartCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MainString(id).c_str()));
    SendDlgItemMessageA(dialog, kTypeCombo, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, kStartCombo, CB_SETCURSEL, 0, 0);
    for (int id : {kTrueText, kFalseText, kPercentFrame}) ShowItem(dialog, id, false);
    const std::string label = MainString(910);
    SetItemText(dialog, kDecisionNameLabel, label);
    SetWindowTextA(dialog, (label + " Object").c_str());
    ShowItem(dialog, kBinaryRadio, s.style == 2 || s.style == 10);
    ShowItem(dialog, kMultipleRadio, s.style == 0 || s.style == 10);
    if (s.style == 10) s.style = 2;
    SetCheck(dialog, kFollowCheck, false);
    SetCheck(dialog, kExitCheck, false);
    ApplyFollowRule(dialog);
    SetItemText(dialog, kNumberEdit, "00");
    const int32_t key = bytes::load_i32(e, 4);
    std::vector<std::vector<uint8_t>> found;
    const bool existing = key != 0 && FindRecordsLocked(kElements, 1, key, found) && !found.empty() && found[0].size() >= 667;
    if (existing) {
        std::memcpy(e, found[0].data(), 667);
        s.style = GetDecisionClass(bytes::load_i32(e, 8));
        if (s.style < 0) s.style = bytes::load_i32(e, 259);
        SendDlgItemMessageA(dialog, kTypeCombo, CB_SETCURSEL, e[510], 0);
        SendDlgItemMessageA(dialog, kStartCombo, CB_SETCURSEL, e[512], 0);
        SetCheck(dialog, kFollowCheck, e[353] != 0);
        SetCheck(dialog, kExitCheck, e[458] != 0);
        ShowPercents(dialog, bytes::load_f32(e, 263), bytes::load_f32(e, 360));
        SetItemText(dialog, kNumberEdit, std::string(reinterpret_cast<const char*>(e + 248), strnlen(reinterpret_cast<const char*>(e + 248), 2)));
        s.lastSelected = bytes::load_i32(e, 8);
    }
    ApplyStyle(dialog);
    if (existing) {
        SelectDecisionComboKey(dialog, NameComboOf(s.style), bytes::load_i32(e, 8));
        ApplyFollowRule(dialog);
        char count[100] = {};
        const int32_t number = bytes::load_i32(e, 497);
        FormatTypedValue(1, &number, count, 0);
        SetItemText(dialog, kCountEdit, count);
        const int32_t followed = bytes::load_i32(e, 384);
        if (followed != 0) {
            char text[12] = {};
            if (ReadElementNumberText(followed, text)) {
                SendDlgItemMessageA(dialog, kFollowCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
            }
            ShowFollowedValues(dialog, followed);
        }
        SetItemText(dialog, kTrueText, DecisionExpressionText(e, TrueOffset(), 0));
        SetItemText(dialog, kFalseText, DecisionExpressionText(e, FalseOffset(), 1));
    } else {
        ShowPercents(dialog, 50.0f, 50.0f);
    }
    const int combo = NameComboOf(s.style);
    SendDlgItemMessageA(dialog, combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
    ApplyTypeRule(dialog, false);
    SetFocus(GetDlgItem(dialog, combo));
    if (bytes::load_i32(e, 8) != 0) ShowBranchNames(dialog);
    return true;
}

// Steps 2 to 5 of OK: the decision the element is bound to. 0, a message code, or 400 for a
// declined question (no message).
int32_t ResolveDecisionName(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    DecisionWorkingData& w = DecisionWorking();
    uint8_t* e = Element();
    const int combo = NameComboOf(s.style);
    const std::string typed = TrimmedText(ItemText(dialog, combo, 300));
    const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
    const int32_t selected = DecisionComboSelection(dialog, combo);
    if (at >= 0 && selected != 0) {
        char text[300] = {};
        SendDlgItemMessageA(dialog, combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        if (TrimmedText(text) == typed) {
            bytes::store_i32(e, 8, selected);
            char name[64] = {};
            GetDecisionName(selected, name);
            bytes::store_padded(e, 12, kNameWidth + 1, TrimmedText(name).c_str());
            return 0;
        }
    }
    const int32_t earlier = s.lastSelected;
    bytes::store_i32(e, 8, 0);
    const bool existing = bytes::load_i32(e, 4) != 0;
    std::vector<std::vector<uint8_t>> stored;
    if (existing && FindRecordsLocked(kElements, 1, bytes::load_i32(e, 4), stored) && !stored.empty() &&
        bytes::load_i32(stored[0].data(), 259) != s.style)
        s.question = mess_button::Add;
    std::vector<std::vector<uint8_t>> still;
    if (earlier != 0 && FindRecordsLocked(kDecisions, 0, earlier, still) && !still.empty()) {
        if (s.question == -1)
            s.question = ShowRenameQuestion(dialog, "decision", bytes::load_trimmed(still[0].data(), 4, kDecisionNameWidth + 1), typed);
        if (s.question == IDCANCEL) {
            s.question = -1;
            bytes::store_i32(e, 8, earlier);
            return 400;
        }
        if (s.question == mess_button::Update) w.decisionMode = 2;
    }
    const std::string name = typed.substr(0, kDecisionNameWidth);
    if (name.empty()) return FocusFail(dialog, combo, 19);
    ClearTableRecordBuffer(kDecisions, w.decision);
    bytes::store_padded(w.decision, 4, kDecisionNameWidth + 1, name.c_str());
    w.decision[48] = static_cast<uint8_t>(s.style);
    const int32_t check = AddNamedRecordTable39(w.decision);
    if (check != name_check::Prepared && check != name_check::Exists) return FocusFail(dialog, combo, check);
    if (w.decisionMode == 2) {
        bytes::store_i32(e, 8, check == name_check::Exists ? bytes::load_i32(w.decision, 0) : earlier);
        if (check == name_check::Exists) w.decisionMode = 0;
    } else {
        if (check == name_check::Prepared) w.decisionMode = 1;
        bytes::store_i32(e, 8, bytes::load_i32(w.decision, 0));
    }
    bytes::store_padded(e, 12, kNameWidth + 1, name.c_str());
    return 0;
}

// OK's checks in their order; 0 when the element is ready to store.
int32_t ValidateDecisionDialog(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    uint8_t* e = Element();
    const int combo = NameComboOf(s.style);
    if (TrimmedText(ItemText(dialog, combo, 300)).empty()) return FocusFail(dialog, combo, 19);
    if (const int32_t code = ResolveDecisionName(dialog)) return code;
    std::memcpy(e + 248, "00", 3);
    const std::string number = TrimmedText(ItemText(dialog, kNumberEdit, 10));
    if (!number.empty()) {
        std::vector<char> text(number.begin(), number.end());
        text.push_back(0);
        double value = 0;
        if (ParseNumberField(text.data(), &value, 0) != 0 || value >= 100) return FocusFail(dialog, kNumberEdit, 90);
        FormatTwoDigits(static_cast<int32_t>(value), reinterpret_cast<char*>(e + 248));
    }
    e[350] = 8;
    // Another element of the same name with this number: the next free one, silently.
    std::vector<std::vector<uint8_t>> same;
    {
        RepoTableLock byName(kElements, 3);
        if (byName.failed() || FindRecords(kElements, 3, e + 12, same) != repo_status::Ok) same.clear();
    }
    for (const auto& r : same) {
        if (r.size() < 667 || r[350] != 8 || bytes::load_i32(r.data(), 4) == bytes::load_i32(e, 4)) continue;
        if (std::memcmp(r.data() + 248, e + 248, 2) != 0) continue;
        char next[12] = {};
        NextElementNumber(8, bytes::load_i32(e, 8), bytes::load_i32(e, 4), next);
        std::memcpy(e + 248, next, 3);
        SetItemText(dialog, kNumberEdit, next);
        break;
    }
    e[353] = IsChecked(dialog, kFollowCheck) ? 1 : 0;
    if (IsChecked(dialog, kExitCheck)) {
        if (HasOtherExitCondition(bytes::load_i32(e, 4))) return FocusFail(dialog, kExitCheck, 741);
        e[458] = 1;
    } else {
        e[458] = 0;
    }
    float yes = 0.0f, no = 0.0f;
    if (e[353] == 0) {
        if (const int32_t code = ReadPercentControl(dialog, kTrueEdit, &yes)) return code;
        if (const int32_t code = ReadPercentControl(dialog, kFalseEdit, &no)) return code;
        if (s.style == 2 && std::fabs(static_cast<double>(yes) + no - 100.0) > 0.00001) return FocusFail(dialog, kTrueEdit, 604);
    }
    bytes::store_f32(e, 263, yes);
    bytes::store_f32(e, 360, no);
    bytes::store_i32(e, 259, s.style);
    bytes::store_i32(e, 384, 0);
    if (ShownControl(dialog, kFollowCombo)) {
        const LRESULT at = SendDlgItemMessageA(dialog, kFollowCombo, CB_GETCURSEL, 0, 0);
        if (at < 0) return FocusFail(dialog, kFollowCombo, 20);
        bytes::store_i32(e, 384, DecisionComboSelection(dialog, kFollowCombo));
    }
    e[510] = 0;
    e[512] = 0;
    bytes::store_i32(e, 497, 0);
    if (s.style == 0) {
        const LRESULT type = SendDlgItemMessageA(dialog, kTypeCombo, CB_GETCURSEL, 0, 0);
        e[510] = Mode() == 1 || Mode() == 6 || type < 0 ? 0 : static_cast<uint8_t>(type);
        if (e[510] == kComplex) {
            const LRESULT start = SendDlgItemMessageA(dialog, kStartCombo, CB_GETCURSEL, 0, 0);
            e[512] = start < 0 ? 0 : static_cast<uint8_t>(start);
            const std::string count = TrimmedText(ItemText(dialog, kCountEdit, 20));
            if (count.empty()) return FocusFail(dialog, kCountEdit, 706);
            std::vector<char> text(count.begin(), count.end());
            text.push_back(0);
            double value = 0;
            const bool parsed = ParseNumberField(text.data(), &value, 0) == 0;
            if (parsed && value > 65534) {
                ShowInfoBox(dialog, "Value must be positive integer with maximum limit 65534", 0, MB_ICONERROR);
                return FocusFail(dialog, kCountEdit, 25885);
            }
            if (!parsed || value < 2) return FocusFail(dialog, kCountEdit, 706);
            bytes::store_i32(e, 497, static_cast<int32_t>(value));
        } else if (e[510] == 0) {
            bytes::store_i32(e, 497, 1);
        }
    }
    return 0;
}

// Cancel, and the end of a successful OK.
void CloseDecisionDialog(HWND dialog, INT_PTR result) {
    for (int32_t field : kIndexFields) {
        const int32_t status = RunRepoTableOp(8, kElements, field, 0);
        if (status != 0) ShowCatalogError(dialog, 0, status);
    }
    EndDialog(dialog, result);
}

void AcceptDecisionDialog(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    DecisionWorkingData& w = DecisionWorking();
    SetFocus(GetDlgItem(dialog, IDOK));
    const int32_t code = ValidateDecisionDialog(dialog);
    if (code == 400 || code == 25885) return;
    if (code != 0) {
        ShowCatalogError(dialog, code, 0);
        return;
    }
    const int32_t status = StoreDecisionElement(dialog, Element(), w.decisionMode);
    if (status == 400) return;
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        CloseDecisionDialog(dialog, IDCANCEL);
        return;
    }
    w.decisionMode = 0;
    s.stored = true;
    CloseDecisionDialog(dialog, IDOK);
}

void PaintDecisionFrames(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    DrawPageControlFrames(dc, dialog, kFramedControls, 0, static_cast<int32_t>(std::size(kFramedControls)) - 1, 0);
    EndPaint(dialog, &ps);
}

}  // namespace decision_dialog_impl

DecisionDialogState& DecisionDialog() {
    static DecisionDialogState state;
    return state;
}

namespace {
const win32::ResetRegistration kResetDecisionDialog([] {
    const DecisionComboFillers kept = DecisionDialog().fillers;
    DecisionDialog() = DecisionDialogState{};
    DecisionDialog().fillers = kept;
});
}  // namespace

std::string DecisionElementName(const uint8_t* element) {
    return TrimmedText(std::string(reinterpret_cast<const char*>(element + 12), strnlen(reinterpret_cast<const char*>(element + 12), 235)));
}

int32_t DecisionComboSelection(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

bool SelectDecisionComboKey(HWND dialog, int id, int32_t key) {
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

std::string DecisionExpressionText(const uint8_t* element, size_t offset, int slot) {
    const DecisionWorkingData& w = DecisionWorking();
    char text[1500] = {};
    if (w.edited[slot] || (w.rows[slot] && w.rowCounts[slot] > 0)) {
        if (!w.rows[slot] || w.rowCounts[slot] <= 0) return "";
        const void* rows = GlobalLock(w.rows[slot]);
        const int32_t written = ExpressionToText(-1, text, rows, w.rowCounts[slot]);
        GlobalUnlock(w.rows[slot]);
        return written ? text : "";
    }
    const int32_t id = bytes::load_i32(element, offset);
    return id > 0 && ExpressionToText(id, text, nullptr, 0) ? text : "";
}

bool EditDecisionExpression(HWND dialog, const uint8_t* element, size_t offset, int slot) {
    DecisionWorkingData& w = DecisionWorking();
    const int32_t shape = w.diagramIndex;
    ExpressionEditorRequest request;
    request.owner = dialog;
    HGLOBAL rows = w.rows[slot];
    int32_t count = w.rowCounts[slot];
    request.rows = &rows;
    request.rowCount = &count;
    request.expressionId = bytes::load_i32(element, offset);
    const std::vector<int32_t> upstream = shape >= 0 ? ListPrecedingTasksAll(shape) : std::vector<int32_t>{};
    request.elementKey = upstream.empty() ? 0 : upstream[0];
    request.elementIndex = shape;
    request.outputContainer = upstream.empty() ? 0 : GetElementInputOrOutputField(upstream[0], 1);
    request.structures = ListUpstreamTasks(shape, &request.structureCount);
    RunExpressionEditor(request);
    if (request.structures) GlobalFree(request.structures);
    if (rows == w.rows[slot] && count == w.rowCounts[slot]) return false;
    w.rows[slot] = rows;
    w.rowCounts[slot] = count;
    w.edited[slot] = true;
    return true;
}

INT_PTR CALLBACK DecisionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    using namespace decision_dialog_impl;
    DecisionDialogState& s = DecisionDialog();
    switch (message) {
    case WM_INITDIALOG: InitDecisionDialog(dialog); return FALSE;
    case WM_PAINT: PaintDecisionFrames(dialog); return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kMultipleRadio:
        case kBinaryRadio: {
            const int32_t style = id == kMultipleRadio ? 0 : 2;
            if (code == BN_CLICKED && style != s.style) {
                s.style = style;
                ApplyStyle(dialog);
            }
            return TRUE;
        }
        case kDecisionNameCombo:
        case kPhiStateCombo:
            if (s.filling) return TRUE;
            if (code == CBN_SELCHANGE) {
                const int32_t key = DecisionComboSelection(dialog, id);
                if (key != 0) ChooseDecision(dialog, key);
            } else if (code == CBN_KILLFOCUS && SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0) < 0) {
                TakeTypedDecision(dialog);
            }
            return TRUE;
        case kTrueEdit:
        case kFalseEdit:
            if (code == EN_KILLFOCUS) BalancePercent(dialog, id);
            return TRUE;
        case kTypeCombo:
            if (code == CBN_SELCHANGE) ApplyTypeRule(dialog, true);
            return TRUE;
        case kFollowCheck:
            if (code == BN_CLICKED) ApplyFollowRule(dialog);
            return TRUE;
        case kFollowCombo:
            if (code == CBN_SELCHANGE) ShowFollowedValues(dialog, DecisionComboSelection(dialog, kFollowCombo));
            return TRUE;
        case kTrueButton:
        case kFalseButton: {
            const int slot = id == kTrueButton ? 0 : 1;
            if (EditDecisionExpression(dialog, Element(), slot == 0 ? TrueOffset() : FalseOffset(), slot))
                SetItemText(dialog, slot == 0 ? kTrueText : kFalseText,
                            DecisionExpressionText(Element(), slot == 0 ? TrueOffset() : FalseOffset(), slot));
            return TRUE;
        }
        case IDOK: AcceptDecisionDialog(dialog); return TRUE;
        case IDCANCEL: CloseDecisionDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

void SetDecisionComboFillers(const DecisionComboFillers& fillers) { DecisionDialog().fillers = fillers; }
bool IsDecisionComboFillersInstalled() {
    using namespace decision_dialog_impl;
    return DecisionDialog().fillers.loadDecisionCombo && DecisionDialog().fillers.loadChoiceCombo;
}

void RegisterDecisionDialogTemplates(HINSTANCE instance) {
    using namespace decision_dialog_impl;
    DialogTemplate decision;
    decision.caption = "Decision Object";
    decision.cx = 260;
    decision.cy = 150;
    decision.items = kDecisionItems;
    decision.count = std::size(kDecisionItems);
    RegisterDialogTemplate(instance, "DECISION", decision);
    RegisterDecisionOptionTemplate(instance);
}

int32_t OpenDecisionDialog(HWND owner, int32_t kind, int32_t* elementKey, int32_t styleOrDecisionElement,
                           int32_t diagramIndex) {
    DecisionDialogState& s = DecisionDialog();
    const DecisionComboFillers fillers = s.fillers;
    s = DecisionDialogState{};
    s.fillers = fillers;
    ResetDecisionWorking();
    ClearTableRecordBuffer(15, s.element);
    const int32_t key = elementKey ? *elementKey : 0;
    bytes::store_i32(s.element, 4, key);
    SetViewChangesPending(false);
    DecisionWorking().diagramIndex = diagramIndex;
    RegisterDecisionDialogTemplates(GetModuleHandle(nullptr));
    INT_PTR shown = 0;
    if (kind == 8) {
        if (styleOrDecisionElement != 10 && key != 0 && styleOrDecisionElement != GetElementDecisionFlag(key)) {
            ShowCatalogError(owner, 1193, 0);
            return 0;
        }
        s.style = styleOrDecisionElement;
        shown = DialogBoxParamA(GetModuleHandle(nullptr), "DECISION", owner, DecisionDlgProc, 0);
    } else if (kind == 12) {
        s.decisionKey = GetElementDefinitionKey(styleOrDecisionElement);
        bytes::store_i32(s.element, 384, GetFirstPredecessorId(diagramIndex));
        shown = DialogBoxParamA(GetModuleHandle(nullptr), "DECISIONOPTION", owner, DecisionOptionDlgProc, 0);
    } else {
        return 0;
    }
    if (shown == -1) MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    if (s.stored && elementKey) *elementKey = bytes::load_i32(s.element, 4);
    ResetDecisionWorking();
    return 0;
}
