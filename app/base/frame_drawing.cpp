// List boxes and combo boxes as wide as their items (the 3-D frame routines are shared drawing
// code).
#include "app/base/frame_drawing.h"

#include "app/store/padded_texts.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>

namespace {

struct ItemListMessages {
    UINT count, length, text;
    size_t bufferBytes;  // items as long as this or longer are not measured
};

// The width, in the control's font, of the widest item as `measured` gives it; -1 without a device
// context (then nothing is set).
int WidestItemExtent(HWND dialog, HWND control, const ItemListMessages& messages, std::string (*measured)(char* text)) {
    HDC dc = GetDC(dialog);
    if (!dc) return -1;
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    const LRESULT count = SendMessageA(control, messages.count, 0, 0);
    int widest = 0;
    std::string text(messages.bufferBytes, '\0');
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageA(control, messages.length, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(messages.bufferBytes)) continue;
        SendMessageA(control, messages.text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        const std::string line = measured(text.data());
        SIZE extent{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        if (extent.cx > widest) widest = extent.cx;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return widest;
}

std::string WithoutOuterBlanks(char* text) {
    const std::string line = text;
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string AsTrimmedName(char* text) {
    const int length = TrimName(text, static_cast<int>(std::strlen(text)));
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace

void SetListBoxExtent(HWND dialog, int32_t listBoxId) {
    HWND list = GetDlgItem(dialog, listBoxId);
    if (!list) return;
    const int widest = WidestItemExtent(dialog, list, {LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, 512}, WithoutOuterBlanks);
    if (widest >= 0) SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

void SetComboDropWidth(HWND dialog, int32_t comboId) {
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo) return;
    const int widest = WidestItemExtent(dialog, combo, {CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, 800}, AsTrimmedName);
    if (widest >= 0) SendMessageA(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
}
