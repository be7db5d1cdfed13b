// The libraries' own message boxes. Their captions are the program's words without the trailing
// blank that the main program's string resources carry.
#include "shared/notesxml/library_message_boxes.h"

#include "platform/win32/presenter.h"

namespace {

constexpr char kLibraryErrorCaption[] = "Norvik Velmora Kestrelle Error";
constexpr char kLibraryProgramName[] = "Norvik Velmora Kestrelle";

}  // namespace

int ShowFieldsErrorBox(HWND owner, const char* text, const char*, UINT style) {
    return MessageBoxA(owner, text, kLibraryErrorCaption, style);
}

int ShowFieldsMessage(HWND window, const char* text) { return ShowProgramMessageBox(window, text, MB_OK); }

int ShowProgramMessageBox(HWND window, const char* text, UINT style) {
    return MessageBoxA(window, text, kLibraryProgramName, style);
}
