// The "DECISIONOPTION" dialog of a Choice shape: the choice of its decision that the branch takes,
// with the branch's percentage, condition and Finish or None flag.
#include "app/objectpages/decision/decision_dialogs.h"
#include "app/objectpages/decision/decision_state.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/calc/expression_services.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/choice_services.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/task_pages.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace decision_option_impl {

using namespace process_page_controls;

// Runs one modal dialog over the shared 667-byte element in DecisionDialog(). InitOptionDialog
// loads the stored element, if it has a key, and fills the controls. Picking or typing a choice
// goes through ChooseChoice, which changes the element's choice key and the shown percentage. OK
// runs ValidateOptionDialog, which moves the controls into the element and prepares a choice
// record with a mode in DecisionWorking(). After that the element is stored first and the choice
// record second. The table operation 7 made at the start is answered by operation 8 in
// CloseOptionDialog, so every way out has to pass through there.
constexpr int kChoiceCombo = 1013;
constexpr int kChoiceLabel = 1017;
constexpr int kPercentEdit = 223;
constexpr int kPercentLabel = 229;
constexpr int kExpressionButton = 1332;
constexpr int kExpressionText = 101;
constexpr int kFinishCheck = 1038;
constexpr int kNoneCheck = 1037;
constexpr int kFollowedFrame = 134;
constexpr int kFollowEnd = 131;
constexpr int kBasicEnd = 132;
constexpr int32_t kElementTable = 15;
constexpr int32_t kChoiceTable = 47;
constexpr int32_t kByDecisionElement = records::element_record::related_element_index;  // byte 384
constexpr int32_t kChoiceNameWidth = 35;

// An editable drop-down: the user may type a name that is not in the list, and
// ValidateOptionDialog then turns it into a new or renamed choice.
constexpr DWORD kTypedChoice = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

// The two empty statics kFollowEnd and kBasicEnd only mark heights for FitDialogHeight. The first,
// at y 42, lies between the percentage row (24 + 12 = 36) and the check boxes at 43; the second,
// at y 56, lies between the check boxes (43 + 10 = 53) and the expression row at 60. Moving a row
// means moving its mark too.
const DialogItem kOptionItems[] = {
    {kChoiceLabel, "Static", "Choice", 0, 7, 9, 40, 8},
    {kChoiceCombo, "ComboBox", "", kTypedChoice, 50, 7, 145, 100},
    {kFollowedFrame, "Button", "", BS_GROUPBOX, 4, 20, 194, 20, 0, true},
    {kPercentLabel, "Static", "Percent %", 0, 7, 26, 40, 8},
    {kPercentEdit, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 24, 40, 12},
    {kFinishCheck, "Button", "Finish", BS_AUTOCHECKBOX | WS_TABSTOP, 50, 43, 50, 10},
    {kNoneCheck, "Button", "None", BS_AUTOCHECKBOX | WS_TABSTOP, 105, 43, 50, 10},
    {kFollowEnd, "Static", "", 0, 7, 42, 10, 2, 0, true},
    {kBasicEnd, "Static", "", 0, 7, 56, 10, 2, 0, true},
    {kExpressionButton, "Button", "&Expression", BS_PUSHBUTTON | WS_TABSTOP, 7, 60, 60, 14},
    {kExpressionText, "Static", "", SS_LEFTNOWORDWRAP, 72, 63, 181, 8},
    // Last in the tab order, though placed at the top right.
    {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 7, 50, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 203, 24, 50, 14},
};

const int32_t kOptionFramed[] = {kChoiceCombo, kPercentEdit, 102};

// Editing mode 5 hides the expression row, the group frame and the Finish and None checks.
bool Basic() { return OrgValues().editingMode == 5; }
uint8_t* Choice() { return DecisionDialog().element; }
// The element holds its expression id at byte 474 in editing mode 2 and at byte 396 in the other
// modes, so reading, editing and showing the expression must all use this offset.
size_t ExpressionOffset() { return OrgValues().editingMode == 2 ? 474 : 396; }

