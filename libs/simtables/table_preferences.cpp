#include "libs/simtables/table_preferences.h"

#include "libs/simtables/value_units.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include <vector>

namespace {

namespace prefs = sim_table_preferences;

void ReadUnit(const uint8_t* record, size_t size, size_t offset, int16_t& unit) {
    if (offset + 2 > size) return;
    const int16_t read = bytes::load_i16(record, offset);
    if (IsTimeUnit(read)) unit = read;
}

template <size_t N>
void ReadFlags(const uint8_t* record, size_t size, size_t offset, std::array<int16_t, N>& flags) {
    for (size_t i = 0; i < N && offset + 2 * i + 2 <= size; ++i) flags[i] = bytes::load_i16(record, offset + 2 * i);
}

template <size_t N>
void StoreFlags(uint8_t* record, size_t offset, const std::array<int16_t, N>& flags) {
    for (size_t i = 0; i < N; ++i) bytes::store_i16(record, offset + 2 * i, flags[i]);
}

}  // namespace

SimTableSettings& TablePreferences() {
    static SimTableSettings settings;
    return settings;
}

std::string SimTablePreferencesPath() {
    char folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    std::string path(folder, length < sizeof folder ? length : 0);
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    return path + "pref32.val";
}

void CollectSimTablePreferences(const SimTableSettings& s, uint8_t* record) {
    bytes::store_i16(record, prefs::jobs_unit, s.jobsUnit);
    StoreFlags(record, prefs::jobs_shown, s.jobsShown);
    bytes::store_i16(record, prefs::resources_unit, s.resourcesUnit);
    StoreFlags(record, prefs::resources_shown, s.resourcesShown);
    bytes::store_i16(record, prefs::tasks_unit, s.tasksUnit);
    StoreFlags(record, prefs::tasks_shown, s.tasksShown);
    bytes::store_i16(record, prefs::tasks_unit_again, s.tasksUnit);
    StoreFlags(record, prefs::queues_shown, s.queuesShown);
}

void ReadSimTablePreferences(const uint8_t* record, size_t size, SimTableSettings& s) {
    if (record == nullptr) return;
    ReadUnit(record, size, prefs::jobs_unit, s.jobsUnit);
    ReadFlags(record, size, prefs::jobs_shown, s.jobsShown);
    ReadUnit(record, size, prefs::resources_unit, s.resourcesUnit);
    ReadFlags(record, size, prefs::resources_shown, s.resourcesShown);
    ReadUnit(record, size, prefs::tasks_unit, s.tasksUnit);
    ReadFlags(record, size, prefs::tasks_shown, s.tasksShown);
    ReadFlags(record, size, prefs::queues_shown, s.queuesShown);
}

void LoadSimTablePreferences() {
    const std::string path = SimTablePreferencesPath();
    const HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) {
        SaveSimTablePreferences();
        return;
    }
    std::vector<uint8_t> record(prefs::size, 0);
    const UINT read = _lread(file, record.data(), prefs::size);
    _lclose(file);
    if (read == static_cast<UINT>(HFILE_ERROR)) return;
    ReadSimTablePreferences(record.data(), read, TablePreferences());
}

void SaveSimTablePreferences() {
    const std::string path = SimTablePreferencesPath();
    HFILE file = _lopen(path.c_str(), OF_READWRITE);
    if (file == HFILE_ERROR) file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR) return;  // the settings in memory stay as they are
    std::vector<uint8_t> record(prefs::size, 0);
    CollectSimTablePreferences(TablePreferences(), record.data());
    _llseek(file, 0, 0);
    _lwrite(file, record.data(), prefs::size);
    _lclose(file);
}

extern "C" int16_t GetJobTime() {
    LoadSimTablePreferences();
    return TablePreferences().jobsUnit;
}
