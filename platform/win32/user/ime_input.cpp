// Input-method composition as window messages. One composition is open at a time, in the window the
// input method writes to; the result string lives only while its WM_IME_COMPOSITION is handled, so
// DefWindowProc hands out exactly what that message committed.
#include "user/window_internal.h"

#include "platform/win32/dbcs.h"
#include "platform/win32/test_reset.h"

namespace {

struct ImeState {
    HWND composing = 0;
    std::string composition;
    std::string result;
};

ImeState& imeState() {
    static ImeState state;
    return state;
}

const win32::ResetRegistration kResetIme([] { imeState() = ImeState{}; }, win32::ResetOrder::Windows);

// The character of the text at `at` (a double-byte one with its lead byte in bits 8..15) and its
// length in bytes; a lead byte without its trail byte stands alone.
WPARAM imeCharacterAt(const std::string& text, size_t at, size_t* length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (IsDBCSLeadByte(lead) && at + 1 < text.size()) {
        *length = 2;
        return (static_cast<WPARAM>(lead) << 8) | static_cast<unsigned char>(text[at + 1]);
    }
    *length = 1;
    return lead;
}

WPARAM lastImeCharacter(const std::string& text) {
    WPARAM last = 0;
    for (size_t at = 0, length = 0; at < text.size(); at += length) last = imeCharacterAt(text, at, &length);
    return last;
}

void endComposition(HWND hwnd) {
    ImeState& s = imeState();
    s.composing = 0;
    s.composition.clear();
    s.result.clear();
    if (IsWindow(hwnd)) SendMessageA(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
}

}  // namespace

void win32::ComposeInWindow(HWND hwnd, const std::string& composition, const std::string& result) {
    ImeState& s = imeState();
    if (s.composing && s.composing != hwnd) {
        // The focus moved while composing: the old window's composition is dropped, as cancelled.
        HWND old = s.composing;
        s.composition.clear();
        s.result.clear();
        if (IsWindow(old)) SendMessageA(old, WM_IME_COMPOSITION, 0, 0);
        endComposition(old);
    }
    if (!IsWindow(hwnd)) return;
    if (!s.composing) {
        if (composition.empty() && result.empty()) return;
        s.composing = hwnd;
        SendMessageA(hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
        if (s.composing != hwnd || !IsWindow(hwnd)) return;
    }
    s.composition = composition;
    s.result = result;
    LPARAM changed = 0;
    WPARAM latest = 0;
    if (!composition.empty()) {
        changed |= GCS_COMPSTR;
        latest = lastImeCharacter(composition);
    }
    if (!result.empty()) {
        changed |= GCS_RESULTSTR;
        latest = lastImeCharacter(result);
    }
    SendMessageA(hwnd, WM_IME_COMPOSITION, latest, changed);
    if (s.composing != hwnd) return;  // ended from inside the message
    s.result.clear();
    if (composition.empty()) endComposition(hwnd);
}

LRESULT win32::DefaultImeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IME_CHAR) {
        if (wParam > 0xFF) SendMessageA(hwnd, WM_CHAR, (wParam >> 8) & 0xFF, lParam);
        SendMessageA(hwnd, WM_CHAR, wParam & 0xFF, lParam);
        return 0;
    }
    if (message != WM_IME_COMPOSITION || !(lParam & GCS_RESULTSTR)) return 0;
    ImeState& s = imeState();
    if (s.composing != hwnd) return 0;
    // A copy: a window may start another composition while taking these characters.
    const std::string result = s.result;
    for (size_t at = 0, length = 0; at < result.size() && IsWindow(hwnd); at += length) {
        const WPARAM ch = imeCharacterAt(result, at, &length);
        SendMessageA(hwnd, length == 2 ? WM_IME_CHAR : WM_CHAR, ch, 1);
    }
    return 0;
}
