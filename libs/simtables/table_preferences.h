// What the simulation tables remember per table: the unit durations are shown in and which columns
// are shown. Kept in a 78-byte record in "pref32.val" in the settings folder, shared by every
// tables window of the user.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim_table_preferences {
constexpr size_t size = 78;
constexpr size_t jobs_unit = 0;
constexpr size_t jobs_shown = 2;        // 13 flags
constexpr size_t resources_unit = 28;
constexpr size_t resources_shown = 30;  // 10 flags
constexpr size_t tasks_unit = 50;
constexpr size_t tasks_shown = 52;      // 8 flags
constexpr size_t tasks_unit_again = 68; // written, never read back
constexpr size_t queues_shown = 70;     // 4 flags
}  // namespace sim_table_preferences

// A shown flag of 0 hides its column.
struct SimTableSettings {
    int16_t jobsUnit = 20;
    std::array<int16_t, 13> jobsShown{1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1};
    int16_t resourcesUnit = 20;
    std::array<int16_t, 10> resourcesShown{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int16_t tasksUnit = 20;  // the tasks and the queues table
    std::array<int16_t, 8> tasksShown{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int16_t, 4> queuesShown{1, 1, 1, 1};
};

// The library's settings.
SimTableSettings& TablePreferences();

std::string SimTablePreferencesPath();

// The 78-byte record of the settings, the tasks-and-queues unit at 50 and at 68.
void CollectSimTablePreferences(const SimTableSettings& settings, uint8_t* record);
// Takes from `size` bytes of a record every field they hold whole; a field beyond them, or a unit
// that is no time unit, keeps what `settings` held.
void ReadSimTablePreferences(const uint8_t* record, size_t size, SimTableSettings& settings);

// Reads "pref32.val" into the library's settings; a missing file is created with them.
void LoadSimTablePreferences();
// Writes the library's settings at the start of "pref32.val" (created when missing); what a longer
// file holds after the record stays.
void SaveSimTablePreferences();

extern "C" {
// The jobs table's unit, after the preferences file was read.
int16_t GetJobTime();
}  // extern "C"
