/*
 * Reads the password from the profile file, trims blanks and tabs at both ends, and falls back to
 * the built-in one.
 */
#include "shared/records/employee_password.h"

#include "platform/win32/profile.h"

namespace {

constexpr const char* kPasswordSettingsFile = "fields.ini";
constexpr const char* kPasswordSection = "Employees";
constexpr const char* kPasswordKey = "DefaultPassword";
constexpr const char* kBuiltInPassword = "tembrick";
constexpr size_t kPasswordChars = 36;

}  // namespace

std::string DefaultEmployeePassword() {
    char text[kPasswordChars] = {};
    // The size passed is 36 - 3 = 33, so at most 32 characters and the terminator arrive.
    GetPrivateProfileStringA(kPasswordSection, kPasswordKey, kBuiltInPassword, text, sizeof text - 3, kPasswordSettingsFile);
    std::string password(text);
    const size_t first = password.find_first_not_of(" \t");
    password = first == std::string::npos ? std::string() : password.substr(first);
    while (!password.empty() && (password.back() == ' ' || password.back() == '\t')) password.pop_back();
    // The call's own default covers only a missing key; one present but blank ends up empty here.
    return password.empty() ? kBuiltInPassword : password;
}
