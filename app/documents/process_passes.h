// The pass over every process of the organisation that the data-version upgrade steps make: each
// process in id order is opened for writing without messages, made current, worked on, saved and
// closed. A process that was open before the pass is made current but neither worked on nor saved;
// one that cannot be opened is skipped. The process current before the pass is current after it.
#pragma once

#include <functional>

void ForEachClosedProcess(const std::function<void()>& work);
// Whether such a pass is running: the checks that run with its saves then keep their messages to
// themselves.
bool IsProcessPassRunning();
