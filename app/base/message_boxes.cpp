// The program's message boxes: catalogue messages as error, warning and question boxes, a string
// resource as an error box, and plain texts under the error or information caption. Captions are
// the program's strings 11893-11895, loaded with at most 49 characters.
#include "app/base/message_boxes.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

namespace {

// Turns a message number, a string resource or a ready text into a modal MessageBox and, except in
// the two void reports, hands back its result. Catalogue messages are formatted in ShowCatalogBox
// and go on to ShowBox, which loads the caption and opens the box; the other texts reach ShowBox
// without the catalogue. Only the process name box calls MessageBox itself, with a fixed caption.
constexpr int kResourceTextChars = 100;
constexpr char kDataServerError[] = "Data Server Error No: %d";

// The buffer has one place more than maxChars for the terminator that LoadString writes.
// LoadString returns the number of characters copied, or 0 for an id it cannot find, so a missing
// string gives an empty text.
std::string LoadProgramString(UINT id, int maxChars) {
    std::string text(static_cast<size_t>(maxChars) + 1, '\0');
    int n = LoadString(GetModuleHandle(nullptr), id, text.data(), maxChars + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

int ShowBox(HWND owner, const char* text, UINT captionId, UINT style) {
    std::string caption = LoadProgramString(captionId, kCaptionChars);
    return MessageBox(owner, text, caption.c_str(), style);
}

int ShowCatalogBox(HWND owner, int32_t n, int32_t a, UINT captionId, UINT style) {
    // The 0 is no button id, so a caller that compares with IDOK or IDYES takes a suppressed
    // question as not confirmed.
    if (n == kNoMessage) return 0;
    std::string text = FormatCatalogMessage(n, a);
    return ShowBox(owner, text.c_str(), captionId, style);
}

}  // namespace

int ShowCatalogError(HWND owner, int32_t n, int32_t a) {
    return ShowCatalogBox(owner, n, a, caption_string::Error, MB_ICONSTOP);
}

int ShowResourceError(HWND owner, UINT stringId) {
    if (stringId == static_cast<UINT>(kNoMessage)) return 0;
    std::string text = LoadProgramString(stringId, kResourceTextChars);
    return ShowBox(owner, text.c_str(), caption_string::Error, MB_ICONSTOP);
}

int ShowCatalogWarning(HWND owner, int32_t n, int32_t a) {
    return ShowCatalogBox(owner, n, a, caption_string::Warning, MB_ICONWARNING);
}

int AskCatalogOkCancel(HWND owner, int32_t n, int32_t a) {
    return ShowCatalogBox(owner, n, a, caption_string::Warning, MB_ICONQUESTION | MB_OKCANCEL);
}

int AskCatalogYesNoCancel(HWND owner, int32_t n, int32_t a) {
    return ShowCatalogBox(owner, n, a, caption_string::Warning, MB_ICONQUESTION | MB_YESNOCANCEL);
}

int ShowErrorBox(HWND owner, const char* text, int32_t /*notRead*/, UINT style) {
    return ShowBox(owner, text, caption_string::Error, style);
}

int ShowErrorBoxAtFocus(const char* text, int32_t /*notRead*/, UINT style) {
    return ShowBox(GetFocus(), text, caption_string::Error, style);
}

int ShowInfoBox(HWND owner, const char* text, int32_t /*notRead*/, UINT style) {
    return ShowBox(owner, text, caption_string::Info, style);
}

int ShowProcessNameTooLongBox(HWND owner) {
    return MessageBox(owner, "Name should not exceed 235 bytes.", "Velmora Kestrelle Error", MB_OK | MB_ICONERROR);
}

void ShowDataServerError(int32_t status) {
    MessageBeep(MB_ICONWARNING);
    char text[64];
    // The longest result fits: 22 fixed characters, 11 for -2147483648 and the terminator make 34
    // of the 64 bytes.
    wsprintfA(text, kDataServerError, status);
    ShowErrorBoxAtFocus(text, 0, MB_OK | MB_ICONWARNING);
}

void ShowNotAvailable(HWND owner, const char* what) {
    // When no window of that class exists the owner stays null and the box opens without one.
    if (!owner) owner = FindWindowA("OruWClass", nullptr);
    const std::string text = std::string(what ? what : "This function") + " is not available in this version.";
    ShowInfoBox(owner, text.c_str(), 0, MB_OK | MB_ICONINFORMATION);
}
