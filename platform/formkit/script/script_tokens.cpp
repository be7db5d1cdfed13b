// The script's tokeniser: one pass over the text, counting lines.
#include "platform/formkit/script/script_tokens.h"

#include "platform/formkit/script/script_dates.h"
#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_values.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace formscript::engine {
namespace {

// Turns script text into tokens in one left-to-right scan. Each branch of the loop recognises one
// kind of input, pushes a token where there is one, moves the index past the input and starts
// over. A running line number and a flag for preceding blanks are stamped on tokens as they are
// pushed. Numbers are tried before operators, because a point or an & can start either.
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A decimal number: Integer or Long while it is whole and fits, else Double.
Value NumberOfDigits(const std::string& digits, bool whole) {
    // No sign ever arrives here, since + and - are operators of their own, so only the upper
    // bounds are tested. 32767 is an Integer, 32768 a Long, 2147483648 a Double, and 3.0 a Double
    // for its point.
    const double n = std::strtod(digits.c_str(), nullptr);
    if (whole && n <= 32767) return Value::Integer(static_cast<int16_t>(n));
    if (whole && n <= 2147483647.0) return Value::Long(static_cast<int32_t>(n));
    return Value::Number(n);
}

}  // namespace

std::vector<Token> Tokenise(const std::string& src) {
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    bool spaced = false;
    const auto push = [&](Tok kind, std::string text, Value value = Value()) {
        out.push_back(Token{kind, std::move(text), std::move(value), line, spaced});
        spaced = false;
    };
    const auto endStatement = [&] {
        // Blank lines, leading ends and runs of ':' add nothing, so a statement end is never first
        // and never doubled.
        if (!out.empty() && out.back().kind != Tok::end_of_statement) push(Tok::end_of_statement, "");
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            // Pushed before the line is counted, so the token carries the line it ends.
            endStatement();
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            spaced = true;
            ++i;
            continue;
        }
        // The line's end is left in place for the branch above, which ends the statement and
        // counts the line.
        if (c == '\'') {
            while (i < src.size() && src[i] != '\n') ++i;
            continue;
        }
        if (c == ':') {
            endStatement();
            ++i;
            continue;
        }
        if (c == '_' && (i + 1 == src.size() || src[i + 1] == '\n' || src[i + 1] == '\r' || src[i + 1] == ' ' || src[i + 1] == '\t')) {
            // A line continuation: the statement goes on at the next line.
            size_t j = i + 1;
            while (j < src.size() && (src[j] == ' ' || src[j] == '\t' || src[j] == '\r')) ++j;
            if (j < src.size() && src[j] != '\n') FailToRead(line, "Expected the end of the line after '_'");
            // The newline is stepped over here and not by its own branch, so it is counted here
            // and ends no statement.
            if (j < src.size()) ++line;
            i = j + 1;
            continue;
        }
        if (c == '"') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= src.size() || src[i] == '\n') FailToRead(line, "Unterminated text: a '\"' is missing");
                if (src[i] == '"') {
                    if (i + 1 < src.size() && src[i + 1] == '"') {
                        text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += src[i++];
            }
            push(Tok::literal, text, Value::Text(text));
            continue;
        }
        if (c == '#') {
            const size_t close = src.find_first_of("#\n", i + 1);
            if (close == std::string::npos || src[close] != '#') FailToRead(line, "Unterminated date: a '#' is missing");
            const std::string text = src.substr(i + 1, close - i - 1);
            double serial = 0;
            if (!ParseDateText(text, &serial)) FailToRead(line, "Not a date: #" + text + "#");
            push(Tok::literal, "#" + text + "#", Value::Date(serial));
            i = close + 1;
            continue;
        }
        // Any run of digits and points is taken whole, so 1.2.3 is reported as one bad number.
        if (Digit(c) || (c == '.' && i + 1 < src.size() && Digit(src[i + 1]))) {
            size_t j = i;
            while (j < src.size() && (Digit(src[j]) || src[j] == '.')) ++j;
            bool whole = true;
            if (j < src.size() && (src[j] == 'e' || src[j] == 'E')) {
                size_t k = j + 1;
                if (k < src.size() && (src[k] == '+' || src[k] == '-')) ++k;
                // An exponent needs a digit; otherwise the e is left to start a name.
                if (k < src.size() && Digit(src[k])) {
                    j = k;
                    while (j < src.size() && Digit(src[j])) ++j;
                    whole = false;
                }
            }
            const std::string digits = src.substr(i, j - i);
            const auto points = std::count(digits.begin(), digits.end(), '.');
            if (points > 1) FailToRead(line, "Bad number '" + digits + "'");
            if (points == 1) whole = false;
            push(Tok::literal, digits, NumberOfDigits(digits, whole));
            i = j;
            continue;
        }
        // An & directly before h or o starts a number, so a concatenation with a name that begins
        // so needs a blank after the &.
        if (c == '&' && i + 1 < src.size() && std::string("hHoO").find(src[i + 1]) != std::string::npos) {
            size_t j = i + 2;
            while (j < src.size() && std::isxdigit(static_cast<unsigned char>(src[j]))) ++j;
            const std::string digits = src.substr(i, j - i);
            double n = 0;
            if (!ParseNumber(digits, &n)) FailToRead(line, "Bad number '" + digits + "'");
            // &HFFFF has four digits and is the Integer -1; &H0FFFF has five and is the Long
            // 65535.
            push(Tok::literal, digits, n >= -32768 && n <= 32767 && j - i - 2 <= 4 ? Value::Integer(static_cast<int16_t>(n)) : Value::Long(static_cast<int32_t>(n)));
            if (j < src.size() && src[j] == '&') ++j;  // the Long type mark
            i = j;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_')) ++j;
            std::string word = src.substr(i, j - i);
            i = j;
            // Only the whole word starts a comment; remark is a name.
            if (SameText(word, "rem")) {
                while (i < src.size() && src[i] != '\n') ++i;
                continue;
            }
            push(Tok::name, word);
            continue;
        }
        // Tried before the single characters, or <= would come out as < and =.
        static const char* const kTwo[] = {"<=", ">=", "<>"};
        bool two = false;
        for (const char* op : kTwo)
            if (src.compare(i, 2, op) == 0) {
                push(Tok::op, op);
                i += 2;
                two = true;
                break;
            }
        if (two) continue;
        if (std::string("+-*/\\^&=<>(),.").find(c) != std::string::npos) {
            push(Tok::op, std::string(1, c));
            ++i;
            continue;
        }
        // Nothing here moves the index, so the loop relies on this call not returning.
        FailToRead(line, std::string("Unexpected character '") + c + "'");
    }
    // Closes a last statement that has no line end.
    endStatement();
    push(Tok::end_of_script, "");
    return out;
}

}  // namespace formscript::engine
