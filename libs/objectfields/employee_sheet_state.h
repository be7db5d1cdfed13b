// The state the employee sheet's pages share: the employee record shown, his roles, skills and
// authorization entries as the pages edit them, and the sheet's windows and locks. The General page
// loads and clears it; the Details page edits the roles and skills and stores them.
//
// The roles block's entry 0 always stands for the main role; entries 1 and up are the further roles.
// The skills and authorization blocks grow with the employee's records, so a save never drops a
// record that the sheet could not hold.
#pragma once

#include "libs/objectfields/property_sheet.h"
#include "platform/win32/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fields of an employee record (table 26, 483 bytes).
namespace employee_rec {
constexpr size_t size = 483;
constexpr size_t key = 0, person_id = 4, unit = 40, main_role = 44, level = 48, user_id = 52, password = 88,
                 first_name = 124, middle_name = 160, last_name = 196, phone = 232, email = 268, second_phone = 368,
                 verified = 404, absent = 440, substitute = 441, note = 449, calendar = 453, system = 457,
                 reset_absent = 465, password_kept = 466;
constexpr size_t name_bytes = 36, email_bytes = 100;
}  // namespace employee_rec

// An employee's role record (table 27) and skill record (table 72, owner kind 1 for employees).
namespace employee_role_rec {
constexpr size_t size = 32;
constexpr size_t key = 0, employee = 4, role = 8, level = 12;
}
namespace employee_skill_rec {
constexpr size_t size = 33;
constexpr size_t key = 0, owner = 4, owner_kind = 8, skill = 9, level = 13;
}
constexpr size_t kEmployeeAuthorizationBytes = 25;
constexpr uint8_t kEmployeeSkillOwnerKind = 1;

using EmployeeRoleEntry = std::array<uint8_t, employee_role_rec::size>;
using EmployeeSkillSlot = std::array<uint8_t, employee_skill_rec::size>;
using EmployeeAuthorizationEntry = std::array<uint8_t, kEmployeeAuthorizationBytes>;

struct EmployeeSheetData {
    PropertySheetState sheet;
    int32_t editingMode = 0;
    int32_t openingMode = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(employee_rec::size, 0);
    std::vector<EmployeeRoleEntry> roles;
    std::vector<EmployeeSkillSlot> skills;
    std::vector<EmployeeAuthorizationEntry> authorizations;
    // The entries of the authorization block that count; those after them keep the record keys their
    // positions held, for the next check to reuse.
    size_t authorizationCount = 0;
    // Role records read into the roles block: a save deletes only those that left it (an employee with
    // more roles than the block shows keeps the others).
    std::vector<int32_t> loadedRoles;
    int32_t locks[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    HWND general = 0;
    HWND details = 0;
    char caption[21] = {};
    bool buttonUsed = false;
};
EmployeeSheetData& EmployeeSheet();

int32_t ShownEmployeeKey();
HWND EmployeeSheetWindow();

// The Details page (template "TABEMPLSKIL"): its grids are made before the page and freed after it.
INT_PTR TabEmplSkilDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
bool PrepareEmployeeDetailGrids();
void FreeEmployeeDetailGrids();
void RegisterEmployeeDetailsTemplate();

// The Authorization page (template "TABEMPLAUTH", not in editing mode 5): its grids are made before
// the page and freed after it.
INT_PTR TabEmplAuthDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
bool PrepareEmployeeAuthorizationGrids();
void FreeEmployeeAuthorizationGrids();
void RegisterEmployeeAuthorizationTemplate();

// The PEA page (template "TABEMPLPEA3-1", editing mode 6 only).
INT_PTR TabEmplPeaDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterEmployeePeaTemplate();
void ResetEmployeePeaPage();
