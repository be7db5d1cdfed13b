// What the user does in a "ComboBox": typing into the edit field (CBN_EDITUPDATE, CBN_EDITCHANGE),
// letters and arrow keys choosing items of a drop-down list, F4 and Alt+arrows opening and closing
// the list, and the choices a native widget reports. A choice sends CBN_SELCHANGE when the selection
// changes and, when it closes the list, CBN_SELENDOK and CBN_CLOSEUP after it.
#include "user/combobox_internal.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <algorithm>

namespace win32 {

namespace {

// The comparison with current comes before ComboSelect, which moves the selection. Choosing the
// selected item again sends no CBN_SELCHANGE. The parent may destroy the control while handling
// that code, so a caller must look the state up again.
void choose(HWND hwnd, int index) {
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    if (!s || !s->items.valid(index)) return;
    bool changed = index != s->current;
    ComboSelect(hwnd, s, index);
    if (changed) NotifyParent(hwnd, CBN_SELCHANGE);
}

// The parent handles CBN_EDITUPDATE before NotifyParent returns and may destroy the control, hence
// the check before the second code.
void notifyEdited(HWND hwnd) {
    NotifyParent(hwnd, CBN_EDITUPDATE);
    if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_EDITCHANGE);
}

// Converts in place and keeps the length, so a text already cut to the limit still fits.
void applyCase(HWND hwnd, std::string& text) {
    DWORD style = StyleOf(hwnd);
    if (text.empty()) return;
    if (style & CBS_UPPERCASE)
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    else if (style & CBS_LOWERCASE)
        CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
}

}  // namespace

LRESULT ComboOnChar(HWND hwnd, char ch) {
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    if (!s) return 0;
    // Unsigned, since a signed char from 0x80 up would be negative and be dropped as a control
    // character.
    auto c = static_cast<unsigned char>(ch);
    if (!ComboHasEdit(hwnd)) {
        if (c < 0x20 || !ComboHasStrings(hwnd)) return 0;
        int found = s->items.find(s->current, std::string(1, ch), false);
        if (found >= 0) choose(hwnd, found);
        return 0;
    }
    EditBuffer& e = s->edit;
    if (c == '\b') {
        if (e.selectionStart() == e.selectionEnd()) {
            if (e.caret() == 0) return 0;
            // With nothing selected, backspace selects the character before the caret (2 to 3 for
            // a caret at 3) so that the replacement below deletes it.
            e.setCaret(e.caret() - 1, e.caret());
        }
        e.replaceSelection(std::string(), true, false);
    } else if (c >= 0x20 && c != 0x7F) {
        // The typed character replaces the selection, so only the rest counts: at a limit of 5, a
        // full field with 2 characters selected keeps 3 and takes the character.
        size_t kept = e.text().size() - (e.selectionEnd() - e.selectionStart());
        if (kept >= s->limit) {
            MessageBeep(0);
            return 0;
        }
        std::string insert(1, ch);
        applyCase(hwnd, insert);
        e.replaceSelection(insert, true, true);
    } else {
        return 0;
    }
    NativeControlChanged(hwnd);
    notifyEdited(hwnd);
    return 0;
}

LRESULT ComboOnKeyDown(HWND hwnd, int vk, bool alt) {
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    if (!s) return 0;
    bool toggles = (vk == VK_F4 && !s->extendedUI) || (alt && (vk == VK_DOWN || vk == VK_UP));
    if (toggles) {
        if (s->dropped)
            ComboClose(hwnd, true);
        else
            ComboOpen(hwnd);
        return 0;
    }
    if (s->extendedUI && !s->dropped && vk == VK_DOWN && ComboKind(hwnd) != CBS_SIMPLE) {
        ComboOpen(hwnd);
        return 0;
    }
    if (s->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        ComboClose(hwnd, vk == VK_RETURN);
        return 0;
    }
    int count = s->items.count();
    // std::clamp below needs an upper bound of at least 0, which an empty list cannot give.
    if (count == 0) return 0;
    int target;
    switch (vk) {
    case VK_UP: target = s->current < 0 ? 0 : s->current - 1; break;
    case VK_DOWN: target = s->current < 0 ? 0 : s->current + 1; break;
    case VK_PRIOR: target = s->current - 8; break;
    case VK_NEXT: target = s->current < 0 ? 7 : s->current + 8; break;
    case VK_HOME:
        if (ComboHasEdit(hwnd)) return 0;
        target = 0;
        break;
    case VK_END:
        if (ComboHasEdit(hwnd)) return 0;
        target = count - 1;
        break;
    default: return 0;
    }
    // With 10 items and 5 selected, Page Down aims at 13 and gets 9; pressed again it stays at 9,
    // and no CBN_SELCHANGE goes out.
    choose(hwnd, std::clamp(target, 0, count - 1));
    return 0;
}

void ComboBoxUserDropDown(HWND hwnd, bool open) {
    if (open)
        ComboOpen(hwnd);
    else
        ComboClose(hwnd, false);
}

void ComboBoxUserChose(HWND hwnd, int index) {
    choose(hwnd, index);
    // Looked up only after choose, whose notification may have destroyed the control or closed the
    // list.
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    if (s && s->dropped) ComboClose(hwnd, true);
}

void ComboBoxUserEdited(HWND hwnd, const std::string& text) {
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    // A widget that reports back the text it was just given causes no notifications.
    if (!s || !ComboHasEdit(hwnd) || text == s->edit.text()) return;
    std::string value = text.substr(0, std::min(text.size(), s->limit));
    applyCase(hwnd, value);
    s->edit.setText(value);
    s->edit.setCaret(value.size(), value.size());
    NativeControlChanged(hwnd);
    notifyEdited(hwnd);
}

}  // namespace win32
