#include "libs/wfimport/tests/dialog_drivers.h"

#include "libs/objectfields/objectfields.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <utility>

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void ChooseComboNamed(HWND page, int id, const std::string& text) {
    int at = -1;
    const int count = static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && at < 0; ++i) {
        char entry[300] = {};
        SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        if (Trimmed(entry) == text) at = i;
    }
    ASSERT_GE(at, 0) << text << " in " << id << ": " << ItemTextOf(page, id);
    ChooseComboEntry(page, id, at);
}

void RunFieldsDialog(ScriptedPresenter& presenter, HWND frame, HWND host, const char* templateName, int32_t code,
                     int32_t objectId, int32_t kind, std::function<void(HWND)> drive) {
    presenter.onDialog(templateName, [drive = std::move(drive)](HWND dialog) {
        drive(dialog);
        if (IsWindow(dialog) && GetDlgItem(dialog, IDCANCEL)) ClickItem(dialog, IDCANCEL);
        if (IsWindow(dialog)) EndDialog(dialog, IDCANCEL);
    });
    int32_t value = 0, result = 0;
    _Call_fields(frame, host, code, objectId, kind, 0, &value, 0, nullptr, nullptr, &result);
}
