// Key events as keyboard messages. The key becomes its virtual key (by a table from Qt's keys, the
// shifted signs of a US keyboard taken back to their keys, keys without one as VK_PACKET); lParam
// carries the repeat count, the set-1 scan code, the extended flag (bit 24), Alt (bit 29), the
// previous state (bit 30) and the transition (bit 31). Alt without Ctrl, F10 and Alt itself give
// WM_SYSKEY*. The character Qt produced travels with the key down in the active code page, so
// TranslateMessage makes exactly that WM_CHAR; Ctrl combinations give the control characters the
// system gives. Keys wait in the queue as typed keys do and go to the window that has the focus when
// they are taken, or as WM_SYSKEY* to the active window when none has it.
#include "qt/qt_internal.h"

#include "platform/win32/strings.h"
#include "platform/win32/test_input.h"
#include "user/window_internal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr int kVkPacket = 0xE7;
constexpr int kVkApps = 0x5D;
constexpr int kVkSnapshot = 0x2C;

struct KeyEntry {
    int qt;
    int vk;
};

// Keys whose virtual key is not their own character.
const KeyEntry kKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, kVkSnapshot},    {Qt::Key_Clear, VK_CLEAR},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},           {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},         {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_Shift, VK_SHIFT},       {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},          {Qt::Key_AltGr, VK_MENU},        {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_NumLock, VK_NUMLOCK},   {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Menu, kVkApps},
    {Qt::Key_Help, VK_HELP},         {Qt::Key_Space, VK_SPACE},       {Qt::Key_Cancel, VK_CANCEL},
    // The signs of a US keyboard, shifted or not, on their keys.
    {Qt::Key_Semicolon, 0xBA},       {Qt::Key_Colon, 0xBA},           {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},            {Qt::Key_Comma, 0xBC},           {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},           {Qt::Key_Underscore, 0xBD},      {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},         {Qt::Key_Slash, 0xBF},           {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},       {Qt::Key_AsciiTilde, 0xC0},      {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},       {Qt::Key_Backslash, 0xDC},       {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},    {Qt::Key_BraceRight, 0xDD},      {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},        {Qt::Key_Exclam, '1'},           {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},       {Qt::Key_Dollar, '4'},           {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},      {Qt::Key_Ampersand, '7'},        {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},        {Qt::Key_ParenRight, '0'},
};

const KeyEntry kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// Set-1 scan codes of a US keyboard, by virtual key; extended keys marked.
struct ScanEntry {
    int vk;
    int scan;
    bool extended;
};
const ScanEntry kScans[] = {
    {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false},   {VK_TAB, 0x0F, false},     {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false}, {VK_MENU, 0x38, false},    {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false}, {VK_NUMLOCK, 0x45, false}, {VK_SCROLL, 0x46, false}, {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},       {VK_PRIOR, 0x49, true},  {VK_LEFT, 0x4B, true},     {VK_RIGHT, 0x4D, true},
    {VK_END, 0x4F, true},      {VK_DOWN, 0x50, true},   {VK_NEXT, 0x51, true},     {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},   {VK_MULTIPLY, 0x37, false}, {VK_SUBTRACT, 0x4A, false}, {VK_ADD, 0x4E, false},
    {VK_DECIMAL, 0x53, false}, {VK_DIVIDE, 0x35, true}, {kVkApps, 0x5D, true},     {VK_PAUSE, 0x45, false},
    {0xBA, 0x27, false},       {0xBB, 0x0D, false},     {0xBC, 0x33, false},       {0xBD, 0x0C, false},
    {0xBE, 0x34, false},       {0xBF, 0x35, false},     {0xC0, 0x29, false},       {0xDB, 0x1A, false},
    {0xDC, 0x2B, false},       {0xDD, 0x1B, false},     {0xDE, 0x28, false},
};
// Letters and digits by their rows.
const char kLetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0\0ZXCVBNM";  // from scan 0x10
const BYTE kDigitScans[] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};  // '0'..'9'
const BYTE kNumpadScans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};  // 0..9

// The character the key gives, as the system gives it; -1 for none.
int characterOf(const QKeyEvent& e, int vk, bool ctrl, bool alt) {
    if (ctrl && !alt) {
        // Ctrl alone gives the control characters and nothing else.
        if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
        switch (vk) {
        case 0xDB: return 0x1B;
        case 0xDC: return 0x1C;
        case 0xDD: return 0x1D;
        case VK_RETURN: return 0x0A;
        case VK_BACK: return 0x7F;
        default: return -1;
        }
    }
    if (vk == VK_DELETE) return -1;
    QString text = e.text();
    if (text.isEmpty()) return -1;
    std::string bytes = Utf8ToCodePage(text.toStdString());
    if (bytes.size() != 1) return -1;
    return static_cast<unsigned char>(bytes[0]);
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta;
}

}  // namespace

