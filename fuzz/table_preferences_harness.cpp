// The tables' preferences file under the fuzzer, through the library's own reader.
#include "fuzz/table_preferences_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/simtables/table_preferences.h"
#include "platform/win32/bytes.h"

namespace {

// Reads any bytes into settings, checks them, then sends them through a round trip: Record turns
// them into a 78-byte record, a second read takes that record in, and SameSettings compares the
// two results. Record also makes the seeds, so they have the layout the round trip uses.
bool IsUnit(int16_t unit) { return unit == 10 || unit == 20 || unit == 30 || unit == 40 || unit == 50; }

// A field added to SimTableSettings is not covered by the round trip until it is compared here.
bool SameSettings(const SimTableSettings& a, const SimTableSettings& b) {
    return a.jobsUnit == b.jobsUnit && a.jobsShown == b.jobsShown && a.resourcesUnit == b.resourcesUnit &&
           a.resourcesShown == b.resourcesShown && a.tasksUnit == b.tasksUnit && a.tasksShown == b.tasksShown &&
           a.queuesShown == b.queuesShown;
}

std::string Record(const SimTableSettings& settings) {
    // The collector gets a bare pointer and no length, so the full 78 bytes must be there
    // beforehand; those it does not write stay zero.
    std::string bytes(78, '\0');
    CollectSimTablePreferences(settings, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

}  // namespace

int RunTablePreferencesInput(const uint8_t* data, size_t size) {
    SimTableSettings read;
    ReadSimTablePreferences(data, size, read);
    FuzzRequire(IsUnit(read.jobsUnit) && IsUnit(read.resourcesUnit) && IsUnit(read.tasksUnit),
                "every unit read is a time unit");
    // From 78 bytes on the input may set this flag itself, so its default of 1 is required only
    // below that.
    if (size < 78) FuzzRequire(read.queuesShown[3] == 1, "a flag beyond a short file keeps its default");
    const std::string again = Record(read);
    FuzzRequire(bytes::load_i16(again.data(), 50) == bytes::load_i16(again.data(), 68),
                "the tasks unit is written twice");
    // Starts from the defaults and not from a copy of `read`, so a setting the record fails to
    // carry shows as a difference whenever it is not the default.
    SimTableSettings reread;
    ReadSimTablePreferences(reinterpret_cast<const uint8_t*>(again.data()), again.size(), reread);
    FuzzRequire(SameSettings(read, reread), "the record written from what was read reads back the same");
    return 0;
}

std::vector<std::pair<std::string, std::string>> TablePreferencesSeeds() {
    SimTableSettings minutes;
    minutes.jobsUnit = minutes.resourcesUnit = minutes.tasksUnit = 40;
    return {{"defaults", Record(SimTableSettings{})},
            {"cut-at-40", Record(SimTableSettings{}).substr(0, 40)},
            {"minutes", Record(minutes)}};
}
