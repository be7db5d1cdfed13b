// The repository's error box: the message with the program's error caption and the stop icon.
#include "app/store/repo_messages.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

void ShowRepoError(const std::string& text) {
    char caption[50] = {};
    bool found = LoadStringA(0, kErrorCaptionString, caption, sizeof caption) > 0;
    MessageBoxA(0, text.c_str(), found ? caption : nullptr, MB_OK | MB_ICONSTOP);
}
