/*
 * Fills pick lists from component lists and turns the server's save results into one message. Each
 * combo entry carries its component's pointer as item data, and SelectedComponent hands that
 * pointer back, so a component list must outlive the combo entries made from it. ShowServerErrors
 * reads the exchange's last answer, so it belongs directly after the save or edit it reports on.
 */
#include "libs/integration/objara_dialogs.h"

#include "libs/integration/objara_frame.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <memory>
#include <set>

bool FillProjectCombo(HWND combo, CJyComponentList* projects) {
    if (!projects) return false;
    FillComponentCombo(combo, projects);
    return true;
}

void FillComponentCombo(HWND combo, CJyComponentList* components) {
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; components && i < components->GetCount(); ++i) {
        CJyComponent* component = components->GetAt(i);
        // The box answers where it put the entry; a sorting box may choose a place other than i,
        // so the pointer is attached at that index.
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(component->Name.c_str()));
        if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(component));
    }
}

template <class T>
T* SelectedComponent(HWND combo) {
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return nullptr;
    const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<T*>(data);
}
// The template body is visible in this file alone, so another component type needs its own line
// here to link.
template CJyProject* SelectedComponent<CJyProject>(HWND);
template CJyCollaboration* SelectedComponent<CJyCollaboration>(HWND);

CJyProject* SelectedProject(HWND combo) { return SelectedComponent<CJyProject>(combo); }

bool FailedResultsText(CJyComponentList* results, std::string* text) {
    text->clear();
    if (!results) return false;
    for (int32_t i = 0; i < results->GetCount(); ++i) {
        const auto* result = results->At<CJyResult>(i);
        if (result->IsError) *text += result->ErrorText + "\n";
    }
    return !text->empty();
}

// With results "A" (error), "B" (no error) and "C" (error), the box shows "A" and "C" on two lines
// and the answer is 2.
int32_t ShowServerErrors(HWND owner, CJyToolsExchange& exchange) {
    CJyComponentList* results = exchange.GetSaveResults();
    int32_t errors = 0;
    for (int32_t i = 0; results && i < results->GetCount(); ++i) errors += results->At<CJyResult>(i)->IsError ? 1 : 0;
    std::string text;
    if (FailedResultsText(results, &text)) ShowObjaraInfo(owner, text);
    DeleteComponentList(results);
    return errors;
}

std::string ControlText(HWND dialog, int control) {
    char text[512] = "";
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

void RegisterObjaraTemplate(int number, const DialogTemplate& dialog) {
    static std::set<int> registered;
    if (!registered.insert(number).second) return;
    RegisterDialogTemplate(0, MAKEINTRESOURCE(number), dialog);
}
