// The answer a page of a tabbed dialog gives its host: the host passes the address of an int in
// lParam (non-zero refuses); a message sent without one gets no answer.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/window.h"

inline void AnswerPageHost(LPARAM lParam, int value) {
    if (lParam != 0) *reinterpret_cast<int*>(lParam) = value;
}

// The host's side: sends a protocol message with the address of such an int; true when the page
// refused. A missing page refuses nothing.
inline bool PageRefused(HWND page, UINT message, WPARAM wParam) {
    if (!page) return false;
    int refuse = 0;
    SendMessageA(page, message, wParam, reinterpret_cast<LPARAM>(&refuse));
    return refuse != 0;
}