// Hands the code straight back, so that a check can set the focus and return its refusal in one
// statement.
int32_t FailAt(HWND dialog, int id, int32_t code) {
    if (HWND control = GetDlgItem(dialog, id)) SetFocus(control);
    return code;
}

// The decision element the choice hangs on, read; empty when it cannot be.
std::vector<uint8_t> OwningDecisionElement() {
    // Byte 384 of the choice element holds the key of the decision element. Records shorter than
    // 667 bytes count as not found, because callers read bytes 353 and 510 of the result without a
    // check of their own.
    std::vector<std::vector<uint8_t>> found;
    const int32_t key = bytes::load_i32(Choice(), 384);
    if (key == 0 || !FindRecordsLocked(kElementTable, 1, key, found) || found.empty() || found[0].size() < 667) return {};
    return found[0];
}

// Byte 353 of the decision element tells whether it follows another. The record is read again on
// each call, and a decision element that cannot be read counts as not following.
bool FollowsAnother() {
    const std::vector<uint8_t> owner = OwningDecisionElement();
    return !owner.empty() && owner[353] != 0;
}

// The percentage of another choice element of the choice under the decision element; false when
// there is none.
bool TwinPercent(int32_t decisionElement, int32_t choiceKey, int32_t leaveOut, float* percent) {
    // Walks the elements filed under the decision element and takes the first one of kind 12 with
    // the same choice key. `leaveOut` is the key of the element being edited, so that it does not
    // find its own old percentage. `percent` is untouched when the result is false.
    std::vector<std::vector<uint8_t>> under;
    if (!FindRecordsLocked(kElementTable, kByDecisionElement, decisionElement, under)) return false;
    for (const auto& r : under) {
        if (r.size() < 667 || r[350] != 12 || bytes::load_i32(r.data(), 8) != choiceKey ||
            bytes::load_i32(r.data(), 4) == leaveOut)
            continue;
        *percent = bytes::load_f32(r.data(), 263);
        return true;
    }
    return false;
}

// Under a decision element that follows another, the edit shows the same choice's percentage
// under the one that is followed in the end, and cannot be changed.
void ShowFollowedPercent(HWND dialog) {
    // Call this only after FollowsAnother() has returned true: that proves the owner record is
    // there, and byte 384 is read from it here without another check. The percentage stays empty
    // when nothing is followed in the end or the followed decision has no element for this choice.
    const int32_t followed = ResolveFollowedDecision(bytes::load_i32(OwningDecisionElement().data(), 384));
    float percent = 0.0f;
    if (followed != 0 && TwinPercent(followed, bytes::load_i32(Choice(), 8), 0, &percent))
        SetItemText(dialog, kPercentEdit, TypedNumberText(percent));
    else
        SetItemText(dialog, kPercentEdit, "");
    EnableItem(dialog, kPercentEdit, false);
}

// Works out all visibility again from the owner and the editing mode, so it can be called after
// any change. Following takes precedence over editing mode 5 when the height is chosen; when
// neither applies, the dialog keeps its height.
void ApplyOptionVisibility(HWND dialog) {
    const bool follows = FollowsAnother();
    ShowItem(dialog, kPercentEdit, true);
    ShowItem(dialog, kPercentLabel, true);
    EnableItem(dialog, kPercentEdit, !follows);
    ShowItem(dialog, kExpressionButton, !follows && !Basic());
    ShowItem(dialog, kExpressionText, !follows && !Basic());
    ShowItem(dialog, kFollowedFrame, follows && !Basic());
    ShowItem(dialog, kFollowEnd, false);
    ShowItem(dialog, kBasicEnd, false);
    if (follows) FitDialogHeight(dialog, 0, kFollowEnd, 0);
    else if (Basic()) FitDialogHeight(dialog, 0, kBasicEnd, 0);
}

