#include "libs/simulation/sim_settings.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstdio>
#include <cstring>

HGLOBAL MakeDefaultSimSettings(const SimTime& start) {
    using namespace sim_settings;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sim_settings::kBytes);
    auto* s = static_cast<uint8_t*>(GlobalLock(block));
    if (!s) return block;
    SetSimSettingsStart(s, start);
    s[runLengthUnit] = 1;
    bytes::store_i32(s, runCalendar, 1);
    s[36] = 2;
    bytes::store_i32(s, 37, 1);
    bytes::store_i32(s, keepJobRecords, 1);
    bytes::store_i32(s, workingHoursOnly, 1);
    bytes::store_i32(s, jobLimit, 5);
    bytes::store_f32(s, interval, 10.0f);
    s[intervalUnit] = 3;
    bytes::store_i32(s, intervalSecond, 1);
    bytes::store_f32(s, 63, 4.0f);
    bytes::store_i32(s, 93, 16777215);
    bytes::store_i32(s, 97, 16711680);
    bytes::store_i32(s, 101, 65280);
    bytes::store_i32(s, 105, 255);
    bytes::store_i32(s, animation, -1);
    GlobalUnlock(block);
    return block;
}

void SetSimSettingsStart(uint8_t* s, const SimTime& t) {
    char digits[32] = {};
    FormatSimDigits(t, digits, sizeof digits);
    std::memcpy(s + sim_settings::startTime, digits, 14);
    s[sim_settings::startTime + 14] = 0;
}

SimTime SimSettingsStart(const uint8_t* s) {
    auto number = [s](uint32_t at, int width) {
        int32_t v = 0;
        for (int i = 0; i < width; ++i) {
            const char c = static_cast<char>(s[sim_settings::startTime + at + static_cast<uint32_t>(i)]);
            v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
        }
        return v;
    };
    SimTime t;
    t.year = number(0, 4) - 1900;
    t.month = number(4, 2) - 1;
    t.day = number(6, 2);
    t.hour = number(8, 2);
    t.minute = number(10, 2);
    t.second = number(12, 2);
    NormaliseSimTime(t);
    return t;
}

uint8_t* SimSettingsPeriods(const uint8_t* s) {
    const auto block = static_cast<HGLOBAL>(bytes::load_u32(s, sim_settings::periodBlock));
    if (!block || bytes::load_i32(s, sim_settings::periodCount) <= 0) return nullptr;
    auto* periods = static_cast<uint8_t*>(GlobalLock(block));
    GlobalUnlock(block);  // the block stays where it is: blocks of the platform never move
    return periods;
}

void FreeSimSettings(HGLOBAL settings) {
    auto* s = static_cast<uint8_t*>(GlobalLock(settings));
    if (s) {
        const auto periods = static_cast<HGLOBAL>(bytes::load_u32(s, sim_settings::periodBlock));
        if (periods) GlobalFree(periods);
        const auto groups = static_cast<HGLOBAL>(bytes::load_u32(s, sim_settings::groupBlock));
        if (groups) GlobalFree(groups);
        GlobalUnlock(settings);
    }
    GlobalFree(settings);
}
