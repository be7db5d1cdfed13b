// The script's text as tokens: numbers, texts and #dates# as the values they stand for, names,
// operators, and the ends of statements (a line's end or ':'; a line continued with " _" goes on).
#pragma once

#include "platform/formkit/form_script.h"

#include <string>
#include <vector>

namespace formscript::engine {

enum class Tok : uint8_t { literal, name, op, end_of_statement, end_of_script };

struct Token {
    Tok kind = Tok::end_of_script;
    std::string text;  // names as written; operators; a literal as written
    Value value;       // a literal's value
    int line = 0;
    bool spaced = false;  // blanks stand before it ("MsgBox .Text" inside a With is no member of MsgBox)
};

// The tokens of a script, ending with end_of_script; a character that starts no token, a text or
// a date without its closing mark, and a number that is none fail with their line.
std::vector<Token> Tokenise(const std::string& source);

}  // namespace formscript::engine
