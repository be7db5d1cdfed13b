#include "libs/simtables/table_messages.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

void ShowMessage(const std::string& caption, const std::string& text) {
    MessageBoxA(GetFocus(), text.c_str(), caption.c_str(), MB_OK);
}