// Makes `key` the element's choice and shows the percentage that goes with it. It is reached both
// from a list selection and from a typed name that matched an entry.
void ChooseChoice(HWND dialog, int32_t key) {
    DecisionDialogState& s = DecisionDialog();
    uint8_t* e = Choice();
    // An Update or Add answer belongs to the name it was given for, so a new choice makes the
    // question open again.
    s.question = -1;
    bytes::store_i32(e, 8, key);
    float percent = 0.0f;
    // Another shape of the same choice under this decision element decides the percentage; only
    // without one is the choice's own percentage asked for. If a sibling shape has 30, the edit
    // shows 30 even when the choice record says 50.
    if (!TwinPercent(bytes::load_i32(e, 384), key, bytes::load_i32(e, 4), &percent)) GetChoicePercent(key, &percent);
    if (FollowsAnother()) ShowFollowedPercent(dialog);
    else SetItemText(dialog, kPercentEdit, TypedNumberText(percent));
    ApplyOptionVisibility(dialog);
    const LRESULT at = SendDlgItemMessageA(dialog, kChoiceCombo, CB_GETCURSEL, 0, 0);
    // The choice becomes the one offered for renaming only when the edit text agrees with the
    // selected entry, both trimmed.
    if (at >= 0) {
        char selected[300] = {};
        SendDlgItemMessageA(dialog, kChoiceCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(selected));
        if (TrimmedText(ItemText(dialog, kChoiceCombo, 300)) == TrimmedText(selected)) s.lastSelected = key;
    }
}

// A key of 0 or less means that no entry fits the typed name; the text is then left alone for OK
// to deal with. The entry is selected before ChooseChoice, which reads the current selection.
void TakeTypedChoice(HWND dialog) {
    const int32_t key = FindTypedComboEntry(dialog, 12, kChoiceCombo, DecisionDialog().decisionKey);
    if (key <= 0) return;
    SelectDecisionComboKey(dialog, kChoiceCombo, key);
    ChooseChoice(dialog, key);
}

