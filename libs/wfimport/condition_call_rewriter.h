// The function calls of an imported condition (UPPER, LOWER, VALUE, SUBSTR, _State with their
// argument lists) as they are stored: the text is split into calls and arguments and rebuilt; a
// call whose closing parenthesis is missing loses its argument text.
#pragma once

#include <string>
#include <vector>

// Splits at the earliest of the separators (the longer one when two begin at the same place),
// keeping the separators as pieces of their own; nothing is trimmed.
std::vector<std::string> SplitKeepingSeparators(const std::string& text, const std::vector<std::string>& separators);

// Rewrites `text` in place; always 0. The activity names the condition's activity.
int RewriteConditionCall(const std::string& activity, std::string& text);
