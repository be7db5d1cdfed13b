// What the expression checker and the text builder ask of the host: whether a value text is valid
// for a data type, the current process, and the process elements that qualify a variable. The
// library's own binding sends these to its host window; tests and the fuzz harness put their own.
#pragma once

#include <cstdint>
#include <string>

namespace measures {

struct CheckerServices {
    // 0 when the text is a valid value of the data type.
    int32_t (*parseValue)(int32_t type, const char* text);
    // The key of the current process, 0 when none.
    int32_t (*activeProcess)();
    // The first process element named `paddedName` (blank-padded to 35) whose number is `number`
    // or whose kind is not 1: its key and task key, both 0 when none. 0, or non-zero when the
    // elements could not be read.
    int32_t (*findElement)(const char* paddedName, const char* number, int32_t* element, int32_t* task);
    // The qualifier text of a variable operand ("Name_01:"), "" when unqualified.
    std::string (*qualifierText)(int32_t process, int32_t element, int32_t task, const char* number);
};

// The services in use: the host's unless a test installed others.
const CheckerServices& CurrentCheckerServices();
// Installs other services (null: the host's again).
void SetCheckerServices(const CheckerServices* services);

}  // namespace measures