void InitOptionDialog(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    uint8_t* e = Choice();
    if (const int32_t status = RunRepoTableOp(7, kElementTable, kByDecisionElement, 0)) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    s.question = -1;
    char label[64] = {};
    LoadStringA(GetModuleHandle(nullptr), 911, label, sizeof label);
    SetItemText(dialog, kChoiceLabel, label);
    SetWindowTextA(dialog, (std::string(label) + " Object").c_str());
    // Byte 510 of the decision element picks the check box: 1 shows None, 2 shows Finish, and
    // other values or a missing owner show neither. This also matters at OK, where a hidden check
    // is stored as 0.
    const std::vector<uint8_t> owner = OwningDecisionElement();
    const int32_t type = owner.empty() ? 0 : owner[510];
    ShowItem(dialog, kNoneCheck, type == 1 && !Basic());
    ShowItem(dialog, kFinishCheck, type == 2 && !Basic());
    SetItemText(dialog, kFinishCheck, [] {
        char text[64] = {};
        LoadStringA(GetModuleHandle(nullptr), 1173, text, sizeof text);
        return std::string(text);
    }());
    SetItemText(dialog, kNoneCheck, [] {
        char text[64] = {};
        LoadStringA(GetModuleHandle(nullptr), 1174, text, sizeof text);
        return std::string(text);
    }());
    SetCheck(dialog, kFinishCheck, false);
    // Emptying and filling the combo can send notifications. While this flag is set the dialog
    // procedure ignores those of the combo, so that ChooseChoice cannot overwrite the element
    // before it is loaded.
    s.filling = true;
    SendDlgItemMessageA(dialog, kChoiceCombo, CB_RESETCONTENT, 0, 0);
    if (s.fillers.loadChoiceCombo) s.fillers.loadChoiceCombo(dialog, s.decisionKey);
    SendDlgItemMessageA(dialog, kChoiceCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    s.filling = false;
    const int32_t key = bytes::load_i32(e, 4);
    std::vector<std::vector<uint8_t>> found;
    const bool existing = key != 0 && FindRecordsLocked(kElementTable, 1, key, found) && !found.empty() && found[0].size() >= 667;
    if (existing) {
        // The caller's decision element outlives the copy of the stored record, since the shape
        // may now hang on another one. If the caller passed 0, the stored key stays.
        const int32_t decisionElement = bytes::load_i32(e, 384);
        std::memcpy(e, found[0].data(), 667);
        if (decisionElement != 0) bytes::store_i32(e, 384, decisionElement);
        SelectDecisionComboKey(dialog, kChoiceCombo, bytes::load_i32(e, 8));
        SetItemText(dialog, kPercentEdit, TypedNumberText(bytes::load_f32(e, 263)));
        char text[1500] = {};
        // Shows the expression text of the choice at first. The element's own expression, when it
        // has one, replaces it at the end of this method.
        SetItemText(dialog, kExpressionText, GetObjectExpressionText(bytes::load_i32(e, 8), text) ? text : "");
        s.lastSelected = bytes::load_i32(e, 8);
        SetCheck(dialog, kNoneCheck, e[513] != 0);
        SetCheck(dialog, kFinishCheck, e[511] == 3);
    }
    // Has to come after the stored percentage was put into the edit, because the followed
    // percentage replaces it.
    if (FollowsAnother()) ShowFollowedPercent(dialog);
    ApplyOptionVisibility(dialog);
    SetFocus(GetDlgItem(dialog, kChoiceCombo));
    SendDlgItemMessageA(dialog, kChoiceCombo, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
    if (existing) {
        const std::string own = DecisionExpressionText(e, ExpressionOffset(), 0);
        if (!own.empty()) SetItemText(dialog, kExpressionText, own);
    }
}

// OK's checks in their order; 0 when the element is ready to store, 400 for a declined question.
int32_t ValidateOptionDialog(HWND dialog) {
    // Writes into the element as it goes, so a refused attempt leaves it partly changed; the next
    // OK sets the same fields again. The choice is settled first, then the percentage, and then
    // the link to the decision element and the flags.
    DecisionDialogState& s = DecisionDialog();
    DecisionWorkingData& w = DecisionWorking();
    uint8_t* e = Choice();
    const std::string typed = TrimmedText(ItemText(dialog, kChoiceCombo, 300));
    if (typed.empty()) return FailAt(dialog, kChoiceCombo, 19);
    const LRESULT at = SendDlgItemMessageA(dialog, kChoiceCombo, CB_GETCURSEL, 0, 0);
    const int32_t selected = DecisionComboSelection(dialog, kChoiceCombo);
    bool taken = false;
    // An entry counts as picked only while the edit still shows its text. If the user picks "Yes"
    // and then types "Yes, later", the code below treats it as a typed name.
    if (at >= 0 && selected != 0) {
        char text[300] = {};
        SendDlgItemMessageA(dialog, kChoiceCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        if (TrimmedText(text) == typed) {
            bytes::store_i32(e, 8, selected);
            char name[64] = {};
            GetChoiceName(selected, name);
            bytes::store_padded(e, 12, 236, TrimmedText(name).c_str());
            // The element's own key is passed along with the diagram and the choice; a result of 1
            // refuses the choice with message 593.
            if (HasDuplicateChoice(w.diagramIndex, selected, bytes::load_i32(e, 4)) == 1) return FailAt(dialog, kChoiceCombo, 593);
            taken = true;
        }
    }
    if (!taken) {
        const int32_t earlier = s.lastSelected;
        bytes::store_i32(e, 8, 0);
        std::vector<std::vector<uint8_t>> still;
        // Renaming is offered only while the earlier choice is still in table 47; otherwise the
        // typed name goes straight to the name check.
        if (earlier != 0 && FindRecordsLocked(kChoiceTable, 0, earlier, still) && !still.empty()) {
            // The answer is kept in the shared state, so that an OK refused by a later check does
            // not ask again.
            if (s.question == -1)
                s.question = ShowRenameQuestion(dialog, "choice", bytes::load_trimmed(still[0].data(), 4, kChoiceNameWidth + 1), typed);
            // Cancel forgets the answer and puts the earlier choice back into the element, so the
            // next OK can ask again.
            if (s.question == IDCANCEL) {
                s.question = -1;
                bytes::store_i32(e, 8, earlier);
                return 400;
            }
            if (s.question == mess_button::Update) w.choiceMode = 2;
        }
        // The choice record has 35 bytes for the name, so a typed name of 40 bytes keeps its first
        // 35.
        const std::string name = typed.substr(0, kChoiceNameWidth);
        if (name.empty()) return FailAt(dialog, kChoiceCombo, 19);
        ClearTableRecordBuffer(kChoiceTable, w.choice);
        bytes::store_padded(w.choice, 4, kChoiceNameWidth + 1, name.c_str());
        bytes::store_i32(w.choice, 40, s.decisionKey);
        w.choice[49] = 2;
        const int32_t check = AddNamedRecordTable47(w.choice);
        if (check != name_check::Prepared && check != name_check::Exists) return FailAt(dialog, kChoiceCombo, check);
        // With Update, a name that is already taken makes the element use that existing choice,
        // and mode 0 prevents the earlier one from being renamed to the same name. With a free
        // name the element keeps the earlier key, and StoreChoiceRecord renames that record.
        if (w.choiceMode == 2) {
            bytes::store_i32(e, 8, check == name_check::Exists ? bytes::load_i32(w.choice, 0) : earlier);
            if (check == name_check::Exists) w.choiceMode = 0;
        } else {
            if (check == name_check::Prepared) w.choiceMode = 1;
            bytes::store_i32(e, 8, bytes::load_i32(w.choice, 0));
        }
        bytes::store_padded(e, 12, 236, name.c_str());
    }
    float percent = 0.0f;
    // The edit is disabled when the decision element follows another. The percentage shown is then
    // not this element's own, and 0 is stored instead.
    if (IsWindowEnabled(GetDlgItem(dialog, kPercentEdit))) {
        if (const int32_t code = ReadPercentControl(dialog, kPercentEdit, &percent)) return code;
    }
    bytes::store_f32(e, 263, percent);
    bytes::store_f32(w.choice, 45, percent);
    const int32_t decisionElement = GetFirstPredecessorId(w.diagramIndex);
    if (decisionElement != 0) bytes::store_i32(e, 384, decisionElement);
    char number[12] = {};
    if (ReadElementNumberText(bytes::load_i32(e, 384), number)) std::memcpy(e + 248, number, 3);
    e[350] = 12;
    bytes::store_i32(e, 259, s.decisionKey);
    // Only a shown and ticked box counts. With an owner of type 1 Finish is hidden, so byte 511
    // becomes 0 whatever state the hidden box has.
    e[511] = ShownControl(dialog, kFinishCheck) && IsChecked(dialog, kFinishCheck) ? 3 : 0;
    e[513] = ShownControl(dialog, kNoneCheck) && IsChecked(dialog, kNoneCheck) ? 1 : 0;
    return 0;
}

// The prepared choice record after its element: added (mode 1) or the earlier choice renamed
// (mode 2), then table 47 written back; 0 or the failed status.
int32_t StoreChoiceRecord() {
    // The lock is held for the whole method, and mode 0 writes nothing.
    DecisionWorkingData& w = DecisionWorking();
    const uint8_t* e = Choice();
    RepoTableLock choices(kChoiceTable, 0);
    if (w.choiceMode == 1) {
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kChoiceTable, w.choice)) return status;
    } else if (w.choiceMode == 2) {
        // The record is read again and only its name is replaced: the prepared buffer was cleared
        // and holds few fields, so writing that one would lose the rest. The 35 name bytes come
        // from byte 12 of the element, and byte 39 of the record ends them.
        int32_t key = bytes::load_i32(e, 8);
        std::vector<uint8_t> choice;
        if (const int32_t status = FindFirstRecord(kChoiceTable, 0, &key, choice)) return status;
        std::memcpy(choice.data() + 4, e + 12, kChoiceNameWidth);
        choice[4 + kChoiceNameWidth] = 0;
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kChoiceTable, choice.data())) return status;
        HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
        NotifyDefinitionChanged(9, key);
        SetCursor(previous);
    } else {
        return 0;
    }
    return RunRepoRequest(repo_op::WriteBack, kChoiceTable, 0, 0, nullptr).status;
}

