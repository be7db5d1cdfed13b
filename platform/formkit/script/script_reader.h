// Reading a script: its text into a program of procedures and top-level statements (the reader),
// then every name bound to where it lives (the binder). Both fail with the line and what is wrong.
#pragma once

#include "platform/formkit/script/script_tree.h"

#include <string>

namespace formscript::engine {

void ReadProgram(const std::string& text, Program& program);
void BindProgram(Program& program);

}  // namespace formscript::engine
