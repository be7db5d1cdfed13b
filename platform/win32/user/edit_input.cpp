// Keyboard and clipboard editing of the "Edit" class: typed characters (with ES_NUMBER, the case
// styles and the limit), Backspace and Delete, caret movement with Shift extending the selection,
// and cut, copy, paste and clear through the clipboard (CF_TEXT). A read-only control only
// moves its caret and copies; a password control never gives its text to the clipboard.
#include "user/edit_internal.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

bool readOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }
bool password(HWND hwnd) { return (StyleOf(hwnd) & ES_PASSWORD) != 0 && !IsMultilineEdit(hwnd); }

// One step left or right over the text, "\r\n" counting as one step.
size_t stepLeft(const std::string& t, size_t pos) {
    if (pos == 0) return 0;
    if (pos >= 2 && t.compare(pos - 2, 2, "\r\n") == 0) return pos - 2;
    return pos - 1;
}
size_t stepRight(const std::string& t, size_t pos) {
    if (pos >= t.size()) return t.size();
    if (t.compare(pos, 2, "\r\n") == 0) return pos + 2;
    return pos + 1;
}

void moveCaret(HWND hwnd, size_t to) {
    EditState* s = EditStateOf(hwnd);
    size_t anchor = ShiftKeyDown() ? s->buffer.anchor() : to;
    s->buffer.setCaret(anchor, to);
    NativeControlChanged(hwnd);
}

// Deletes the selection, or the character before (backward) or after the caret.
void deleteAround(HWND hwnd, bool backward) {
    EditState* s = EditStateOf(hwnd);
    EditBuffer& b = s->buffer;
    if (b.selectionStart() == b.selectionEnd()) {
        size_t c = b.caret();
        size_t other = backward ? stepLeft(b.text(), c) : stepRight(b.text(), c);
        if (other == c) return;
        b.setCaret(c, other);
    }
    EditUserInsert(hwnd, std::string(), false);
}

size_t verticalMove(const EditBuffer& b, bool down) {
    size_t line = b.lineOfOffset(b.caret());
    size_t column = b.caret() - b.lineStart(line);
    if (!down && line == 0) return 0;
    if (down && line + 1 >= b.lineCount()) return b.text().size();
    size_t target = down ? line + 1 : line - 1;
    return b.lineStart(target) + std::min(column, b.lineLength(target));
}

}  // namespace

// ---- Clipboard (CF_TEXT through clipboard.h) ----
void EditCopy(HWND hwnd) {
    EditState* s = EditStateOf(hwnd);
    if (!s || password(hwnd) || s->buffer.selectionStart() == s->buffer.selectionEnd()) return;
    std::string text = s->buffer.selectedText();
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        if (auto* p = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
        }
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
}

void EditCut(HWND hwnd) {
    if (readOnly(hwnd) || password(hwnd)) return;
    EditCopy(hwnd);
    EditClear(hwnd);
}