// A failing table operation is shown, but the dialog ends all the same.
void CloseOptionDialog(HWND dialog, INT_PTR result) {
    if (const int32_t status = RunRepoTableOp(8, kElementTable, kByDecisionElement, 0)) ShowCatalogError(dialog, 0, status);
    EndDialog(dialog, result);
}

void AcceptOptionDialog(HWND dialog) {
    DecisionDialogState& s = DecisionDialog();
    DecisionWorkingData& w = DecisionWorking();
    const int32_t code = ValidateOptionDialog(dialog);
    if (code == 400) return;
    if (code != 0) {
        ShowCatalogError(dialog, code, 0);
        return;
    }
    if (const int32_t status = StoreChoiceElement(Choice(), 0)) {
        ShowCatalogError(dialog, 0, status);
        CloseOptionDialog(dialog, IDCANCEL);
        return;
    }
    // Set as soon as the element is stored, since the repository has changed even if the choice
    // record fails next. It stays set when the user then leaves with Cancel.
    s.stored = true;
    // A choice record that cannot be written is said, not passed over: the element stands.
    if (const int32_t status = StoreChoiceRecord()) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    // The mode lives in shared working data, so it is cleared to keep a later store from writing
    // this choice again.
    w.choiceMode = 0;
    CloseOptionDialog(dialog, IDOK);
}

