// The sixteen predefined views that the quick-chart menus offer: 123-byte entries {title, three
// table codes, two names, flag} in menu order, built once when the menus are built and freed with
// the view tables. The table and chart windows read the codes and names of the chosen entry.
#pragma once

#include <cstdint>
#include <string>

namespace predefined_view {
constexpr int32_t kCount = 16;
constexpr int32_t kBytes = 123;
constexpr int32_t kTitle = 0;         // 36 bytes
constexpr int32_t kFirstCode = 36;    // three codes of 4 bytes: three digits and a zero byte
constexpr int32_t kCodeBytes = 4;
constexpr int32_t kFirstName = 48;    // 36 bytes
constexpr int32_t kSecondName = 84;   // 36 bytes
constexpr int32_t kNameBytes = 36;
constexpr int32_t kFlag = 120;
}  // namespace predefined_view

// Builds the list (replacing an earlier one); the titles come from the string resources. On a
// memory failure the list stays empty.
void BuildPredefinedViewList();
void FreePredefinedViewList();
// The number of entries (16 once built, 0 before and after it is freed).
int32_t PredefinedViewCount();
// Copies entry n (123 bytes) to `out`; false when n is outside the list.
bool ReadPredefinedView(int32_t n, uint8_t* out);
// The title of entry n; empty outside the list.
std::string PredefinedViewTitle(int32_t n);
