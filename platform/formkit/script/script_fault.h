// How the script engine's reader and runner fail: a fault thrown inside the engine and caught at
// the Script's calls, with the line, the language's error number and the message shown. A fault
// that On Error Resume Next may pass over is trappable; a stopped script is not.
#pragma once

#include <string>

namespace formscript::engine {

// The language's run-time error numbers the engine raises.
namespace error_number {
constexpr int kInvalidArgument = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kSubscript = 9;
constexpr int kFixedArray = 10;
constexpr int kDivisionByZero = 11;
constexpr int kTypeMismatch = 13;
constexpr int kOutOfStack = 28;
constexpr int kNullUse = 94;
constexpr int kObjectRequired = 424;
constexpr int kNotSupported = 438;
constexpr int kWrongArguments = 450;
constexpr int kNotACollection = 451;
constexpr int kUndefined = 500;
constexpr int kIllegalAssignment = 501;
}  // namespace error_number

struct ScriptFault {
    int line = 0;
    int number = 0;
    std::string message;      // what the user reads after "Line n: "
    std::string description;  // what Err.Description gives
    bool trappable = true;
    std::string source;  // what Err.Source gives (Err.Raise's source)
};

// The language's own description of an error number ("Type mismatch"); "Unknown runtime error"
// for numbers it does not name.
std::string DescriptionOf(int number);

// A run-time error: the message is the error's description, followed by ": " and the detail when
// one is given.
[[noreturn]] void Fail(int line, int number, const std::string& detail = std::string());
// A run-time error whose message is the given text as it stands (Err.Description stays the
// number's own description).
[[noreturn]] void FailWith(int line, int number, std::string message);
// A script that cannot be read: no error number.
[[noreturn]] void FailToRead(int line, std::string message);
// A stop no On Error passes over.
[[noreturn]] void Stop(int line, std::string message);

std::string Lower(std::string s);
bool SameText(const std::string& a, const std::string& b);  // without regard to case

}  // namespace formscript::engine
