// Small control helpers of the process pages: each answers or does nothing when the page lacks the
// control, because the templates of the editing modes leave different controls out.
#pragma once

#include "app/store/padded_texts.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace process_page_controls {

inline HWND Item(HWND page, int id) { return GetDlgItem(page, id); }
// The control's own visibility, whether or not its page is on show yet; false when it is absent.
inline bool ShownControl(HWND page, int id) {
    HWND control = Item(page, id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}
inline bool IsChecked(HWND page, int id) { return Item(page, id) && IsDlgButtonChecked(page, id) == BST_CHECKED; }
inline void SetCheck(HWND page, int id, bool on) {
    if (Item(page, id)) CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}
inline void ShowItem(HWND page, int id, bool show) {
    if (HWND control = Item(page, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}
inline void EnableItem(HWND page, int id, bool on) {
    if (HWND control = Item(page, id)) EnableWindow(control, on ? TRUE : FALSE);
}
inline std::string ItemText(HWND page, int id, int limit) {
    if (!Item(page, id)) return {};
    std::vector<char> text(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextA(page, id, text.data(), limit + 1);
    return text.data();
}
inline void SetItemText(HWND page, int id, const std::string& text) {
    if (Item(page, id)) SetDlgItemTextA(page, id, text.c_str());
}
// A fixed-width text field of a record, without its padding.
inline std::string StoredText(const uint8_t* record, size_t offset, size_t width) {
    return TrimmedText(std::string(reinterpret_cast<const char*>(record + offset),
                                   strnlen(reinterpret_cast<const char*>(record + offset), width)));
}
// A combo entry carrying the record's whole key.
inline void AddKeyed(HWND page, int id, const std::string& name, int32_t key) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendDlgItemMessageA(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), key);
}

}  // namespace process_page_controls