void EditPaste(HWND hwnd) {
    if (readOnly(hwnd) || !EditStateOf(hwnd) || !OpenClipboard(hwnd)) return;
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
            text.assign(p, strnlen(p, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    // A single-line control takes the first line only.
    if (!IsMultilineEdit(hwnd)) {
        size_t end = text.find_first_of("\r\n");
        if (end != std::string::npos) text.resize(end);
    }
    if (!text.empty()) EditUserInsert(hwnd, text, false);
}
// ---- end of the clipboard calls ----

void EditClear(HWND hwnd) {
    EditState* s = EditStateOf(hwnd);
    if (!s || readOnly(hwnd) || s->buffer.selectionStart() == s->buffer.selectionEnd()) return;
    EditUserInsert(hwnd, std::string(), false);
}

LRESULT EditOnChar(HWND hwnd, char ch) {
    EditState* s = EditStateOf(hwnd);
    if (!s) return 0;
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case 0x03: EditCopy(hwnd); return 0;   // Ctrl+C
    case 0x18: EditCut(hwnd); return 0;    // Ctrl+X
    case 0x16: EditPaste(hwnd); return 0;  // Ctrl+V
    case 0x1A: SendMessageA(hwnd, EM_UNDO, 0, 0); return 0;
    case 0x01:  // Ctrl+A
        s->buffer.select(0, -1);
        NativeControlChanged(hwnd);
        return 0;
    default: break;
    }
    if (readOnly(hwnd)) return 0;
    if (c == '\b') {
        deleteAround(hwnd, true);
        return 0;
    }
    std::string insert;
    if (c == '\r' || c == '\n') {
        if (!IsMultilineEdit(hwnd)) return 0;
        insert = "\r\n";
    } else if (c == '\t') {
        if (!IsMultilineEdit(hwnd)) return 0;
        insert = "\t";
    } else if (c < 0x20 || c == 0x7F) {
        return 0;
    } else {
        if ((StyleOf(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) {
            MessageBeep(0);
            return 0;
        }
        insert = std::string(1, ch);
    }
    EditUserInsert(hwnd, insert, true);
    return 0;
}

LRESULT EditOnImeChar(HWND hwnd, WPARAM ch) {
    if (ch <= 0xFF) return EditOnChar(hwnd, static_cast<char>(ch));
    if (!EditStateOf(hwnd) || readOnly(hwnd)) return 0;
    if (StyleOf(hwnd) & ES_NUMBER) {
        MessageBeep(0);
        return 0;
    }
    const char pair[2] = {static_cast<char>((ch >> 8) & 0xFF), static_cast<char>(ch & 0xFF)};
    EditUserInsert(hwnd, std::string(pair, 2), true);
    return 0;
}

LRESULT EditOnKeyDown(HWND hwnd, int vk) {
    EditState* s = EditStateOf(hwnd);
    if (!s) return 0;
    const EditBuffer& b = s->buffer;
    const std::string& t = b.text();
    bool multi = IsMultilineEdit(hwnd);
    switch (vk) {
    case VK_LEFT: moveCaret(hwnd, stepLeft(t, b.caret())); break;
    case VK_RIGHT: moveCaret(hwnd, stepRight(t, b.caret())); break;
    case VK_HOME:
        moveCaret(hwnd, (!multi || ControlKeyDown()) ? 0 : b.lineStart(b.lineOfOffset(b.caret())));
        break;
    case VK_END:
        if (!multi || ControlKeyDown()) {
            moveCaret(hwnd, t.size());
        } else {
            size_t line = b.lineOfOffset(b.caret());
            moveCaret(hwnd, b.lineStart(line) + b.lineLength(line));
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (multi) moveCaret(hwnd, verticalMove(b, vk == VK_DOWN));
        break;
    case VK_DELETE:
        if (ShiftKeyDown())
            EditCut(hwnd);
        else if (!readOnly(hwnd))
            deleteAround(hwnd, false);
        break;
    case VK_INSERT:
        if (ControlKeyDown())
            EditCopy(hwnd);
        else if (ShiftKeyDown())
            EditPaste(hwnd);
        break;
    default: break;
    }
    return 0;
}

void EditUserChanged(HWND hwnd, const std::string& text, size_t caret) {
    EditState* s = EditStateOf(hwnd);
    if (!s || readOnly(hwnd) || text == s->buffer.text()) {
        NativeControlChanged(hwnd);
        return;
    }
    // The widget changed the text in place: take the new text as one replacement of what differs.
    const std::string& old = s->buffer.text();
    size_t front = 0;
    while (front < old.size() && front < text.size() && old[front] == text[front]) ++front;
    size_t back = 0;
    while (back < old.size() - front && back < text.size() - front &&
           old[old.size() - 1 - back] == text[text.size() - 1 - back])
        ++back;
    std::string inserted = text.substr(front, text.size() - front - back);
    if ((StyleOf(hwnd) & ES_NUMBER) && inserted.find_first_not_of("0123456789") != std::string::npos) {
        MessageBeep(0);
        NativeControlChanged(hwnd);
        return;
    }
    s->buffer.setCaret(front, old.size() - back);
    bool typing = inserted.size() == 1 && old.size() - back == front;
    if (!EditUserInsert(hwnd, inserted, typing)) NativeControlChanged(hwnd);
    if (EditState* after = EditStateOf(hwnd); after && after->buffer.text() == text) {
        after->buffer.setCaret(caret, caret);
        NativeControlChanged(hwnd);
    }
}

void EditUserSelected(HWND hwnd, size_t anchor, size_t caret) {
    if (EditState* s = EditStateOf(hwnd)) s->buffer.setCaret(anchor, caret);
}

}  // namespace win32
