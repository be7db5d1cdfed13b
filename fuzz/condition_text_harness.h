// The harness of the condition language (the parser behind the condition editor): the input is a
// condition text, parsed against the data fields of an open organisation (numbers, a text, a truth
// value, an array and a structure with a member). Every result is one of the parser's codes, the
// rows it hands over lie inside their block, and a condition it accepts renders as a text that
// parses again into the same rows. Seeds are conditions the program renders from rows it parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Adds the data fields to the open organisation and builds the field list the parser reads.
void SetUpConditionFields();
// The parser's result code (0 for a valid condition); a broken property aborts. Needs the fields.
int RunConditionTextInput(const uint8_t* data, size_t size);
// Named condition texts, each the rendering of rows the parser built. Needs the fields.
std::vector<std::pair<std::string, std::string>> ConditionTextSeeds();
