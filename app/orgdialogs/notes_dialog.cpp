// The "NOTES" dialog over the notes text of an object record or of a process: the text is edited
// in one multi-line field; "&OK" puts it back (into the record's text block, or as the process's
// notes), "&Cancel" leaves everything as it was.
#include "app/orgdialogs/org_services.h"

#include "app/documents/process_files.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace on = object_notes;

namespace {

constexpr const char* kNotesTemplate = "NOTES";
constexpr int kTextEdit = 101;

struct NotesEdit {
    std::string text;
};

void RegisterNotesTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kTextEdit, "Edit", nullptr, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, -1, -1, 260, 120},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Notes";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kNotesTemplate, dialog);
    registered = true;
}

INT_PTR NotesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, kTextEdit, reinterpret_cast<NotesEdit*>(lParam)->text.c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* edit = reinterpret_cast<NotesEdit*>(GetWindowLongPtrA(dialog, DWLP_USER));
            const int length = GetWindowTextLengthA(GetDlgItem(dialog, kTextEdit));
            std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
            GetDlgItemTextA(dialog, kTextEdit, buffer.data(), length + 1);
            edit->text = buffer.data();
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

bool RunNotes(HWND owner, std::string& text) {
    RegisterNotesTemplate();
    NotesEdit edit{text};
    if (DialogBoxParamA(0, kNotesTemplate, owner, NotesProc, reinterpret_cast<LPARAM>(&edit)) != IDOK) return false;
    text = edit.text;
    return true;
}

HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (auto* p = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    return block;
}

int32_t EditRecordNotes(HWND owner, uint8_t* record) {
    if (!record) return IDCANCEL;
    if (!bytes::load_u32(record, on::kTextHandle)) LoadObjectNotes(record);
    HGLOBAL current = bytes::load_u32(record, on::kTextHandle);
    std::string text;
    if (auto* p = current ? static_cast<const char*>(GlobalLock(current)) : nullptr) {
        text.assign(p, strnlen(p, GlobalSize(current)));
        GlobalUnlock(current);
    }
    if (!RunNotes(owner, text)) return IDCANCEL;
    HGLOBAL edited = TextBlock(text);
    if (!edited) return IDCANCEL;
    if (current) GlobalFree(current);
    bytes::store_u32(record, on::kTextHandle, edited);
    bytes::store_i32(record, on::kTextLength, static_cast<int32_t>(text.size()));
    return IDOK;
}

}  // namespace

int32_t ShowNotesDialog(HWND owner, uint8_t* record) { return EditRecordNotes(owner, record); }

int32_t ShowNotesDialogPlain(HWND owner, uint8_t* record) { return EditRecordNotes(owner, record); }

int32_t EditProcessNotes(HWND owner, int32_t processId) {
    int32_t length = 0;
    HGLOBAL notes = CopyProcessNotesText(processId, &length);
    if (!notes) return IDCANCEL;
    std::string text;
    if (auto* p = static_cast<const char*>(GlobalLock(notes))) {
        text.assign(p, strnlen(p, static_cast<size_t>(length)));
        GlobalUnlock(notes);
    }
    GlobalFree(notes);
    if (!RunNotes(owner, text)) return IDCANCEL;
    HGLOBAL edited = TextBlock(text);
    if (!edited) return IDCANCEL;
    SetProcessNotesText(processId, edited, static_cast<int32_t>(text.size()));
    GlobalFree(edited);
    return IDOK;
}
