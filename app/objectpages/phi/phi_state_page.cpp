// The phi's state page ("STATEPHI"): the state a phi shape stands for is a choice (table 47) of
// the phi's state decision (table 39, style 1). A typed state becomes a new choice, and the phi
// gets its state decision "Phi State" when it has none. The state is kept as the shape's text key
// and in the links of its outgoing connectors.
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/named_record_checks.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace phi_state_impl {
using namespace process_page_controls;

// Table numbers, record sizes and byte offsets of the two record kinds. In both, the key is at 0
// and the name at 4 in 36 bytes, so a choice's decision key follows at 4 + 36 = 40.
constexpr int32_t kDecisionTable = 39;
constexpr int32_t kChoiceTable = 47;
constexpr int32_t kDecisionSize = 56;
constexpr int32_t kChoiceSize = 78;
constexpr size_t kDecisionOwner = 44;
constexpr size_t kDecisionStyle = 48;
constexpr uint8_t kPhiStateStyle = 1;
constexpr size_t kChoiceDecision = 40;
constexpr size_t kStateNameWidth = 36;

enum : int { kSpStateCombo = 1013, kSpName = 1005, kSpNumber = 1014, kSpAbbreviation = 1012 };

// What the page holds between validation and saving. ValidateState prepares the records and sets
// the two flags; SaveState writes the flagged ones, so a record counts as pending only while its
// flag is true.
struct PhiStatePageState {
    int32_t state = 0;  // the choice key the shape stands for, 0 none
    uint8_t decision[kDecisionSize] = {};
    bool addDecision = false;
    uint8_t choice[kChoiceSize] = {};
    bool addChoice = false;
};
PhiStatePageState& StatePage() {
    static PhiStatePageState state;
    return state;
}
const win32::ResetRegistration kResetPhiStatePage([] { StatePage() = PhiStatePageState{}; });

// The phi's key at offset 4 of the dialog's phi use image, read afresh on each call so that it
// follows what the dialog currently holds; 0 means that no phi is named yet.
int32_t EditedPhiKey() { return bytes::load_i32(ObjectDialogWorkingData().phiUse, 4); }

// The phi's state decision; its key, 0 when it has none.
int32_t FindStateDecision(int32_t phiKey, uint8_t* out) {
    if (phiKey == 0) return 0;
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kDecisionTable, 3, phiKey, found)) return 0;
    for (const auto& d : found) {
        // A phi may own decisions of other styles, so the first one of style 1 is taken. The
        // caller passes null for `out` when it needs just the key.
        if (d[kDecisionStyle] != kPhiStateStyle) continue;
        if (out) std::memcpy(out, d.data(), kDecisionSize);
        return bytes::load_i32(d.data(), 0);
    }
    return 0;
}

void ShowUseHeader(HWND page) {
    const uint8_t* use = ObjectDialogWorkingData().phiUse;
    SetItemText(page, kSpName, bytes::load_trimmed(use, 8, 36));
    SetItemText(page, kSpNumber, bytes::load_text(use, 44, 3));
    SetItemText(page, kSpAbbreviation, bytes::load_trimmed(use, 49, 9));
}

