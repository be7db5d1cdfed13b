// The language's built-in functions, found by name once when a script is read and called by their
// index while it runs. Each category lives in a file of its own (text, conversions and tests,
// dates, the form's dialogs and clock); this is their common shape.
#pragma once

#include "platform/formkit/form_script.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace formscript::engine {

// One call of a built-in function: its arguments, already worked out, and where it stands.
struct BuiltinCall {
    std::vector<Value>& args;
    int line;
    Host& host;
    const char* name;  // as the language writes it ("InStrRev")
    // An argument out of the function's range: "Invalid procedure call or argument: 'Mid'".
    [[noreturn]] void Invalid() const;
    bool Has(size_t i) const { return i < args.size(); }
};

using BuiltinFunction = Value (*)(BuiltinCall&);

struct Builtin {
    const char* key;   // lower case
    const char* name;  // as written
    uint8_t least, most;
    BuiltinFunction run;
};

std::span<const Builtin> TextBuiltins();
std::span<const Builtin> ConversionBuiltins();
std::span<const Builtin> DateBuiltins();
std::span<const Builtin> HostBuiltins();

// The index of the built-in function of that lower-case name, -1 when there is none.
int FindBuiltin(const std::string& key);
const Builtin& BuiltinAt(int index);
// Checks the number of arguments and calls the function.
Value CallBuiltin(int index, std::vector<Value>& args, int line, Host& host);

// The built-in constants (vbCrLf, vbYes, ...): the index of a lower-case name, -1 when none.
int FindConstant(const std::string& key);
Value ConstantValue(int index);

}  // namespace formscript::engine