int win32::VirtualKeyFromQt(int key, bool keypad) {
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
        for (const KeyEntry& k : kKeypad)
            if (k.qt == key) return k.vk;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    for (const KeyEntry& k : kKeys)
        if (k.qt == key) return k.vk;
    return 0;
}

int win32::ScanCodeOfVirtualKey(int vk, bool* extended) {
    *extended = false;
    if (vk >= 'A' && vk <= 'Z') {
        for (size_t i = 0; i < sizeof kLetterRows; ++i)
            if (kLetterRows[i] == vk) return 0x10 + static_cast<int>(i);
    }
    if (vk >= '0' && vk <= '9') return kDigitScans[vk - '0'];
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return kNumpadScans[vk - VK_NUMPAD0];
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    if (vk == VK_F11) return 0x57;
    if (vk == VK_F12) return 0x58;
    for (const ScanEntry& s : kScans)
        if (s.vk == vk) {
            *extended = s.extended;
            return s.scan;
        }
    return 0;
}

void win32::DeliverKeyEvent(HWND hwnd, QKeyEvent* event) {
    // `hwnd` may be gone already (its widget outlives it a moment): the key is still the user's.
    const bool down = event->type() == QEvent::KeyPress;
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    int vk = VirtualKeyFromQt(event->key(), keypad);
    if (!vk) {
        if (event->text().isEmpty()) return;
        vk = kVkPacket;
    }
    const bool altKey = event->key() == Qt::Key_Alt;
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0 || altKey;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // With an ordinary key the toolkit knows which modifiers are held even if their own presses
    // went elsewhere; the key state takes them with the key, so translation and accelerators see them.
    int held = kHeldUnknown;
    if (!isModifierKey(event->key())) {
        held = ((event->modifiers() & Qt::ShiftModifier) ? kHeldShift : 0) | (ctrl ? kHeldControl : 0) |
               ((event->modifiers() & Qt::AltModifier) ? kHeldAlt : 0);
    }

    const bool sys = (alt && !ctrl) || vk == VK_F10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);

    bool extended = false;
    int scan = ScanCodeOfVirtualKey(vk, &extended);
    if (event->nativeScanCode() > 8 && scan == 0) scan = static_cast<int>(event->nativeScanCode() - 8) & 0xFF;
    if (keypad && event->key() == Qt::Key_Enter) extended = true;
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16) | (extended ? (1 << 24) : 0) | (alt ? (1 << 29) : 0);
    if (!down || event->isAutoRepeat()) lParam |= 1 << 30;
    if (!down) lParam |= static_cast<LPARAM>(1u << 31);
    lParam &= 0xFFFFFFFF;

    int ch = down ? characterOf(*event, vk, ctrl, alt) : -1;
    // The toolkit hands keys over as it reads them, which may be long after they were typed (the
    // program busy, a dialog ending, an editor about to open): they go where the keyboard is when
    // the program takes them.
    PostTypeAheadMessage(hwnd, message, static_cast<WPARAM>(vk), lParam, ch, held);
}

BOOL SendKeysForTests(HWND hwnd, LPCSTR text) {
    QWidget* widget = win32::NativeControlWidget(hwnd);
    if (!widget) widget = win32::ClientWidgetOf(hwnd);
    if (!widget || !text) return FALSE;
    const QPointer<QWidget> alive(widget);  // a key may end the window
    for (const char* c = text; *c; ++c) {
        int key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (*c >= 'a' && *c <= 'z') key = Qt::Key_A + (*c - 'a');
        if (*c >= 'A' && *c <= 'Z') {
            key = Qt::Key_A + (*c - 'A');
            modifiers = Qt::ShiftModifier;
        }
        if (*c >= '0' && *c <= '9') key = Qt::Key_0 + (*c - '0');
        if (*c == ' ') key = Qt::Key_Space;
        const QString typed(QChar::fromLatin1(*c));
        QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
        QApplication::sendEvent(widget, &press);
        if (!alive) break;
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
        QApplication::sendEvent(widget, &release);
        if (!alive) break;
    }
    return TRUE;
}
