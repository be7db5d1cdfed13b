// The tables library's message box: over the window that has the focus, with an OK button.
#pragma once

#include <string>

void ShowMessage(const std::string& caption, const std::string& text);