void PaintOptionFrames(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    DrawPageControlFrames(dc, dialog, kOptionFramed, 0, static_cast<int32_t>(std::size(kOptionFramed)) - 1, 0);
    EndPaint(dialog, &ps);
}

}  // namespace decision_option_impl

INT_PTR CALLBACK DecisionOptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    using namespace decision_option_impl;
    DecisionDialogState& s = DecisionDialog();
    switch (message) {
    // FALSE keeps the focus that InitOptionDialog has put on the combo; with TRUE, Windows would
    // set its own default.
    case WM_INITDIALOG: InitOptionDialog(dialog); return FALSE;
    case WM_PAINT: PaintOptionFrames(dialog); return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kChoiceCombo:
            if (s.filling) return TRUE;
            if (code == CBN_SELCHANGE) {
                const int32_t key = DecisionComboSelection(dialog, kChoiceCombo);
                if (key != 0) ChooseChoice(dialog, key);
            } else if (code == CBN_KILLFOCUS && SendDlgItemMessageA(dialog, kChoiceCombo, CB_GETCURSEL, 0, 0) < 0) {
                TakeTypedChoice(dialog);
            }
            return TRUE;
        case kExpressionButton:
            // Text is refreshed only when the editor returned rows; otherwise the old text stays.
            if (EditDecisionExpression(dialog, Choice(), ExpressionOffset(), 0))
                SetItemText(dialog, kExpressionText, DecisionExpressionText(Choice(), ExpressionOffset(), 0));
            return TRUE;
        case IDOK: AcceptOptionDialog(dialog); return TRUE;
        case IDCANCEL: CloseOptionDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

void RegisterDecisionOptionTemplate(HINSTANCE instance) {
    using namespace decision_option_impl;
    DialogTemplate option;
    option.caption = "Choice Object";
    // The full height of 80 holds the expression row, which ends at 60 + 14 = 74;
    // ApplyOptionVisibility fits the height again for the smaller layouts.
    option.cx = 260;
    option.cy = 80;
    option.items = kOptionItems;
    option.count = std::size(kOptionItems);
    RegisterDialogTemplate(instance, "DECISIONOPTION", option);
}
