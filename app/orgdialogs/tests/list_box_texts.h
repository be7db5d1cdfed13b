// The texts of a dialog's list box items, in order: what the list shows.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

inline std::vector<std::string> ListBoxTexts(HWND dialog, int list) {
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = "";
        SendDlgItemMessageA(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}
