#include "app/objectpages/task/workflow_settings.h"

#include "app/documents/record_getters.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <cstring>

uint8_t* ResetProcessOptionFlags(uint8_t* area, int32_t flag) {
    if (flag != 0) {
        for (int at : {0, 1, 2, 3, 4, 10}) area[at] = kInheritedOption;
    } else {
        area[27] = 0;
        area[9] = 12;
        area[15] = 12;
    }
    return area;
}

void SetInheritedMarker(uint8_t* area, int32_t flag) {
    if ((flag & 0xFF) != 0) area[0] = kInheritedOption;
}

uint8_t* ResetTaskOptionFlags(uint8_t* area, int32_t flag) {
    static const uint8_t kTaskDefaults[] = {1, 1, 1, 1, 0, 1, 0};
    for (int i = 0; i < 7; ++i) area[16 + i] = flag != 0 ? kInheritedOption : kTaskDefaults[i];
    return area;
}

int32_t ReadOrNewWorkflowSettings(int32_t key, uint8_t ownerType, uint8_t* record) {
    constexpr int32_t kSettingsTable = 94;
    if (key != 0 && ReadTable94Record(key, record) == 1) return 0;
    std::memset(record, 0, kWorkflowSettingsBytes);
    const int32_t newKey = NextRepoKey(kSettingsTable);
    if (newKey == 0) return 1;
    bytes::store_i32(record, 0, newKey);
    record[8] = ownerType;
    uint8_t* area = record + kWorkflowOptionArea;
    ResetProcessOptionFlags(area, kInheritedOption);
    SetInheritedMarker(area, kInheritedOption);
    ResetTaskOptionFlags(area, kInheritedOption);
    return 0;
}
