// The password a new employee gets when none is given: a setting of the program (section
// "Employees", key "DefaultPassword" of "fields.ini"), "tembrick" when it is not set.
#pragma once

#include <string>

std::string DefaultEmployeePassword();
