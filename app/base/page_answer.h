// The answer a page of a tabbed dialog gives its host: the host passes the address of an int in
// lParam (non-zero refuses); a message sent without one gets no answer.
#pragma once

#include "platform/win32/types.h"

inline void AnswerPageHost(LPARAM lParam, int value) {
    if (lParam != 0) *reinterpret_cast<int*>(lParam) = value;
}
