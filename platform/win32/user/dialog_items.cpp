// The dialog item helpers: texts and numbers of controls by id, check boxes and radio groups, messages
// by id, and dialog units.
#include "user/dialog_internal.h"

#include "user/control_internal.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace win32 {

namespace {

// Reads a number the way GetDlgItemInt does; false on anything but blanks, a sign (when signed) and
// digits, or a value out of range.
bool parseDialogInt(const std::string& text, bool isSigned, long long* value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // A minus is taken only in signed mode; a plus sign is refused in both modes.
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    size_t digits = 0;
    unsigned long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // largest value formed is 42949672959 and the 64-bit sum cannot wrap, however long the
        // text is.
        if (v > 0xFFFFFFFFull) return false;
    }
    // No digits refuses an empty text and a lone "-". Stopping before the end refuses "12a" and
    // also "12 ", as blanks are skipped only in front.
    if (digits == 0 || i != text.size()) return false;
    if (isSigned) {
        if (!negative && v > static_cast<unsigned long long>(INT_MAX)) return false;
        // The negative side reaches one further: "-2147483648" passes while "2147483648" fails in
        // signed mode.
        if (negative && v > static_cast<unsigned long long>(INT_MAX) + 1) return false;
        *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    } else {
        *value = static_cast<long long>(v);
    }
    return true;
}

}  // namespace

}  // namespace win32

using namespace win32;

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    // Emptied first, so that a missing control leaves a valid empty string in the buffer.
    if (buffer && size > 0) buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest result, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

// A return of 0 may be a real zero or a failure; translated tells them apart and may be null when
// the caller does not care.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    int length = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The string is cut to the count actually copied, which drops the terminator's place; a
    // leftover zero byte would make the parser refuse the number.
    text.resize(static_cast<size_t>(GetWindowTextA(control, text.data(), length + 1)));
    long long value = 0;
    if (!parseDialogInt(text, isSigned != FALSE, &value)) return 0;
    if (translated) *translated = TRUE;
    // A negative number comes back as its 32-bit pattern: -5 is 4294967291 until the caller casts
    // it to int.
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as an unchecked one.
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

// Goes through the direct children whose ids lie between firstId and lastId, both included,
// wherever they stand in the order. A checkId outside that range clears them all, and FALSE means
// that no child matched.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog)) return FALSE;
    bool any = false;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(c);
        if (id < firstId || id > lastId) continue;
        SendMessageA(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        any = true;
    }
    return any ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

// Converts in place, so a second call on the same rectangle would scale it again. The point (8,
// 16) becomes (14, 30).
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect || !IsWindow(dialog)) return FALSE;
    rect->left = DialogUnitsToPixelsX(rect->left);
    rect->right = DialogUnitsToPixelsX(rect->right);
    rect->top = DialogUnitsToPixelsY(rect->top);
    rect->bottom = DialogUnitsToPixelsY(rect->bottom);
    return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }
