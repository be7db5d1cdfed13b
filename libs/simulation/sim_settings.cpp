#include "libs/simulation/sim_settings.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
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

namespace {

// A table kept as a handle and a count at two offsets of its owner: entry i of `bytes` bytes, or
// null past the count or without a block.
struct SettingsTable {
    uint8_t* owner;
    size_t handleAt, countAt, entryBytes;

    HGLOBAL handle() const { return static_cast<HGLOBAL>(bytes::load_u32(owner, handleAt)); }
    int32_t count() const { return handle() != 0 ? bytes::load_i32(owner, countAt) : 0; }
    uint8_t* entry(int32_t i) const {
        if (i < 0 || i >= count()) return nullptr;
        auto* all = static_cast<uint8_t*>(GlobalLock(handle()));
        if (all == nullptr || static_cast<size_t>(i + 1) * entryBytes > GlobalSize(handle())) {
            if (all != nullptr) GlobalUnlock(handle());
            return nullptr;
        }
        GlobalUnlock(handle());  // blocks of the platform never move
        return all + static_cast<size_t>(i) * entryBytes;
    }
    // A zeroed entry appended; null when the block cannot grow.
    uint8_t* append() {
        const int32_t n = count();
        const size_t size = static_cast<size_t>(n + 1) * entryBytes;
        HGLOBAL grown = handle() == 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)
                                      : GlobalReAlloc(handle(), size, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (grown == 0) return nullptr;
        bytes::store_u32(owner, handleAt, static_cast<uint32_t>(grown));
        bytes::store_i32(owner, countAt, n + 1);
        return entry(n);
    }
    void free() {
        if (handle() != 0) GlobalFree(handle());
        bytes::store_u32(owner, handleAt, 0);
        bytes::store_i32(owner, countAt, 0);
    }
};

constexpr size_t kGroupKey = 0, kGroupName = 4, kGroupNameBytes = 36, kGroupElements = 40, kGroupElementCount = 44;
constexpr size_t kEntryElement = 0, kEntryKind = 4, kEntryName = 8, kEntryNameBytes = 236, kEntryLimit = 244,
                 kEntryResources = 248, kEntryResourceCount = 252;
constexpr size_t kResRequirement = 0, kResKey = 4, kResName = 8, kResNameBytes = 36, kResCapacity = 44, kResUnits = 48,
                 kResDuration = 52, kResDurationUnit = 56, kResDistribution = 57, kResDeviation = 58;

SettingsTable Groups(const uint8_t* settings) {
    return {const_cast<uint8_t*>(settings), sim_settings::groupBlock, sim_settings::groupCount, sim_settings::kGroupBytes};
}
SettingsTable ElementsOf(uint8_t* group) {
    return {group, kGroupElements, kGroupElementCount, sim_settings::kGroupElementBytes};
}
SettingsTable ResourcesOf(uint8_t* element) {
    return {element, kEntryResources, kEntryResourceCount, sim_settings::kGroupResourceBytes};
}

// The text cut to the field, which keeps room for its terminating zero.
void StoreSettingsText(uint8_t* at, size_t width, const std::string& text) {
    std::memset(at, 0, width);
    std::memcpy(at, text.data(), std::min(text.size(), width - 1));
}

}  // namespace

int32_t SimSettingsGroupIndex(const uint8_t* settings, int32_t groupKey) {
    const SettingsTable groups = Groups(settings);
    for (int32_t i = 0; i < groups.count(); ++i)
        if (const uint8_t* g = groups.entry(i); g != nullptr && bytes::load_i32(g, kGroupKey) == groupKey) return i;
    return -1;
}

int32_t AppendSimSettingsGroup(uint8_t* settings, int32_t groupKey, const std::string& name) {
    SettingsTable groups = Groups(settings);
    uint8_t* g = groups.append();
    if (g == nullptr) return -1;
    bytes::store_i32(g, kGroupKey, groupKey);
    StoreSettingsText(g + kGroupName, kGroupNameBytes, groupKey == 0 ? std::string("Default") : name);
    return groups.count() - 1;
}

int32_t SimSettingsElementIndex(const uint8_t* settings, int32_t groupKey, int32_t element) {
    const int32_t group = SimSettingsGroupIndex(settings, groupKey);
    if (group < 0) return -1;
    const SettingsTable elements = ElementsOf(Groups(settings).entry(group));
    for (int32_t i = 0; i < elements.count(); ++i)
        if (const uint8_t* e = elements.entry(i); e != nullptr && bytes::load_i32(e, kEntryElement) == element) return i;
    return -2;
}

int32_t AppendSimSettingsElement(uint8_t* settings, int32_t groupKey, int32_t element, int32_t kind,
                                 const std::string& name, int32_t concurrencyLimit) {
    int32_t group = SimSettingsGroupIndex(settings, groupKey);
    if (group < 0) group = AppendSimSettingsGroup(settings, groupKey, std::string());
    if (group < 0) return -1;
    SettingsTable elements = ElementsOf(Groups(settings).entry(group));
    uint8_t* e = elements.append();
    if (e == nullptr) return -1;
    bytes::store_i32(e, kEntryElement, element);
    bytes::store_i32(e, kEntryKind, kind);
    StoreSettingsText(e + kEntryName, kEntryNameBytes, name);
    bytes::store_i32(e, kEntryLimit, concurrencyLimit);
    return elements.count() - 1;
}

int32_t AppendSimSettingsResource(uint8_t* settings, int32_t groupKey, int32_t element, int32_t kind,
                                  const std::string& name, int32_t concurrencyLimit, const SimSettingsResource& r) {
    int32_t index = SimSettingsElementIndex(settings, groupKey, element);
    if (index < 0) index = AppendSimSettingsElement(settings, groupKey, element, kind, name, concurrencyLimit);
    if (index < 0) return -1;
    SettingsTable resources = ResourcesOf(ElementsOf(Groups(settings).entry(SimSettingsGroupIndex(settings, groupKey))).entry(index));
    uint8_t* e = resources.append();
    if (e == nullptr) return -1;
    bytes::store_i32(e, kResRequirement, r.requirement);
    bytes::store_i32(e, kResKey, r.resourceKey);
    StoreSettingsText(e + kResName, kResNameBytes, r.name);
    bytes::store_f32(e, kResCapacity, r.capacity);
    bytes::store_f32(e, kResUnits, r.units);
    bytes::store_f32(e, kResDuration, r.duration);
    e[kResDurationUnit] = r.durationUnit;
    e[kResDistribution] = r.distributionKind;
    bytes::store_f32(e, kResDeviation, r.deviation);
    return resources.count() - 1;
}

std::vector<SimSettingsElement> SimSettingsElements(const uint8_t* settings) {
    std::vector<SimSettingsElement> out;
    const SettingsTable groups = Groups(settings);
    for (int32_t g = 0; g < groups.count(); ++g) {
        uint8_t* group = groups.entry(g);
        if (group == nullptr) continue;
        const SettingsTable elements = ElementsOf(group);
        for (int32_t i = 0; i < elements.count(); ++i) {
            uint8_t* e = elements.entry(i);
            if (e == nullptr) continue;
            SimSettingsElement element;
            element.groupKey = bytes::load_i32(group, kGroupKey);
            element.element = bytes::load_i32(e, kEntryElement);
            element.concurrencyLimit = bytes::load_i32(e, kEntryLimit);
            const SettingsTable resources = ResourcesOf(e);
            for (int32_t k = 0; k < resources.count(); ++k) {
                const uint8_t* q = resources.entry(k);
                if (q == nullptr) continue;
                SimSettingsResource r;
                r.requirement = bytes::load_i32(q, kResRequirement);
                r.resourceKey = bytes::load_i32(q, kResKey);
                r.name = bytes::load_text(q, kResName, kResNameBytes);
                r.capacity = bytes::load_f32(q, kResCapacity);
                r.units = bytes::load_f32(q, kResUnits);
                r.duration = bytes::load_f32(q, kResDuration);
                r.durationUnit = q[kResDurationUnit];
                r.distributionKind = q[kResDistribution];
                r.deviation = bytes::load_f32(q, kResDeviation);
                element.resources.push_back(r);
            }
            out.push_back(std::move(element));
        }
    }
    return out;
}

void FreeSimSettings(HGLOBAL settings) {
    auto* s = static_cast<uint8_t*>(GlobalLock(settings));
    if (s) {
        const auto periods = static_cast<HGLOBAL>(bytes::load_u32(s, sim_settings::periodBlock));
        if (periods) GlobalFree(periods);
        // Each group's element block, and each element's resource block, go with the table.
        SettingsTable groups = Groups(s);
        for (int32_t g = 0; g < groups.count(); ++g) {
            uint8_t* group = groups.entry(g);
            if (group == nullptr) continue;
            SettingsTable elements = ElementsOf(group);
            for (int32_t i = 0; i < elements.count(); ++i)
                if (uint8_t* e = elements.entry(i)) ResourcesOf(e).free();
            elements.free();
        }
        if (groups.handle() != 0) GlobalFree(groups.handle());
        GlobalUnlock(settings);
    }
    GlobalFree(settings);
}
