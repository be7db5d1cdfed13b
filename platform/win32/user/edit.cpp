// The "Edit" class: single- and multi-line edit controls. The text, selection, limit, modified flag
// and undo step live in the control; WM_SETTEXT replaces the text (single-line controls then send
// EN_UPDATE and EN_CHANGE, multi-line ones send nothing), and what the user types, pastes or the
// program inserts with EM_REPLACESEL is cut to the limit and reported with EN_UPDATE and EN_CHANGE.
#include "user/edit_internal.h"

#include "platform/win32/dialog.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>

namespace win32 {

void ApplyEditCase(HWND hwnd, std::string& text) {
    DWORD style = StyleOf(hwnd);
    if (text.empty()) return;
    if (style & ES_UPPERCASE)
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    else if (style & ES_LOWERCASE)
        CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
}

void NotifyEditChanged(HWND hwnd) {
    NotifyParent(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

bool EditUserInsert(HWND hwnd, std::string text, bool typing) {
    EditState* s = EditStateOf(hwnd);
    if (!s) return false;
    ApplyEditCase(hwnd, text);
    EditBuffer& b = s->buffer;
    size_t kept = b.text().size() - (b.selectionEnd() - b.selectionStart());
    size_t room = s->limit > kept ? s->limit - kept : 0;
    bool cut = text.size() > room;
    if (cut) text.resize(room);
    if (cut) NotifyParent(hwnd, EN_MAXTEXT);
    s = EditStateOf(hwnd);
    if (!s) return false;
    if (text.empty() && s->buffer.selectionStart() == s->buffer.selectionEnd()) return false;
    s->buffer.replaceSelection(text, true, typing);
    s->modified = true;
    NativeControlChanged(hwnd);
    NotifyEditChanged(hwnd);
    return true;
}

namespace {

long signedArg(uintptr_t v) { return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

LRESULT onSetText(HWND hwnd, LPARAM lParam) {
    EditState* s = EditStateOf(hwnd);
    std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    ApplyEditCase(hwnd, text);
    s->buffer.setText(text);
    s->modified = false;
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    NativeControlChanged(hwnd);
    if (!IsMultilineEdit(hwnd)) NotifyEditChanged(hwnd);
    return TRUE;
}

LRESULT onGetSel(EditState* s, WPARAM wParam, LPARAM lParam) {
    auto start = static_cast<DWORD>(s->buffer.selectionStart());
    auto end = static_cast<DWORD>(s->buffer.selectionEnd());
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
    if (start > 0xFFFF || end > 0xFFFF) return -1;
    return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
}

// The line arithmetic; a single-line control is one line whatever its text holds.
size_t lineCount(HWND hwnd, const EditState* s) { return IsMultilineEdit(hwnd) ? s->buffer.lineCount() : 1; }
size_t lineStart(HWND hwnd, const EditState* s, size_t line) {
    if (!IsMultilineEdit(hwnd)) return line == 0 ? 0 : std::string::npos;
    return s->buffer.lineStart(line);
}
size_t lineLength(HWND hwnd, const EditState* s, size_t line) {
    if (!IsMultilineEdit(hwnd)) return line == 0 ? s->buffer.text().size() : 0;
    return s->buffer.lineLength(line);
}
size_t lineOf(HWND hwnd, const EditState* s, size_t offset) {
    return IsMultilineEdit(hwnd) ? s->buffer.lineOfOffset(offset) : 0;
}

LRESULT onLineLength(HWND hwnd, EditState* s, WPARAM wParam) {
    const EditBuffer& b = s->buffer;
    long index = signedArg(wParam);
    if (index == -1) {
        // The characters not selected on the lines the selection touches.
        size_t first = lineOf(hwnd, s, b.selectionStart());
        size_t last = lineOf(hwnd, s, b.selectionEnd());
        size_t before = b.selectionStart() - lineStart(hwnd, s, first);
        size_t after = lineStart(hwnd, s, last) + lineLength(hwnd, s, last) - b.selectionEnd();
        return static_cast<LRESULT>(before + after);
    }
    if (index < 0 || static_cast<size_t>(index) > b.text().size()) return 0;
    return static_cast<LRESULT>(lineLength(hwnd, s, lineOf(hwnd, s, static_cast<size_t>(index))));
}

LRESULT onGetLine(HWND hwnd, EditState* s, WPARAM wParam, LPARAM lParam) {
    auto* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer) return 0;
    WORD room;
    std::memcpy(&room, buffer, sizeof room);
    size_t line = IsMultilineEdit(hwnd) ? static_cast<size_t>(wParam) : 0;
    if (line >= lineCount(hwnd, s)) return 0;
    std::string text = IsMultilineEdit(hwnd) ? s->buffer.line(line) : s->buffer.text();
    size_t n = std::min<size_t>(text.size(), room);
    std::memcpy(buffer, text.data(), n);
    // The copy carries no terminator; a terminator fits only when the buffer has room to spare.
    if (n < room) buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT onReplaceSel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    EditUserInsert(hwnd, text, false);
    if (EditState* s = EditStateOf(hwnd); s && !wParam) s->buffer.dropUndo();
    return 0;
}

void setStyleBit(HWND hwnd, DWORD bit, bool on) {
    DWORD style = StyleOf(hwnd);
    DWORD wanted = on ? (style | bit) : (style & ~bit);
    if (wanted != style) SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    NativeControlChanged(hwnd);
}

LRESULT editDialogCode(HWND hwnd, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!IsMultilineEdit(hwnd)) return code;
    // A multi-line control takes every key except Tab, Escape and, without ES_WANTRETURN, Enter.
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN) {
        int vk = static_cast<int>(msg->wParam);
        if (vk == VK_TAB || vk == VK_ESCAPE) return code;
        if (vk == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)) return code;
    }
    return code | DLGC_WANTALLKEYS;
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        auto* s = new EditState;
        AttachControlState(hwnd, s);
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        std::string text = cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "";
        ApplyEditCase(hwnd, text);
        s->buffer.setText(text);
        DefWindowProcA(hwnd, message, wParam, lParam);
        return TRUE;
    }
    EditState* s = EditStateOf(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    EditBuffer& b = s->buffer;
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_SETTEXT: return onSetText(hwnd, lParam);
    case WM_GETTEXT: return CopyTextToBuffer(b.text(), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(b.text().size());
    case WM_GETDLGCODE: return editDialogCode(hwnd, lParam);
    case EM_GETSEL: return onGetSel(s, wParam, lParam);
    case EM_SETSEL:
        b.select(signedArg(wParam), static_cast<long>(static_cast<int32_t>(lParam)));
        NativeControlChanged(hwnd);
        return 0;
    case EM_REPLACESEL: return onReplaceSel(hwnd, wParam, lParam);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(lineCount(hwnd, s));
    case EM_LINEINDEX: {
        long line = signedArg(wParam);
        size_t which = line == -1 ? lineOf(hwnd, s, b.caret()) : static_cast<size_t>(line);
        if (line < -1) return -1;
        size_t start = lineStart(hwnd, s, which);
        return start == std::string::npos ? -1 : static_cast<LRESULT>(start);
    }
    case EM_LINELENGTH: return onLineLength(hwnd, s, wParam);
    case EM_LINEFROMCHAR: {
        long index = signedArg(wParam);
        size_t offset = index == -1 ? b.selectionStart() : std::min(static_cast<size_t>(std::max(0L, index)), b.text().size());
        return static_cast<LRESULT>(lineOf(hwnd, s, offset));
    }
    case EM_GETLINE: return onGetLine(hwnd, s, wParam, lParam);
    case EM_LIMITTEXT: {
        size_t limit = static_cast<size_t>(static_cast<uint32_t>(wParam));
        if (limit == 0) limit = IsMultilineEdit(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu;
        s->limit = limit;
        NativeControlChanged(hwnd);
        return 0;
    }
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: setStyleBit(hwnd, ES_READONLY, wParam != 0); return TRUE;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_CANUNDO: return b.canUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        if (!b.undo()) return FALSE;
        s->modified = true;
        NativeControlChanged(hwnd);
        NotifyEditChanged(hwnd);
        return TRUE;
    case EM_EMPTYUNDOBUFFER: b.dropUndo(); return 0;
    case EM_SETPASSWORDCHAR:
        if (wParam) s->passwordChar = static_cast<char>(wParam);
        setStyleBit(hwnd, ES_PASSWORD, wParam != 0);
        return 0;
    case EM_GETPASSWORDCHAR: return (StyleOf(hwnd) & ES_PASSWORD) ? static_cast<unsigned char>(s->passwordChar) : 0;
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_SCROLLCARET:
    case EM_LINESCROLL:
    case EM_SETTABSTOPS:
    case EM_FMTLINES: return TRUE;
    case EM_SETMARGINS:
        if (wParam & 1) s->leftMargin = LOWORD(static_cast<uintptr_t>(lParam));
        if (wParam & 2) s->rightMargin = HIWORD(static_cast<uintptr_t>(lParam));
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(static_cast<WORD>(s->leftMargin), static_cast<WORD>(s->rightMargin));
    case EM_GETRECT:
        if (lParam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
        return 0;
    case WM_CUT: EditCut(hwnd); return 0;
    case WM_COPY: EditCopy(hwnd); return 0;
    case WM_PASTE: EditPaste(hwnd); return 0;
    case WM_CLEAR: EditClear(hwnd); return 0;
    case WM_CHAR: return EditOnChar(hwnd, static_cast<char>(wParam));
    case WM_IME_CHAR: return EditOnImeChar(hwnd, wParam);
    case WM_KEYDOWN: return EditOnKeyDown(hwnd, static_cast<int>(wParam));
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        NativeControlChanged(hwnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC EditProcedure() { return editProc; }

}  // namespace win32
