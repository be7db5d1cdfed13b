// The MESS1 (Update / Add / Cancel) and MESS2 (Overwrite / Overwrite All / Skip / Cancel) dialogs of
// ShowCatalogMessageDialog. The dialog parameter carries the message number in its high 16 bits and
// the argument in its low 16 bits; the text control shows the completed catalogue message. The icon
// place is hidden and the system's question-mark icon is drawn where it stands, at every paint.
#include "app/base/message_boxes.h"

#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// Both templates give the text and the icon place these same ids, which lets one dialog procedure
// serve the two of them.
constexpr int kTextId = 286;
constexpr int kIconPlaceId = 1111;
constexpr char kUpdateAddTemplate[] = "MESS1";
constexpr char kOverwriteTemplate[] = "MESS2";

const DialogItem kUpdateAddItems[] = {
    {.id = kIconPlaceId, .kind = "Static", .style = SS_ICON},
    {.id = kTextId,
     .kind = "Static",
     .caption = "Press Update to modify Repository item, Add to create a new Repository item, or Cancel to return"},
    {.id = mess_button::Update, .kind = "Button", .caption = "&Update", .style = BS_DEFPUSHBUTTON},
    {.id = mess_button::Add, .kind = "Button", .caption = "&Add", .style = BS_PUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

const DialogItem kOverwriteItems[] = {
    {.id = kIconPlaceId, .kind = "Static", .style = SS_ICON},
    {.id = kTextId, .kind = "Static", .caption = "File already exist"},
    {.id = mess_button::Overwrite, .kind = "Button", .caption = "&Overwrite", .style = BS_DEFPUSHBUTTON},
    {.id = mess_button::OverwriteAll, .kind = "Button", .caption = "Overwrite &All", .style = BS_PUSHBUTTON},
    {.id = mess_button::Skip, .kind = "Button", .caption = "&Skip", .style = BS_PUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};

// Runs before each dialog is shown, so a template is known by name when DialogBoxParam looks for
// it. The item arrays have static storage and outlive the local DialogTemplate objects that point
// to them.
void RegisterCatalogueTemplates() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    DialogTemplate updateAdd;
    updateAdd.cx = 211;
    updateAdd.cy = 74;
    updateAdd.items = kUpdateAddItems;
    updateAdd.count = std::size(kUpdateAddItems);
    RegisterDialogTemplate(instance, kUpdateAddTemplate, updateAdd);
    DialogTemplate overwrite;
    overwrite.cx = 287;
    overwrite.cy = 90;
    overwrite.items = kOverwriteItems;
    overwrite.count = std::size(kOverwriteItems);
    RegisterDialogTemplate(instance, kOverwriteTemplate, overwrite);
}

// The dialog parameter: the text to show, or null for the template's own.
INT_PTR OnInitDialog(HWND dialog, LPARAM parameter) {
    char caption[kCaptionChars + 1] = {};
    // The size passed counts the terminator, so at most kCaptionChars characters are loaded; if
    // the string is missing, the zeroed buffer gives an empty caption.
    LoadString(GetModuleHandle(nullptr), caption_string::Warning, caption, sizeof caption);
    SetWindowText(dialog, caption);
    // Hidden, the control can't draw over the icon, yet it keeps its window rectangle, which
    // PaintQuestionIcon reads for the position.
    ShowWindow(GetDlgItem(dialog, kIconPlaceId), SW_HIDE);
    // The string belongs to the function that opened the dialog; a null parameter leaves the
    // caption from the item table in place.
    if (const auto* text = reinterpret_cast<const std::string*>(parameter)) SetDlgItemText(dialog, kTextId, text->c_str());
    return TRUE;
}

void PaintQuestionIcon(HWND dialog) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it and the matching EndPaint, Windows
    // would keep sending WM_PAINT.
    HDC dc = BeginPaint(dialog, &ps);
    RECT place{};
    // GetWindowRect answers in screen coordinates, while the paint DC counts from the client
    // area's corner, hence the conversion before drawing.
    GetWindowRect(GetDlgItem(dialog, kIconPlaceId), &place);
    POINT corner{place.left, place.top};
    ScreenToClient(dialog, &corner);
    DrawIcon(dc, corner.x, corner.y, LoadIcon(0, IDI_QUESTION));
    EndPaint(dialog, &ps);
}

INT_PTR OnCatalogueDialogCommand(HWND dialog, WPARAM wParam) {
    // The low word is the control id; the high word holds the notification code.
    switch (LOWORD(wParam)) {
    case IDCANCEL:
    case mess_button::Update:  // also Overwrite
    case mess_button::Add:     // also Skip
    // The whole wParam becomes the dialog's result. For a button click the notification code is
    // BN_CLICKED, which is 0, so the result equals the button id: Cancel gives IDCANCEL, 2.
    case mess_button::OverwriteAll: EndDialog(dialog, static_cast<INT_PTR>(wParam)); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK CatalogueDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // TRUE from the initialisation lets the system put the focus on the first control that can
    // take it.
    case WM_INITDIALOG: return OnInitDialog(dialog, lParam);
    case WM_COMMAND: return OnCatalogueDialogCommand(dialog, wParam);
    // TRUE keeps the default dialog handling away from a message whose painting is already
    // finished.
    case WM_PAINT: PaintQuestionIcon(dialog); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Returns the id of the pressed button, or 0 without showing anything for kNoMessage; -1 comes
// back when the dialog can't be created. `a` matters for kOverwriteMessage alone.
int ShowCatalogMessageDialog(HWND owner, int32_t n, int32_t a) {
    if (n == kNoMessage) return 0;
    RegisterCatalogueTemplates();
    // Message 0 keeps the template's text.
    const std::string text = (n & 0xFFFF) != 0 ? FormatCatalogMessage(n & 0xFFFF, n == kOverwriteMessage ? a & 0xFFFF : 0) : "";
    // Tests the low 16 bits just as the text above does, so an n of 0x10000 passes null and
    // 0x10005 passes the text of message 5. The address stays valid because DialogBoxParam returns
    // only after the dialog has closed.
    const LPARAM parameter = (n & 0xFFFF) != 0 ? reinterpret_cast<LPARAM>(&text) : 0;
    const char* name = n == kOverwriteMessage ? kOverwriteTemplate : kUpdateAddTemplate;
    return static_cast<int>(DialogBoxParam(GetModuleHandle(nullptr), name, owner, CatalogueDialogProc, parameter));
}

int ShowRenameQuestion(HWND owner, const char* kind, const std::string& chosen, const std::string& typed) {
    RegisterCatalogueTemplates();
    // The test for an empty kind must come first, since strchr also finds the terminator and would
    // report a vowel. "element" gives "an element", "process" gives "a process"; a capital vowel
    // gets "a".
    const bool vowel = kind[0] != '\0' && std::strchr("aeiou", kind[0]) != nullptr;
    const std::string text = "The name \"" + typed + "\" differs from the " + kind + " \"" + chosen +
                             "\" chosen before. Update renames \"" + chosen + "\"; Add makes or takes " + (vowel ? "an " : "a ") +
                             kind + " named \"" + typed + "\".";
    return static_cast<int>(
        DialogBoxParam(GetModuleHandle(nullptr), kUpdateAddTemplate, owner, CatalogueDialogProc, reinterpret_cast<LPARAM>(&text)));
}
