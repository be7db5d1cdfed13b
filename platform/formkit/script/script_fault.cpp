// The engine's faults and the language's descriptions of its run-time error numbers.
#include "platform/formkit/script/script_fault.h"

#include <cctype>
#include <utility>

namespace formscript::engine {

std::string DescriptionOf(int number) {
    struct Described {
        int number;
        const char* text;
    };
    static const Described kDescriptions[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {91, "Object variable not set"},
        {94, "Invalid use of Null"},
        {424, "Object required"},
        {438, "Object doesn't support this property or method"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Object not a collection"},
        {500, "Variable is undefined"},
        {501, "Illegal assignment"},
    };
    for (const Described& d : kDescriptions)
        if (d.number == number) return d.text;
    return "Unknown runtime error";
}

void Fail(int line, int number, const std::string& detail) {
    std::string description = DescriptionOf(number);
    std::string message = detail.empty() ? description : description + ": " + detail;
    throw ScriptFault{line, number, std::move(message), std::move(description), true, std::string()};
}

void FailWith(int line, int number, std::string message) {
    throw ScriptFault{line, number, std::move(message), DescriptionOf(number), true, std::string()};
}

void FailToRead(int line, std::string message) { throw ScriptFault{line, 0, std::move(message), std::string(), false, std::string()}; }

void Stop(int line, std::string message) { throw ScriptFault{line, 0, std::move(message), std::string(), false, std::string()}; }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace formscript::engine