// Rebuilds the combo from the stored choices, each carrying its key as item data, and then selects
// the entry whose key is the page's state. Without a state decision the combo stays empty.
void FillStates(HWND page) {
    auto& s = StatePage();
    SendDlgItemMessageA(page, kSpStateCombo, CB_RESETCONTENT, 0, 0);
    const int32_t decision = FindStateDecision(EditedPhiKey(), nullptr);
    if (decision == 0) return;
    std::vector<std::vector<uint8_t>> choices;
    if (!FindRecordsLocked(kChoiceTable, 2, decision, choices)) return;
    for (const auto& c : choices) AddKeyed(page, kSpStateCombo, bytes::load_trimmed(c.data(), 4, kStateNameWidth), bytes::load_i32(c.data(), 0));
    const LRESULT count = SendDlgItemMessageA(page, kSpStateCombo, CB_GETCOUNT, 0, 0);
    // The entry is searched by its key because the combo's position says nothing about the record.
    // State 0 skips the loop, which leaves nothing selected.
    for (LRESULT i = 0; s.state != 0 && i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, kSpStateCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == s.state) {
            SendDlgItemMessageA(page, kSpStateCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
}

// The state from the combo: the selected one, or a typed name as an existing or new choice of the
// phi's state decision (made when the phi has none).
void ValidateState(HWND page) {
    auto& s = StatePage();
    // Both flags are dropped first, so a record prepared by an earlier validation is not written
    // once the user has picked something else.
    s.addDecision = s.addChoice = false;
    const std::string text = TrimmedText(ItemText(page, kSpStateCombo, 300));
    const LRESULT selected = SendDlgItemMessageA(page, kSpStateCombo, CB_GETCURSEL, 0, 0);
    // A selected entry already carries its choice key, so no record has to be prepared. The text
    // must be filled too: an empty field means no state, even if an entry is still selected.
    if (selected >= 0 && !text.empty()) {
        s.state = static_cast<int32_t>(SendDlgItemMessageA(page, kSpStateCombo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        return;
    }
    s.state = 0;
    const int32_t phiKey = EditedPhiKey();
    if (text.empty() || phiKey == 0) return;
    int32_t decision = FindStateDecision(phiKey, s.decision);
    if (decision == 0) {
        // The new decision is built in memory only, owned by the phi through the key at 44. The
        // name check either prepares it for adding or finds an existing one, and any other answer
        // ends here with state 0.
        std::memset(s.decision, 0, kDecisionSize);
        bytes::store_padded(s.decision, 4, kStateNameWidth, "Phi State");
        s.decision[kDecisionStyle] = kPhiStateStyle;
        bytes::store_i32(s.decision, kDecisionOwner, phiKey);
        const int32_t check = AddNamedRecordTable39(s.decision);
        if (check != name_check::Prepared && check != name_check::Exists) return;
        s.addDecision = check == name_check::Prepared;
        // The record was zeroed above, so the key read here is the one the name check put in. The
        // choice below needs it as its link to the decision.
        decision = bytes::load_i32(s.decision, 0);
    }
    std::memset(s.choice, 0, kChoiceSize);
    bytes::store_padded(s.choice, 4, kStateNameWidth, text);
    bytes::store_i32(s.choice, kChoiceDecision, decision);
    const int32_t check = AddNamedRecordTable47(s.choice);
    if (check != name_check::Prepared && check != name_check::Exists) {
        // A decision prepared a moment ago is of no use without its choice, so it is withdrawn and
        // SaveState adds neither.
        s.addDecision = false;
        return;
    }
    // With an existing choice of that name nothing is added and its key is used; a prepared one is
    // added on saving. Either way the shape's state is the key at offset 0.
    s.addChoice = check == name_check::Prepared;
    s.state = bytes::load_i32(s.choice, 0);
}

// Puts the state on the shape and its outgoing links, then adds the pending records. It returns
// the first failing status, or 0.
int32_t SaveState() {
    auto& s = StatePage();
    const int32_t index = ObjectDialogWorkingData().elementIndex;
    SetElementTextKey(index, s.state);
    if (const int32_t status = UpdateOutgoingLinks(index, s.state)) return status;
    // The decision goes in before the choice that refers to it. Each flag is cleared as soon as
    // its record is written, so a second save after a failure of the choice does not add the
    // decision twice.
    if (s.addDecision) {
        if (const int32_t status = WriteRepoRecordAndTableBack(repo_write::Add, kDecisionTable, s.decision)) return status;
        s.addDecision = false;
    }
    if (s.addChoice) {
        if (const int32_t status = WriteRepoRecordAndTableBack(repo_write::Add, kChoiceTable, s.choice)) return status;
        s.addChoice = false;
    }
    return 0;
}

constexpr DWORD kStateCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;

const DialogItem kPhiStateItems[] = {
    {IDC_STATIC, "Static", "Phi", 0, 7, 8, 30, 10},
    {kSpName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 6, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 8, 14, 10},
    {kSpNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 6, 24, 12},
    {kSpAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 6, 60, 12},
    {IDC_STATIC, "Static", "State", 0, 7, 34, 30, 10},
    {kSpStateCombo, "ComboBox", "", kStateCombo, 40, 32, 200, 120},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace phi_state_impl

INT_PTR PhiStateDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace phi_state_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG:
        // The page state is static and outlives the window, so each opening starts from a blank
        // one and then takes the state key stored at the shape.
        StatePage() = PhiStatePageState{};
        StatePage().state = GetElementTextKey(ObjectDialogWorkingData().elementIndex);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL || id == 402 || id == 407) {
            // The buttons are the dialog's, not the page's, so the host window gets the command
            // and decides about closing and saving.
            SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0);
            return TRUE;
        }
        return FALSE;
    }
    // Header and list are filled on each activation rather than at creation, so they show the phi
    // use as it stands when the user comes to this page.
    case opm::PageActivated:
        ShowUseHeader(page);
        FillStates(page);
        return TRUE;
    case opm::PageValidate:
        ValidateState(page);
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageSave: {
        const int32_t status = SaveState();
        // The error is shown here and the host is answered 1, which tells it that this page did
        // not save.
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing: AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

void RegisterPhiStateTemplate(HINSTANCE instance) {
    using namespace phi_state_impl;
    RegisterObjectPageTemplate(instance, "STATEPHI", kPhiStateItems, std::size(kPhiStateItems));
}
