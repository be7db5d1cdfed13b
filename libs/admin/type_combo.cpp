#include "libs/admin/type_combo.h"

#include "libs/admin/usage_search.h"

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

void FillObjectTypes(HWND combo) {
    if (!combo) return;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int32_t type = 0; type < admin_type::Count; ++type) {
        const std::string name = ObjectTypeName(type);
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), type);
    }
}

int32_t SelectedObjectType(HWND combo) {
    if (!combo) return -1;
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    return static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void FreeObjectTypes(HWND combo) {
    if (combo) SendMessageA(combo, CB_RESETCONTENT, 0, 0);
}
