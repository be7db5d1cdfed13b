// PATDESC and its procedure. A refused name keeps the dialog open with the focus back in the edit.
#include "app/repository/process_name_dialog.h"

#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_slots.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace pr = records::process_record;

namespace {

constexpr int32_t kEmptyName = 2;
constexpr int32_t kNameUsed = 4;
constexpr int32_t kRepositoryFailure = 0;
constexpr size_t kNameBuffer = kProcessNameMaxBytes + 1;

// The question while the dialog is up (one at a time): the name handed in, the process left out of
// the comparison, and the padded name once one was accepted.
struct NameQuestion {
    std::string given;
    int32_t processId = 0;
    bool named = false;
    char padded[kProcessNameMaxBytes + 1] = {};
};
NameQuestion g_question;

const DialogItem kPatDescItems[] = {
    {.id = kProcessNameLabel, .kind = "Static", .caption = "Process Name"},
    {.id = kProcessNameEdit, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

int32_t NameIndexRequest(int32_t operation) {
    return RunRepoRequest(operation, kProcessListTable, 0, pr::name_index, nullptr).status;
}

// The edit's whole text is selected, so what the user types replaces the name shown.
void FocusEdit(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kProcessNameEdit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
}

void OnPatDescInit(HWND dialog) {
    if (int32_t status = NameIndexRequest(repo_op::IndexField); status != 0) {
        ShowCatalogError(dialog, kRepositoryFailure, status);
        EndDialog(dialog, IDOK);
        return;
    }
    char shown[kNameBuffer] = {};
    std::strncpy(shown, g_question.given.c_str(), kNameBuffer - 1);
    TrimName(shown, static_cast<int>(std::strlen(shown)));
    SendDlgItemMessage(dialog, kProcessNameEdit, EM_LIMITTEXT, kProcessNameTypedChars, 0);
    SetDlgItemText(dialog, kProcessNameEdit, shown);
    const std::string title = std::string(FindStringResource(0, file_string::kProcess)) + " Name";
    SetWindowTextA(dialog, title.c_str());
    FocusEdit(dialog);
}

// Whether a record of the organisation's process list carries the padded name.
bool IsListedName(const char* padded) {
    std::vector<std::vector<uint8_t>> found;
    return FindRecords(kProcessListTable, pr::name_index, padded, found) == repo_status::Ok && !found.empty();
}

// The name given, padded; the dialog closes when it may be kept.
void OnPatDescOk(HWND dialog) {
    char typed[kProcessNameTypedChars + 1] = {};
    GetDlgItemText(dialog, kProcessNameEdit, typed, sizeof typed);
    // The name is checked as typed; only a text of nothing but blanks counts as no name.
    const size_t length = std::strlen(typed);
    if (std::strspn(typed, " ") == length) {
        ShowCatalogError(dialog, kEmptyName, 0);
        FocusEdit(dialog);
        return;
    }
    if (length > static_cast<size_t>(kProcessNameMaxBytes)) {
        ShowProcessNameTooLongBox(dialog);
        FocusEdit(dialog);
        return;
    }
    char padded[kNameBuffer] = {};
    bytes::store_padded(padded, 0, kNameBuffer, typed);
    SetDlgItemText(dialog, kProcessNameEdit, padded);
    if (FindOpenProcessByName(padded, g_question.processId) != 0 || IsListedName(padded)) {
        ShowCatalogError(dialog, kNameUsed, 0);
        FocusEdit(dialog);
        return;
    }
    std::memcpy(g_question.padded, padded, kNameBuffer);
    g_question.named = true;
    EndDialog(dialog, IDOK);
}


INT_PTR CALLBACK PatDescDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnPatDescInit(dialog); return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnPatDescOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

void RegisterProcessNameTemplate() {
    DialogTemplate dialog;
    dialog.caption = "Process Name";
    dialog.cx = 260;
    dialog.items = kPatDescItems;
    dialog.count = std::size(kPatDescItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kProcessNameTemplate, dialog);
}

void EditProcessDescription(HWND owner, char* name, int32_t* result, int32_t processId) {
    int32_t ignored = 0;
    if (!result) result = &ignored;
    *result = 1;
    if (!name) return;
    RegisterProcessNameTemplate();
    const NameQuestion outer = g_question;
    g_question = NameQuestion{};
    g_question.given.assign(name, strnlen(name, kNameBuffer - 1));
    g_question.processId = processId;
    const INT_PTR answer = DialogBoxParam(GetModuleHandle(nullptr), kProcessNameTemplate,
                                          owner ? owner : MainFrameWindow(), PatDescDlgProc, 0);
    // Only OK gives a name: a dialog that was cancelled, or could not be shown, leaves it empty.
    if (answer == IDOK) {
        if (g_question.named) std::memcpy(name, g_question.padded, kNameBuffer);
        *result = 0;
    } else {
        // However the dialog ended without a name, the name index it built goes again.
        if (int32_t status = NameIndexRequest(repo_op::DropIndex); status != 0)
            ShowCatalogError(owner, kRepositoryFailure, status);
        name[0] = '\0';
    }
    g_question = outer;
}
